// door_call.cpp -- the door started on its caller's line.
#include "door_call.h"

#include <unistd.h>

#include "test_paths.h"

namespace e2e {

std::unique_ptr<PtySession> StartDoor(int doorEnd, const std::string& dir,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::string>& env,
                                      const CallOptions& options) {
  std::vector<std::pair<int, int>> fds;
  for (int as : options.lineAs) fds.emplace_back(doorEnd, as);
  fds.insert(fds.end(), options.more.begin(), options.more.end());
  auto door = std::make_unique<PtySession>(
      options.program.empty() ? test_paths::SpfortBin() : options.program, args, dir, env, fds);
  if (doorEnd >= 0) close(doorEnd);
  return door;
}

DoorCall::DoorCall(const std::string& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const CallOptions& options)
    : DoorCall(SocketPairLine(options.bufferBytes), dir, args, env, options) {}

DoorCall::DoorCall(LineEnds ends, const std::string& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const CallOptions& options)
    : door_(StartDoor(ends.door, dir, args, env, options)),
      sysop(*door_),
      caller(ends.caller, options.utf8) {}

}  // namespace e2e
