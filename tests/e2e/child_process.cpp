// child_process.cpp -- fork or forkpty, the child's set-up and exec, and
// the reaping through waitpid (and a pidfd to wait on).
#include "child_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace e2e {
namespace {

// In the forked child: the set-up `launch` asks for, then the program.
// Never returns; a step that fails ends the child with a code of its own
// (124 the controlling terminal, 125 a descriptor, 126 the directory, 127
// the exec).
[[noreturn]] void RunChild(const Launch& launch) {
  if (launch.newSession) {
    setsid();
    if (launch.controllingTerminal >= 0 && ioctl(launch.controllingTerminal, TIOCSCTTY, 0) != 0)
      _exit(124);
  }
  // Every descriptor is first copied above every number handed out, so no
  // hand-over overwrites one still to be handed on; dup2 from the copies
  // then clears close-on-exec on each number handed out.
  int top = 2;
  for (const auto& [from, to] : launch.fds) top = std::max({top, from, to});
  std::vector<int> copies;
  for (const auto& [from, to] : launch.fds) {
    const int copy = fcntl(from, F_DUPFD_CLOEXEC, top + 1);
    if (copy < 0) _exit(125);
    copies.push_back(copy);
  }
  for (size_t i = 0; i < copies.size(); ++i)
    if (dup2(copies[i], launch.fds[i].second) < 0) _exit(125);
  if (!launch.dir.empty() && chdir(launch.dir.c_str()) != 0) _exit(126);
  for (const std::string& name : launch.unset) unsetenv(name.c_str());
  for (const std::string& e : launch.env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(launch.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
  const pid_t pid = fork();
  if (pid == 0) RunChild(launch);
  Started(pid);
}

ChildProcess::ChildProcess(const Launch& launch, int rows, int cols, int* master) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  const pid_t pid = forkpty(master, nullptr, nullptr, &size);
  if (pid == 0) RunChild(launch);
  if (pid < 0) {
    *master = -1;
  } else {
    fcntl(*master, F_SETFD, FD_CLOEXEC);
  }
  Started(pid);
}

void ChildProcess::Started(int pid) {
  if (pid <= 0) return;
  pid_ = pid;
#ifdef SYS_pidfd_open
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
#endif
}

ChildProcess::~ChildProcess() {
  Kill();
  if (pidFd_ >= 0) close(pidFd_);
}

bool ChildProcess::Reap(bool block) {
  if (exited_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r != pid_) return false;
  exited_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void ChildProcess::Signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

int ChildProcess::Kill() {
  if (pid_ <= 0) return -1;
  if (!exited_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  return exitCode_;
}

}  // namespace e2e
