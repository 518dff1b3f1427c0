// caller_input.h -- the caller's input chain, from the bytes his line
// delivers (its telnet layer already taken off by the line, which also
// doubles 255 on the way out) to his keys: his terminal's cursor-position
// answers taken out whenever they come and kept while the door asks for
// them, the bytes left queued for the door's reads, and each byte read
// turned into the key it means (CR LF, CR NUL and a lone LF as one Enter,
// the bytes of his terminal's key sequences as none). All of its state is
// here, so the door holds one of these and nothing else of its input.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "terminal/cursor_reports.h"
#include "terminal/escape_tokenizer.h"

namespace terminal {

class CallerInput {
 public:
  // Bytes read from the line. Cursor-position answers are taken out (kept
  // while Asking, else dropped as late); the rest is queued.
  void Receive(std::string_view bytes);
  // The next byte queued, if any.
  std::optional<unsigned char> NextByte();
  size_t Queued() const { return bytes_.size(); }

  // One byte of the caller's as his keys mean it: NUL, the LF of a CR LF
  // and the bytes of his terminal's key sequences (arrows, function keys)
  // are no key; a lone LF is Enter (13). An Alt key (ESC and a byte) counts
  // as its byte. An ESC begins a sequence and is no key either, so
  // `sequence` says that a key was pressed all the same.
  std::optional<unsigned char> Key(unsigned char byte, bool* sequence = nullptr);

  // The door has asked the terminal where its cursor is: answers from now
  // on are kept, in order, until StopAsking.
  void Ask() {
    answers_.clear();
    asking_ = true;
  }
  void StopAsking() { asking_ = false; }
  const std::vector<CursorReport>& Answers() const { return answers_; }

 private:
  CursorReportFilter reports_;
  std::deque<unsigned char> bytes_;  // the caller's own, answers taken out
  bool asking_ = false;
  std::vector<CursorReport> answers_;
  EscapeTokenizer keys_{Dialect::kKeyboard};  // the key sequence being read
  bool afterCr_ = false;                      // the last byte was CR
};

}  // namespace terminal
