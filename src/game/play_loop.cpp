// play_loop.cpp -- one session at the machine: status refresh, command keys,
// spins and the end of the session.
#include "game/game.h"

namespace game {

void PlaySession() {}
void StatusRefresh() {}
void EndSession() {}

}  // namespace game
