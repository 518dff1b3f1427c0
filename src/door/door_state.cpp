// door_state.cpp -- the door layer's two run-long records.
#include "door/door_internal.h"

namespace door {

CallerInfoRecord CallerInfo;
DoorState Door;

void ResetDoor() {
  CallerInfo = CallerInfoRecord{};
  Door = DoorState{};
  ForgetGatheredOutput();
  ForgetCallerInput();
}

const std::string& ShownName() {
  return Door.DisplayName.empty() ? CallerInfo.CallerName : Door.DisplayName;
}

}  // namespace door
