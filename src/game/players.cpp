// players.cpp -- the caller's record in players.dat, the daily allowance of
// sessions and the title screen.
#include "game/game.h"

namespace game {

void FindOrCreatePlayer() {}
void TitleScreen() {}

}  // namespace game
