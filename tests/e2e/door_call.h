// door_call.h -- a call as a BBS makes it in end-to-end tests: the built
// door started on its caller's line (a socket pair as its standard input
// and output, or handed over as another descriptor), the sysop on the
// door's pseudo-terminal (a PtySession), the caller's end read by a
// CallerLine.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/pty_session.h"

namespace e2e {

struct CallOptions {
  // The descriptors the door has its end of the line as.
  std::vector<int> lineAs = {0, 1};
  // Other descriptors handed over, each {the test's, the door's}: its
  // standard error into a pipe, /dev/null as its standard input, a BBS's
  // log as its standard output ...
  std::vector<std::pair<int, int>> more;
  int bufferBytes = 0;  // > 0: SocketPairLine's small buffers
  bool utf8 = false;    // the caller's screen reads UTF-8
  // The caller on a serial line (PseudoTerminalLine) that the door opens
  // itself as COM1, SPFORT_COM1 naming it, instead of a socket pair handed
  // over: lineAs and bufferBytes are not used.
  bool com1 = false;
  // What is started instead of the built door, `args` its arguments (a
  // program that runs the door: setpriv, setsid -w ...).
  std::string program;
};

// The door started in `dir` with `args` and `env` (over the test's), the
// sysop on the returned session's terminal; `doorEnd` is handed over as
// `options` says and then closed here.
std::unique_ptr<PtySession> StartDoor(int doorEnd, const std::string& dir,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::string>& env,
                                      const CallOptions& options = {});

// A caller on a socket pair (SocketPairLine), or a serial line, and the
// door started for him.
class DoorCall {
 public:
  DoorCall(const std::string& dir, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const CallOptions& options = {});
  DoorCall(const DoorCall&) = delete;
  DoorCall& operator=(const DoorCall&) = delete;

 private:
  DoorCall(const SerialLine& line, const std::string& dir, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const CallOptions& options);
  std::unique_ptr<PtySession> door_;

 public:
  PtySession& sysop;  // the door's own terminal, the sysop's
  CallerLine caller;  // the caller's end of the line
};

}  // namespace e2e
