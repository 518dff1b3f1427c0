// caller_bytes.cpp -- what a spin costs the caller's line. Plays the same
// STANDARD session (the same seed, the same keys) with the full caller
// stream and with the compact one, on the platform fakes with the shipped
// screen files, and prints the bytes per spin and the seconds a spin takes
// at 2400 bit/s (ten bits a byte). The fixed costs (title, game screen, end
// of session) cancel out: a session of `short` spins is taken from one of
// `long` spins.
//
//   caller_bytes <data-dir> [spins]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/scripted_session.h"

namespace {

size_t BytesOfSession(const std::string& dataDir, int spins, bool compact) {
  // Enter at the title, then bet $1 until the spins run out; no second
  // round, no top ten.
  const std::string keys = "\r" + std::string(static_cast<size_t>(spins) + 1, '1') + "NN";
  return scripted::Play(dataDir, scripted::Settings(spins, 1), keys, compact).sent.size();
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
  double perSpin[2];
  for (int compact = 0; compact <= 1; ++compact) {
    const size_t a = BytesOfSession(data, shortRun, compact != 0);
    const size_t b = BytesOfSession(data, spins, compact != 0);
    perSpin[compact] = static_cast<double>(b - a) / (spins - shortRun);
  }
  std::printf("%d spins, bet $1, STANDARD mode\n", spins);
  for (int compact = 0; compact <= 1; ++compact)
    std::printf("%-8s %7.1f bytes per spin  %5.2f s per spin at 2400 bit/s\n",
                compact ? "compact" : "full", perSpin[compact], perSpin[compact] * 10 / 2400);
  std::printf("compact: %.2f times fewer bytes (goal: at most 700 bytes, 2.5 times fewer)\n",
              perSpin[0] / perSpin[1]);
  return 0;
}
