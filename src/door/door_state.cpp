// door_state.cpp -- the run's one door session, and the two records' old
// names for its members while operations still reach for them.
#include "door/session.h"

namespace door {

namespace {
Session gSession(platform::Sys());
}  // namespace

Session& TheSession() { return gSession; }

CallerInfoRecord& CallerInfo = gSession.caller;
DoorState& Door = gSession.door;

void ResetDoor() { gSession.Reset(); }

const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door) {
  return door.DisplayName.empty() ? caller.CallerName : door.DisplayName;
}

}  // namespace door
