// inspection.h -- the start-up as the installation check (spfort DOCTOR)
// runs it: the same reading of the command line, the configuration and the
// drop file, and the same request for the lines, with each stop of the
// start-up handed back as a value instead of reported, logged and ended.
#pragma once

#include <string>

#include "platform/platform.h"

namespace door {

struct Session;

// A stop of the start-up seen during an inspection: the error code and
// line reference the error trap would log, or code 0 for the start-up's
// own messages (no configuration named, no drop file known).
struct StartStop {
  int code = 0;
  int line = 0;
  std::string what;  // in words
};

// While on, ErrorTrap and the start-up's message screens throw StartStop:
// nothing is shown, paused for or written to PORCHW.ERR.
void InspectStart(Session& s, bool on);
bool Inspecting(const Session& s);

// What DoorStart reads before it connects anybody: the command line's
// switches, the door configuration or the drop file named first, and the
// drop file into CallerInfo. Throws StartStop while inspecting.
void ReadStartFiles(Session& s);

// The request SettleLines hands the platform, from the command line and
// (once read) the drop file.
platform::LineRequest LineRequestNow(Session& s);

// Waits up to `ms` for a key of the caller (with the port open; the
// terminal's answers to the start-up's question are never one, nor is the
// NUL or LF after his Enter) or of the sysop. False when the time ran out
// or the caller hung up.
bool WaitForAnyKey(Session& s, bool portOpen, int ms);

}  // namespace door
