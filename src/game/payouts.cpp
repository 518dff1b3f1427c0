// payouts.cpp -- bets, the win table, the wallet and the progressive jackpot.
#include "game/game.h"

namespace game {

void TakeStandardBet(const std::string&) {}
void EnterCustomBet() {}
void RepeatBet() {}
int WinMultiplier(const int[4]) { return 0; }
void EvaluateSpin() {}
void GrowJackpot() {}
void SaveJackpot() {}

}  // namespace game
