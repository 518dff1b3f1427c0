// door_state.cpp -- a door session made from how the program was started,
// and what the door's two records answer of themselves: the caller's name
// as the door shows it.
#include "door/session.h"

#include "terminal/text.h"

namespace door {

Session::Session(platform::Services& services, const Invocation& how) : sys(services) {
  const size_t start = how.tail.find_first_not_of(' ');
  door.CommandTail = start == std::string::npos ? "" : how.tail.substr(start);
  door.CommandLine = terminal::UpperCase(door.CommandTail);
  if (door.CommandLine.empty()) door.Usage = how.usage;
}

const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door) {
  return door.DisplayName.empty() ? caller.CallerName : door.DisplayName;
}

}  // namespace door
