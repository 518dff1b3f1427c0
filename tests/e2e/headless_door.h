// headless_door.h -- the built door started as a BBS service starts it: a
// session of its own, standard input and output on one descriptor (the
// caller's socket, or /dev/null), standard error on /dev/null, and no
// controlling terminal -- or one that a daemon gave it, the modem line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/child_process.h"
#include "platform/monotonic_clock.h"
#include "test_paths.h"

namespace e2e {

class HeadlessDoor {
 public:
  // `controllingTerminal`: a terminal the door's session takes as its
  // controlling terminal (-1: none); the door keeps it open, as a daemon
  // that opened the line does.
  HeadlessDoor(const std::string& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& env, int fd, int controllingTerminal = -1)
      : null_(open("/dev/null", O_WRONLY | O_CLOEXEC)),
        child_(Launch{test_paths::SpfortBin(), args, dir, env, {},
                      {{fd, 0}, {fd, 1}, {null_, 2}}, true, controllingTerminal}) {
    close(null_);
  }
  HeadlessDoor(const HeadlessDoor&) = delete;
  HeadlessDoor& operator=(const HeadlessDoor&) = delete;

  bool Running() { return child_.Running(); }
  // The exit code, or -1 while it still runs after timeoutMs; `line` is
  // read meanwhile.
  int WaitForExit(CallerLine& line, int timeoutMs) {
    const int64_t deadline = platform::MonotonicMs() + timeoutMs;
    while (Running() && platform::MonotonicMs() < deadline) {
      line.Pump(20);
      poll(nullptr, 0, 5);
    }
    return child_.ExitCode();
  }

 private:
  int null_;  // its standard error, closed here once it is handed over
  ChildProcess child_;
};

}  // namespace e2e
