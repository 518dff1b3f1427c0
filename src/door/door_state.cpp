// door_state.cpp -- the door session in use for the operations not yet
// handed one, and the two records' old names for the members of the
// fallback session on the services in platform::Sys().
#include "door/session.h"

namespace door {

namespace {
Session gSession(platform::Sys());
Session* gInUse = &gSession;
}  // namespace

Session& TheSession() { return *gInUse; }

SessionInUse::SessionInUse(Session& session) : previous_(gInUse) { gInUse = &session; }
SessionInUse::~SessionInUse() { gInUse = previous_; }

CallerInfoRecord& CallerInfo = gSession.caller;
DoorState& Door = gSession.door;

void ResetDoor() { TheSession().Reset(); }

const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door) {
  return door.DisplayName.empty() ? caller.CallerName : door.DisplayName;
}

}  // namespace door
