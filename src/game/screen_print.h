// screen_print.h -- the few ways the slot machine prints: a field at its
// place, blanks over a field, and a centred line; all through ColorPrint.
#pragma once

#include <string>

#include "door/door.h"
#include "door/session.h"

namespace game {

// Text at (row, col) in fg on bg, every switch of ColorPrint off.
inline void PrintAt(door::Session& s, const std::string& text, int fg, int bg, int row,
                    int col) {
  door::ColorPrint(s, text, {.fg = fg, .bg = bg}, door::Place{row, col});
}

// `count` blanks at (row, col): how a field is emptied before it is reused.
inline void BlankAt(door::Session& s, int count, int fg, int bg, int row, int col) {
  PrintAt(s, std::string(count, ' '), fg, bg, row, col);
}

// A line centred on row `row`, on black; `markup` switches colour codes on.
inline void PrintCentred(door::Session& s, const std::string& text, int fg, int row,
                         bool markup) {
  door::ColorPrint(s, text, {.fg = fg, .centre = true, .markup = markup},
                   door::Place{.row = row});
}

}  // namespace game
