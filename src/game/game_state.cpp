// game_state.cpp -- the game's run-long record and its random generator.
#include "game/game.h"

namespace game {

GameState Game;

void ResetGame() { Game = GameState{}; }

double NextRandom() {
  // The top 53 bits of the engine's output give a uniform double in [0, 1).
  return static_cast<double>(Game.Random() >> 11) * 0x1.0p-53;
}

}  // namespace game
