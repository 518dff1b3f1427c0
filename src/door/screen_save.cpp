// screen_save.cpp -- a copy of the local text screen read back from the
// screen model, and the caller's screen drawn again from such a copy after
// a chat or a shell.
#include "door/door_internal.h"

namespace door {

namespace {

struct CellColour {
  int fg = 7, bg = 0;
  bool blink = false;
  bool operator==(const CellColour&) const = default;
};

CellColour ColourOf(uint16_t cell) {
  const int attr = cell >> 8;
  return CellColour{attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
}

// A cell holding the picture of a control byte is sent as a blank: the
// caller's terminal would act on the byte (an Esc starting a sequence, a
// line feed) instead of showing it.
char Character(uint16_t cell) {
  const unsigned char c = static_cast<unsigned char>(cell & 0xFF);
  return c < 32 ? ' ' : static_cast<char>(c);
}

void Send(Session& s, const std::string& text, CellColour c, bool newline) {
  ColorPrint(s, text, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newline = newline});
}

}  // namespace

SavedScreen SaveScreen(Session& s) {
  SavedScreen screen{};
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      screen[static_cast<size_t>((row - 1) * 80 + col - 1)] = s.console().CellAt(row, col);
  return screen;
}

// Runs of one colour go out whole; the first cell of another colour goes
// out on its own and starts the next run. Each row ends with what is left
// of its run and a line break (none after row 23, which would scroll).
void RedrawScreen(Session& s, const SavedScreen& screen) {
  ClearScreen(s, 0);
  CellColour run = ColourOf(screen[0]);
  std::string text;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint16_t cell = screen[static_cast<size_t>((row - 1) * 80 + col - 1)];
      const CellColour c = ColourOf(cell);
      if (c == run) {
        text += Character(cell);
        continue;
      }
      if (!text.empty()) Send(s, text, run, false);
      Send(s, std::string(1, Character(cell)), c, false);
      text.clear();
      run = c;
    }
    Send(s, text, run, row < 23);
    text.clear();
  }
}

}  // namespace door
