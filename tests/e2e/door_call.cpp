// door_call.cpp -- the door started on its caller's line.
#include "door_call.h"

#include <unistd.h>

#include "test_paths.h"

namespace e2e {

// Makes a call for a test: builds the line, starts the door on one end and leaves the other end to
// the caller. The options pick a socket pair, whose door end is handed over as descriptors, or a
// serial line, which the door gets by name in its environment. Both kinds pass through the same
// private constructor into StartDoor.
std::unique_ptr<PtySession> StartDoor(int doorEnd, const std::string& dir,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::string>& env,
                                      const CallOptions& options) {
  std::vector<std::pair<int, int>> fds;
  for (int as : options.lineAs) fds.emplace_back(doorEnd, as);
  fds.insert(fds.end(), options.more.begin(), options.more.end());
  auto door = std::make_unique<PtySession>(
      options.program.empty() ? test_paths::SpfortBin() : options.program, args, dir, env, fds);
  // Closed only after the launch; a copy kept open here would hide the door's hang-up from the
  // caller's end of a socket pair.
  if (doorEnd >= 0) close(doorEnd);
  return door;
}

namespace {

SerialLine LineFor(const CallOptions& options) {
  if (options.com1) return PseudoTerminalLine();
  SerialLine line;
  // Fills just the LineEnds part; device keeps its default, which EnvFor and HandedFor test.
  static_cast<LineEnds&>(line) = SocketPairLine(options.bufferBytes);
  return line;
}

// The environment with SPFORT_COM1 naming a serial line.
std::vector<std::string> EnvFor(const SerialLine& line, std::vector<std::string> env) {
  if (!line.device.empty()) env.push_back("SPFORT_COM1=" + line.device);
  return env;
}

// A serial line the door opens itself: it is handed over as nothing.
CallOptions HandedFor(const SerialLine& line, CallOptions options) {
  // With lineAs empty, StartDoor pairs up only the descriptors in `more`.
  if (!line.device.empty()) options.lineAs.clear();
  return options;
}

}  // namespace

DoorCall::DoorCall(const std::string& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const CallOptions& options)
    : DoorCall(LineFor(options), dir, args, env, options) {}

// door_ is declared before sysop, so it is already set when sysop binds to *door_.
DoorCall::DoorCall(const SerialLine& line, const std::string& dir,
                   const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const CallOptions& options)
    : door_(StartDoor(line.door, dir, args, EnvFor(line, env), HandedFor(line, options))),
      sysop(*door_),
      caller(line.caller, options.utf8) {}

}  // namespace e2e
