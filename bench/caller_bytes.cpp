// caller_bytes.cpp -- what a spin costs the caller's line. Plays the same
// STANDARD session (the same seed, the same keys) with the full caller
// stream and with the compact one, on the platform fakes with the shipped
// screen files, and prints the bytes per spin and the seconds a spin takes
// at 2400 bit/s (ten bits a byte). The fixed costs (title, game screen, end
// of session) cancel out: a session of `short` spins is taken from one of
// `long` spins.
//
// Beside them the floor: what an ideal cell-diff encoder with the same
// moves and colours would send for the same screens, the screen the caller
// must see at each wait compared cell by cell (a blank by its background)
// with the one before, and each changed cell sent in reading order.
//
//   caller_bytes <data-dir> [spins]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/scripted_session.h"
#include "terminal/compact_stream.h"
#include "terminal/screen_model.h"

namespace {

using terminal::ScreenModel;

scripted::Run Session(const std::string& dataDir, int spins, bool compact) {
  // Enter at the title, then bet $1 until the spins run out (a bet with
  // none left ends the session); no second round, no top ten.
  const std::string keys = "\r" + std::string(static_cast<size_t>(spins) + 1, '1') + "NN";
  return scripted::Play(dataDir, scripted::Settings(spins, 1), keys, compact);
}

// The colour sequence of a PC attribute, in the terminal's colour order.
std::string SgrOf(uint16_t attr) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string sgr = "\x1b[0";
  if (attr & 8) sgr += ";1";
  if (attr & 0x80) sgr += ";5";
  sgr += ";3" + std::to_string(kAnsi[attr & 7]) + ";4" + std::to_string(kAnsi[(attr >> 4) & 7]);
  return sgr + "m";
}

// The floor's bytes for a whole run: at each wait, the cells that look
// other than at the wait before, placed and coloured, handed to an encoder
// that then finds the shortest moves and colour changes for them.
size_t FloorBytes(const scripted::Run& full) {
  ScreenModel screen;
  terminal::CompactEncoder floor;
  std::vector<uint16_t> before(static_cast<size_t>(terminal::CompactEncoder::kRows * ScreenModel::kCols), ' ');
  size_t fed = 0, bytes = 0;
  for (size_t wait : full.waits) {
    screen.FeedCp437(std::string_view(full.sent).substr(fed, wait - fed));
    fed = wait;
    std::string cells;
    for (int row = 1; row <= terminal::CompactEncoder::kRows; ++row) {
      for (int col = 1; col <= ScreenModel::kCols; ++col) {
        const uint16_t now = ScreenModel::Visible(screen.Cell(row, col));
        uint16_t& was = before[static_cast<size_t>((row - 1) * ScreenModel::kCols + col - 1)];
        if (now == was) continue;
        was = now;
        cells += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H" +
                 SgrOf(static_cast<uint16_t>(now >> 8)) + static_cast<char>(now & 0xFF);
      }
    }
    const auto [row, col] = screen.Cursor();
    if (row <= terminal::CompactEncoder::kRows) cells += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    floor.Put(cells);
    bytes += floor.Take().size();
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: caller_bytes <data-dir> [spins]\n");
    return 2;
  }
  const std::string data = argv[1];
  const int spins = argc > 2 ? std::max(2, std::atoi(argv[2])) : 60;
  const int shortRun = 1;
  double perSpin[3];
  for (int kind = 0; kind <= 2; ++kind) {
    const scripted::Run a = Session(data, shortRun, kind == 1);
    const scripted::Run b = Session(data, spins, kind == 1);
    const size_t bytesA = kind == 2 ? FloorBytes(a) : a.sent.size();
    const size_t bytesB = kind == 2 ? FloorBytes(b) : b.sent.size();
    perSpin[kind] = static_cast<double>(bytesB - bytesA) / (spins - shortRun);
  }
  std::printf("%d spins, bet $1, STANDARD mode\n", spins);
  const char* names[3] = {"full", "compact", "floor"};
  for (int kind = 0; kind <= 2; ++kind)
    std::printf("%-8s %7.1f bytes per spin  %5.2f s per spin at 2400 bit/s\n", names[kind],
                perSpin[kind], perSpin[kind] * 10 / 2400);
  std::printf("compact: %.2f times fewer bytes than full (goal: at most 700 bytes, 2.5 times fewer)\n",
              perSpin[0] / perSpin[1]);
  std::printf("compact / floor: %.3f (goal: at most 1.05; the floor is an ideal cell-diff\n"
              "encoder of the same screens with the same moves and colours)\n",
              perSpin[1] / perSpin[2]);
  return 0;
}
