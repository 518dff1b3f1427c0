// child_process.h -- a program an end-to-end test starts and reaps: forked
// (or forked onto a new pseudo-terminal), given its directory, environment
// and descriptors, exec'd, and killed when the test is done with it while
// it still runs. The pseudo-terminal harness, the headless door, the
// installer's run and the league runs a test kills all start theirs here.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// What the child is started with.
struct Launch {
  std::string program;            // a path: no search of PATH
  std::vector<std::string> args;  // argv[1]...
  std::string dir;                // its working directory; empty: the test's
  // "NAME=value" entries over the test's environment, after the `unset`
  // names are removed from it.
  std::vector<std::string> env;
  std::vector<std::string> unset;
  // The descriptors it gets, each {the test's, the child's number}. Any
  // order works, an entry may name the same number twice, and a
  // close-on-exec descriptor is handed over all the same.
  std::vector<std::pair<int, int>> fds;
  bool newSession = false;        // setsid(): no controlling terminal
  // With newSession: a terminal the new session takes as its controlling
  // terminal (-1: none).
  int controllingTerminal = -1;
};

class ChildProcess {
 public:
  explicit ChildProcess(const Launch& launch);
  // Started on a new rows x cols pseudo-terminal, which is its controlling
  // terminal and standard input, output and error (unless launch.fds
  // hands others); the master side goes into *master (close-on-exec).
  ChildProcess(const Launch& launch, int rows, int cols, int* master);
  ~ChildProcess();  // one still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  int Pid() const { return pid_; }
  // Readable once the child has ended (-1 where the kernel has no pidfd).
  int PidFd() const { return pidFd_; }
  // True once the exit status is known; with `block`, waits for it.
  bool Reap(bool block);
  bool Running() { return Started() && !Reap(false); }
  // Its exit code once it has ended (128 + the signal that ended it), -1
  // before.
  int ExitCode() const { return exitCode_; }
  void Signal(int sig);  // a no-op once it has ended
  // Kills it (SIGKILL) if it still runs and reaps it: its exit code.
  int Kill();

 private:
  void Started(int pid);

  int pid_ = -1;
  int pidFd_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace e2e
