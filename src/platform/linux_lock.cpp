// linux_lock.cpp -- the nodes' lock: a POSIX record lock (fcntl F_SETLK) on
// the whole of a lock file in the game directory. fcntl locks are the ones
// NFS carries to the server, and the kernel drops them when the holder
// dies, so a node killed inside a step leaves nothing held.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux_services.h"

namespace platform {
namespace {

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool TryLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however long
  return fcntl(fd, F_SETLK, &fl) == 0;
}

}  // namespace

LinuxFileLock::~LinuxFileLock() { Release(); }

int LinuxFileLock::Acquire(const std::string& name, int timeoutMs) {
  Release();
  fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return LinuxDisk::ErrorCode(errno);
  // F_SETLKW has no time limit, so the wait is a try, then sleeps that
  // grow from 2 to 20 ms until the deadline: the holder of the lock is
  // inside one short step (a few file writes), and the deadline ends a
  // wait that will never be granted.
  const int64_t deadline = MonotonicMs() + timeoutMs;
  int nap = 2;
  for (;;) {
    if (TryLock(fd_, F_WRLCK)) return fileerr::kOk;
    const int err = errno;
    if (err != EAGAIN && err != EACCES && err != EINTR) {
      Release();
      return err == ENOLCK ? fileerr::kDenied : LinuxDisk::ErrorCode(err);
    }
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) {
      Release();
      return fileerr::kDenied;
    }
    SleepMs(static_cast<int>(left < nap ? left : nap));
    if (nap < 20) nap = nap * 2 > 20 ? 20 : nap * 2;
  }
}

void LinuxFileLock::Release() {
  if (fd_ < 0) return;
  TryLock(fd_, F_UNLCK);
  close(fd_);  // would drop the lock anyway
  fd_ = -1;
}

}  // namespace platform
