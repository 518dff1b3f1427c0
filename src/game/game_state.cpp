// game_state.cpp -- the reels' random numbers, drawn from the session's
// generator, and the all-time high between sfhigh.dat's record and the
// game's variables.
#include "game/game.h"

namespace game {

double NextRandom(std::mt19937_64& random) {
  // The top 53 bits of the engine's output give a uniform double in [0, 1).
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

HighScore HighOf(const GameState& game) {
  return {game.HighName, game.HighScore, game.HighDate, game.LastWinnerName,
          game.LastWinnerScore};
}

void TakeHigh(GameState& game, const HighScore& high) {
  game.HighName = high.holder;
  game.HighScore = high.score;
  game.HighDate = high.date;
  game.LastWinnerName = high.lastWinner;
  game.LastWinnerScore = high.lastWinnerScore;
}

}  // namespace game
