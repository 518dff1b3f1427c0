// headless_door.h -- the built door started as a BBS service starts it: a
// session of its own, standard input and output on one descriptor (the
// caller's socket, or /dev/null), standard error on /dev/null, and no
// controlling terminal -- or one that a daemon gave it, the modem line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "platform/monotonic_clock.h"
#include "test_paths.h"

namespace e2e {

class HeadlessDoor {
 public:
  // `controllingTerminal`: a terminal the door's session takes as its
  // controlling terminal (-1: none); the door keeps it open, as a daemon
  // that opened the line does.
  HeadlessDoor(const std::string& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& env, int fd, int controllingTerminal = -1) {
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (controllingTerminal >= 0 && ioctl(controllingTerminal, TIOCSCTTY, 0) != 0) _exit(124);
      dup2(fd, 0);
      dup2(fd, 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      std::string bin = test_paths::SpfortBin();
      argv.push_back(bin.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    pid_ = pid;
  }
  ~HeadlessDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  HeadlessDoor(const HeadlessDoor&) = delete;
  HeadlessDoor& operator=(const HeadlessDoor&) = delete;

  bool Running() {
    if (exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
  }
  // The exit code, or -1 while it still runs after timeoutMs; `line` is
  // read meanwhile.
  int WaitForExit(CallerLine& line, int timeoutMs) {
    const int64_t deadline = platform::MonotonicMs() + timeoutMs;
    while (Running() && platform::MonotonicMs() < deadline) {
      line.Pump(20);
      poll(nullptr, 0, 5);
    }
    return exited_ ? exitCode_ : -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace e2e
