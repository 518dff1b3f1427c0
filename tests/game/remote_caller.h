// remote_caller.h -- the door's records as the game's tests and fuzz
// targets start them: a remote caller "JOHN DOE" with 1000 minutes, ANSI
// and colour on, no status rows; and the game's session for him.
#pragma once

#include "door/door.h"
#include "door/session.h"
#include "door/session_afresh.h"
#include "game/game.h"

inline void StartRemoteCaller(door::Session& s) {
  door::Afresh(s);
  s.door.ProductName = "Spinfortune!";
  s.door.LocalMode = false;
  s.door.LocalDisplay = -1;
  s.door.AnsiMode = true;
  s.door.ColourMode = true;
  s.door.StatusOff = true;
  s.caller.MinutesAllowed = 1000;
  s.door.MinutesLeft = 1000;
  s.caller.CallerName = "JOHN DOE";
}

// The game's session for that caller, as the session start leaves his name.
inline void NameRemoteCaller(game::Session& g) { g.callerName = "JOHN DOE"; }
