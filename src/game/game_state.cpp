// game_state.cpp -- the reels' random numbers, drawn from the session's
// generator.
#include "game/game.h"

namespace game {

double NextRandom(std::mt19937_64& random) {
  // The top 53 bits of the engine's output give a uniform double in [0, 1).
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

}  // namespace game
