// door_state.cpp -- a door session on the services in platform::Sys() for
// the tests that do not build their own yet, with the two records' old
// names for its members.
#include "door/session.h"

namespace door {

namespace {
Session gSession(platform::Sys());
}  // namespace

Session& TheSession() { return gSession; }

CallerInfoRecord& CallerInfo = gSession.caller;
DoorState& Door = gSession.door;

void ResetDoor() { TheSession().Reset(); }

const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door) {
  return door.DisplayName.empty() ? caller.CallerName : door.DisplayName;
}

}  // namespace door
