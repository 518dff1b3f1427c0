// compact_stream_fuzz.cpp -- the compact caller stream against the full one:
// a full stream made of the pieces a door writes (placed prints in any
// colour, blanks, erases, line ends, moves, restored cursors, bytes it does
// not model), handed over in pieces with a wait between some of them. At every
// wait the caller's screen from the compact stream looks cell for cell (a
// blank by its background) as the full stream's does, with the cursor in
// the same place.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "terminal/compact_stream.h"
#include "terminal/screen_model.h"

namespace {

// Each choice in a statement of its own, so that every compiler takes
// them in the same order.
std::string Token(fuzz::Input& in) {
  const std::string E = "\x1b[";
  switch (in.Pick(12)) {
    case 0: {
      const int row = 1 + in.Pick(25);
      const int col = 1 + in.Pick(81);
      return E + std::to_string(row) + ";" + std::to_string(col) + "f";
    }
    case 1: {  // a colour as the door sets one
      std::string sgr = E + "0";
      if (in.Pick(2)) sgr += ";1";
      if (in.Pick(4) == 0) sgr += ";5";
      sgr += ";3" + std::to_string(in.Pick(8));
      return sgr + ";4" + std::to_string(in.Pick(8)) + "m";
    }
    case 2: {  // one colour alone, the defaults among them (not 38, 48,
               // which need more numbers and which terminals read apart)
      const int n = 30 + in.Pick(20);
      return E + std::to_string(n == 38 ? 39 : n == 48 ? 49 : n) + "m";
    }
    case 3:
      return std::string(static_cast<size_t>(1 + in.Pick(12)), ' ');
    case 4: {
      // Any bytes but ESC, which starts the sequences above: one left at
      // the end of a piece would be a glyph to the model, a sequence begun
      // to the encoder (a door never ends its output that way).
      std::string bytes = in.Take(1 + static_cast<size_t>(in.Pick(6)));
      for (char& c : bytes)
        if (c == '\x1b') c = '~';
      return bytes;
    }
    case 5:
      return in.Pick(2) ? "\r\n" : "\r";
    case 6:
      return E + "2J";
    case 7:
      return E + "K";
    case 8: {
      const int n = in.Pick(4);
      return E + std::to_string(n) + "ABCD"[in.Pick(4)];
    }
    case 9:
      // A restore; never a save: the screen model takes CSI s for the
      // margins (homing the cursor) where a BBS terminal saves it.
      return E + "u";
    case 10:
      return "\b";
    default:
      return std::string(1, static_cast<char>('A' + in.Pick(26)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  terminal::CompactEncoder enc;
  terminal::ScreenModel full, compact;
  for (int tokens = 0; tokens < 400 && !in.Done(); ++tokens) {
    const std::string piece = Token(in);
    full.FeedCp437(piece);
    enc.Put(piece);
    if (in.Pick(4) != 0) continue;
    compact.FeedCp437(enc.Take());
    for (int row = 1; row <= terminal::ScreenModel::kRows; ++row)
      for (int col = 1; col <= terminal::ScreenModel::kCols; ++col)
        if (terminal::ScreenModel::Visible(full.Cell(row, col)) !=
            terminal::ScreenModel::Visible(compact.Cell(row, col)))
          abort();
    if (full.Cursor() != compact.Cursor()) abort();
  }
  return 0;
}
