// caller_input.cpp -- the caller's input chain: answers out, bytes queued,
// bytes read as keys.
#include "terminal/caller_input.h"

#include <string>

namespace terminal {

void CallerInput::Receive(std::string_view bytes) {
  if (bytes.empty()) return;
  std::vector<CursorReport> found;
  const std::string data = reports_.Input(bytes, &found);
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  if (asking_) answers_.insert(answers_.end(), found.begin(), found.end());
}

std::optional<unsigned char> CallerInput::NextByte() {
  if (bytes_.empty()) return std::nullopt;
  const unsigned char b = bytes_.front();
  bytes_.pop_front();
  return b;
}

std::optional<unsigned char> CallerInput::Key(unsigned char byte, bool* sequence) {
  if (sequence != nullptr) *sequence = false;
  if (byte == 0) return std::nullopt;
  // Enter is CR, CR LF or CR NUL, or a lone LF from a plain Unix client.
  const bool afterCr = afterCr_;
  afterCr_ = byte == 13;
  if (byte == 10) {
    if (afterCr) return std::nullopt;
    byte = 13;
  }
  // A sequence cut off by this byte is dropped, and the byte looked at
  // afresh: a control byte (Enter) that cuts one counts.
  Token token = keys_.Step(byte);
  if (token == Token::kCut) token = keys_.Step(byte);
  switch (token) {
    case Token::kText:
    case Token::kControl:
    case Token::kEscape:  // ESC and a byte: the byte
      return byte;
    default:
      if (sequence != nullptr) *sequence = byte == 27;
      return std::nullopt;
  }
}

}  // namespace terminal
