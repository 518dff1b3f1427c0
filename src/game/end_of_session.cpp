// end_of_session.cpp -- the final score, the caller's record written back,
// the all-time high score, the bulletins and the replay offer.
#include "game/game.h"

namespace game {

bool FinishSession() { return false; }

}  // namespace game
