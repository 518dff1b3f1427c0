// color_print_fuzz.cpp -- ColorPrint's colour markup on any text, at any
// position and with any of its switches, to a remote caller and the local
// screen.
#include <cstdlib>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  const int fg = in.Pick(20) - 2, bg = in.Pick(10) - 1;
  const bool blink = in.Pick(2) != 0, beep = in.Pick(2) != 0;
  const int row = in.Pick(27) - 1, col = in.Pick(84) - 1;
  const bool newline = in.Pick(2) != 0, centre = in.Pick(2) != 0;
  const door::LetterCase letterCase = static_cast<door::LetterCase>(in.Pick(3));
  const bool markup = in.Pick(2) != 0;
  remote.door.door.AnsiMode = in.Pick(2) != 0;
  remote.door.door.ColourMode = in.Pick(2) != 0;
  fuzz::Run([&] {
    door::ColorPrint(remote.door, in.Rest(),
                     {.fg = fg,
                      .bg = bg,
                      .blink = blink,
                      .beep = beep,
                      .newline = newline,
                      .centre = centre,
                      .letterCase = letterCase,
                      .markup = markup},
                     door::Place{row, col});
  });
  const door::DoorState& d = remote.door.door;
  if (d.CurRow < 1 || d.CurRow > 23 || d.CurCol < 1 || d.CurCol > 80)
    abort();
  return 0;
}
