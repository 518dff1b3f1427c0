// remote_caller.h -- the door's records as the game's tests and fuzz
// targets start them: a remote caller "JOHN DOE" with 1000 minutes, ANSI
// and colour on, no status rows; and the game's session for him.
#pragma once

#include "door/door.h"
#include "game/game.h"

inline void StartRemoteCaller() {
  door::ResetDoor();
  door::Door.ProductName = "Spinfortune!";
  door::Door.LocalMode = 0;
  door::Door.LocalDisplay = -1;
  door::Door.AnsiMode = -1;
  door::Door.ColourMode = -1;
  door::Door.StatusOff = 1;
  door::CallerInfo.MinutesAllowed = 1000;
  door::Door.MinutesLeft = 1000;
  door::CallerInfo.CallerName = "JOHN DOE";
}

// The game's session for that caller, as the session start leaves his name.
inline void NameRemoteCaller(game::Session& g) { g.callerName = "JOHN DOE"; }
