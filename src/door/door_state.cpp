// door_state.cpp -- what the door's two records answer of themselves: the
// caller's name as the door shows it.
#include "door/session.h"

namespace door {

const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door) {
  return door.DisplayName.empty() ? caller.CallerName : door.DisplayName;
}

}  // namespace door
