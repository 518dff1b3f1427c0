// session.h -- one run of the door: the caller's record as the drop file
// gave it, the door's settings and switches, what is gathered for the
// caller and what was read from him, and the operating system's services.
// The entry builds one for the run (DOCTOR one of its own) and hands it to
// every door operation; a test builds its own on the platform fakes.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/platform.h"
#include "terminal/compact_stream.h"
#include "terminal/caller_input.h"

namespace door {

// What is gathered for the caller and goes out in one write when the door
// next waits (or once enough is ready): the full stream, or the compact
// one's encoder.
struct OutputState {
  std::string gathered;
  terminal::CompactEncoder compact;
};

// What the door has read of the caller's line and of the sysop's keyboard
// and not yet used.
struct InputState {
  terminal::CallerInput caller;    // the caller's bytes, answers taken out, read as keys
  std::deque<platform::Key> keys;  // the sysop's, read while the door asked
};

// How the program was started, as the entry hands it to the door.
struct Invocation {
  std::string tail;   // the command tail as given
  std::string usage;  // the program's usage, for a start with no command line
};

struct Session {
  // The command line from `how`: CommandTail the tail trimmed at the front
  // (paths keep their case), CommandLine the same with a-z upper-cased,
  // Usage only when it is empty.
  explicit Session(platform::Services& services, const Invocation& how = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CallerInfoRecord caller;  // the caller and his connection, as read
  DoorState door;           // the door's settings, switches and time values
  OutputState out;
  InputState in;
  // The installation check runs the start-up: its stops are handed back
  // as values (inspection.h) instead of reported, logged and ended.
  bool inspecting = false;
  platform::Services& sys;  // the console, the caller's port, the clock ...

  platform::Console& console() { return *sys.console; }
  platform::Port& port() { return *sys.port; }
  platform::Clock& clock() { return *sys.clock; }
  platform::Disk& disk() { return *sys.disk; }
};

}  // namespace door
