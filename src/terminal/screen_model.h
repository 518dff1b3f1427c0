// screen_model.h -- an 80x25 terminal emulated in memory (libvterm), so the
// characters and PC colour attributes of what was written to the local
// screen can be read back cell by cell, as the PC's text memory could.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace terminal {

class ScreenModel {
 public:
  ScreenModel();  // 25 rows x 80 columns, UTF-8 input
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  // Text with ANSI sequences, as the terminal receives it.
  void Feed(std::string_view utf8);
  void FeedCp437(std::string_view cp437);  // Feed(Cp437ToUtf8(cp437))
  // 1-based. The CP437 character in the low byte, the PC attribute in the
  // high byte: foreground bits 0-3 (bold adds 8), background bits 4-6,
  // blink bit 7. A cell never written, or outside the screen, is a blank
  // in grey on black (0x0720).
  uint16_t Cell(int row, int col) const;
  // A cell as the eye sees it: a blank keeps its background alone.
  static uint16_t Visible(uint16_t cell) {
    return (cell & 0xFF) == ' ' ? static_cast<uint16_t>(' ' | (cell & 0x7000)) : cell;
  }
  std::pair<int, int> Cursor() const;  // 1-based row, col
  // The CP437 characters of a row, trailing blanks removed.
  std::string RowText(int row) const;
  // UTF-8 that draws every cell afresh on a terminal, then sets the scroll
  // region, puts the cursor where the model has it and shows or hides it.
  std::string Redraw(int regionTop, int regionBottom, bool cursorVisible) const;

  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace terminal
