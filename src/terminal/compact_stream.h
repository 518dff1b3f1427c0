// compact_stream.h -- the caller's stream for slow lines. The door writes
// its full ANSI stream (every print placed, coloured and reset); the
// encoder keeps what the caller's screen holds, where his cursor is and in
// which colour his terminal writes, and sends only what changes the
// screen: a cell already showing the same character in the same colour is
// not sent again (a blank: the same background), a colour only when it
// changes and shows, a move in its shortest
// form and only when the cursor is not already there. What the caller's
// terminal shows after each Take() is what the full stream would show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/escape_tokenizer.h"

namespace terminal {

class CompactEncoder {
 public:
  CompactEncoder() { Forget(); }

  // Bytes of the full stream, in order; sequences may be split anywhere.
  void Put(std::string_view full);
  // The bytes that bring the caller's screen and cursor to what the full
  // stream has shown so far. The encoder then expects them delivered.
  std::string Take();
  // What is ready to send without settling the screen (for a long run of
  // output between two waits); the rest stays pending.
  std::string TakeReady();
  size_t ReadyBytes() const { return out_.size(); }
  // Nothing is known about the caller's screen any more.
  void Forget();

  static constexpr int kRows = 24;  // every caller's screen has these
  static constexpr int kCols = 80;

 private:
  enum class At { Unknown, Cell, Wrap };  // Wrap: just wrote the last column
  struct Cursor {
    At kind = At::Unknown;
    int row = 0, col = 0;
    bool operator==(const Cursor&) const = default;
  };
  static constexpr int kLoseCursor = 1, kLoseColour = 2, kLoseScreen = 4;

  void Byte(unsigned char b);
  void Control(unsigned char b);
  void Sequence(const std::string& seq);
  void Sgr(const std::vector<int>& params, const std::string& seq);
  void Glyph(unsigned char b);
  void MoveWanted(int row, int col);
  void PassThrough(const std::string& bytes, int loses);
  void EraseScreen(const std::string& seq);
  void EraseLine(const std::string& seq);

  void SettleAll();
  void FlushCells();
  void SettleCursor();
  void SettleColour(uint16_t colour);
  void MoveTo(int row, int col);
  void Emit(uint32_t cell);
  void LoseScreen();

  uint32_t screen_[kRows][kCols];   // the caller's cells; 0: not known
  uint32_t pending_[kRows][kCols];  // cells still to send; 0: none
  bool anyPending_ = false;
  Cursor want_, have_, saved_;
  uint16_t wantColour_ = 0, haveColour_ = 0, savedColour_ = 0;  // 0: not known
  std::string out_, bells_;
  EscapeTokenizer tokens_{Dialect::kScreen};  // the full stream's sequences
  static constexpr size_t kMaxSequence = 40;
};

}  // namespace terminal
