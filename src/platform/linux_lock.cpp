// linux_lock.cpp -- the nodes' lock: a record lock on the whole of a lock
// file in the game directory, waited for in the kernel (fcntl F_OFD_SETLKW,
// or F_SETLKW where open-file-description locks are missing), so a node
// gets the lock the moment its holder lets go. Record locks are the ones
// NFS carries to the server, and the kernel drops them when the holder
// dies, so a node killed inside a step leaves nothing held. An
// open-file-description lock belongs to this descriptor alone: another
// descriptor of the same file opened and closed meanwhile does not let it
// go, as it would a process's F_SETLK lock. The two kinds exclude each
// other, so nodes of older builds still take turns with this one.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux_services.h"
#include "platform/monotonic_clock.h"

namespace platform {
namespace {

// The wait's time limit is a timer whose signal interrupts the blocked
// fcntl (its handler does nothing; installed without SA_RESTART). Once
// due it fires again every kRefireMs, so a signal that came just before
// the fcntl began to wait still ends the wait soon after.
constexpr int kRefireMs = 5;

void Interrupted(int) {}

struct flock WholeFile(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however long
  return fl;
}

// The lock taken on fd, waiting when `wait`: 0 or errno.
int Lock(int fd, bool wait) {
  struct flock fl = WholeFile(F_WRLCK);
  if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
  if (errno != EINVAL) return errno;
  fl = WholeFile(F_WRLCK);  // a kernel without OFD locks
  return fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) == 0 ? 0 : errno;
}

timespec Ms(int64_t ms) { return timespec{ms / 1000, (ms % 1000) * 1000000L}; }

// The SIGALRM timer of one bounded wait, and the handler it needs, put
// back as they were when the wait is over.
class WaitTimer {
 public:
  explicit WaitTimer(int64_t ms) {
    struct sigaction sa {};
    sa.sa_handler = Interrupted;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the fcntl returns EINTR
    sigaction(SIGALRM, &sa, &old_);
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGALRM;
    armed_ = timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;
    if (!armed_) return;
    itimerspec when{Ms(kRefireMs), Ms(ms > 0 ? ms : 1)};
    timer_settime(timer_, 0, &when, nullptr);
  }
  ~WaitTimer() {
    if (armed_) timer_delete(timer_);
    sigaction(SIGALRM, &old_, nullptr);
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  struct sigaction old_ {};
  timer_t timer_{};
  bool armed_ = false;
};

}  // namespace

LinuxFileLock::~LinuxFileLock() { Release(); }

int LinuxFileLock::Acquire(const std::string& name, int timeoutMs) {
  Release();
  fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return LinuxDisk::ErrorCode(errno);
  // Free (the usual case): had without a timer.
  int err = Lock(fd_, false);
  if (err == EAGAIN || err == EACCES) {
    const int64_t deadline = MonotonicMs() + timeoutMs;
    WaitTimer timer(timeoutMs);
    if (!timer.armed()) {
      err = ENOLCK;
    } else {
      // Another signal (the sysop's terminal resized, a hang-up that the
      // door handles later) interrupts too: the wait goes on until the
      // deadline.
      for (;;) {
        err = Lock(fd_, true);
        if (err != EINTR || MonotonicMs() >= deadline) break;
      }
    }
  }
  if (err == 0) return fileerr::kOk;
  Release();
  // Not had in time is a time-out, never a refusal: a sysop told
  // "permission denied" looks for the wrong fault.
  if (err == EINTR) return fileerr::kTimedOut;
  if (err == ENOLCK || err == EDEADLK) return fileerr::kAccess;
  return LinuxDisk::ErrorCode(err);
}

void LinuxFileLock::Release() {
  if (fd_ < 0) return;
  // Let go before the close, which would (for a process's lock) anyway:
  // a child forked meanwhile may share the open file description.
  struct flock fl = WholeFile(F_UNLCK);
  if (fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    fl = WholeFile(F_UNLCK);
    fcntl(fd_, F_SETLK, &fl);
  }
  close(fd_);
  fd_ = -1;
}

}  // namespace platform
