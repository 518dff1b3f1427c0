// session_afresh.h -- a test's door session back to how it was made, for a
// table's next case on the same fakes: everything but the services.
#pragma once

#include "door/session.h"

namespace door {

inline void Afresh(Session& s) {
  s.caller = CallerInfoRecord{};
  s.door = DoorState{};
  s.out = OutputState{};
  s.in = InputState{};
  s.inspecting = false;
}

}  // namespace door
