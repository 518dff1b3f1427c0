// linux_platform.cpp -- the system clock and its waits, the sysop's shell,
// and LinuxPlatform, which puts the Linux services in place for the run.
#include "platform/linux_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/linux_lines.h"
#include "platform/linux_services.h"
#include "platform/linux_terminal.h"
#include "platform/monotonic_clock.h"
#include "platform/watch_socket.h"

namespace platform {
namespace {

// SPFORT_CLOCK="mm-dd-yyyy hh:mm:ss" starts the clock at that moment, to
// run on from there: for trying out a reset day or midnight, and for tests
// that need a known date. Without it the system's local time.
time_t ClockOffset() {
  static const time_t offset = [] {
    const char* start = std::getenv("SPFORT_CLOCK");
    tm t{};
    if (start == nullptr ||
        std::sscanf(start, "%d-%d-%d %d:%d:%d", &t.tm_mon, &t.tm_mday, &t.tm_year,
                    &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
      return time_t{0};
    t.tm_mon -= 1;
    t.tm_year -= 1900;
    t.tm_isdst = -1;
    time_t wanted = mktime(&t);
    return wanted == static_cast<time_t>(-1) ? time_t{0} : wanted - time(nullptr);
  }();
  return offset;
}

// The local time, and the milliseconds into its second.
tm LocalNow(int* ms = nullptr) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  time_t t = now.tv_sec + ClockOffset();
  // The door asks the time at every prompt and status row, many times a
  // second: the calendar is worked out once per second, and again when the
  // zone was set anew (tzset names it afresh).
  struct Asked {
    time_t second;
    const char* names[2];
    long offset;
    int daylight;
    bool operator==(const Asked&) const = default;
  };
  static Asked last{static_cast<time_t>(-1), {nullptr, nullptr}, 0, 0};
  static tm lastLocal{};
  const Asked asked{t, {tzname[0], tzname[1]}, timezone, daylight};
  if (asked != last) {
    localtime_r(&t, &lastLocal);
    last = asked;
  }
  const tm local = lastLocal;
  if (ms != nullptr) *ms = static_cast<int>(now.tv_nsec / 1000000);
  return local;
}

}  // namespace

// ---- clock ------------------------------------------------------------------

std::string LinuxClock::DateText() {
  tm t = LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday,
                t.tm_year + 1900);
  return buf;
}

std::string LinuxClock::TimeText() {
  tm t = LocalNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min,
                t.tm_sec);
  return buf;
}

int LinuxClock::SecondOfDay() { return MsOfDay() / 1000; }

std::string LinuxClock::IsoStampText() {
  tm t = LocalNow();
  // The zone's offset at that moment (summer time included), in minutes.
  const int offset = static_cast<int>(t.tm_gmtoff / 60) % (24 * 60);
  const int away = offset < 0 ? -offset : offset;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                t.tm_sec > 59 ? 59 : t.tm_sec, offset < 0 ? '-' : '+', away / 60,
                away % 60);
  return buf;
}

int LinuxClock::MsOfDay() {
  int ms = 0;
  tm t = LocalNow(&ms);
  // A leap second counts as the last second of its minute.
  return (t.tm_hour * 3600 + t.tm_min * 60 + (t.tm_sec > 59 ? 59 : t.tm_sec)) * 1000 + ms;
}

void LinuxClock::Pause(int ticks, bool keyEndsIt) {
  if (console_ != nullptr) console_->Flush();
  int64_t deadline = MonotonicMs() +
                     (ticks > 0 ? static_cast<int64_t>(ticks * 1000.0 / 18.2) : 0);
  KeyDecoder* keys = keyEndsIt && console_ != nullptr && console_->InputFd() >= 0
                         ? console_->Keys()
                         : nullptr;
  if (keys != nullptr) keys->AfterWait(false);  // keys already read; bytes wake the poll
  Port* port = port_;
  bool lineWatched = true;
  for (;;) {
    int64_t now = MonotonicMs();
    if (keys != nullptr && keys->KeyWaiting(now)) return;
    int64_t left = deadline - now;
    if (left <= 0 || HangupSeen()) return;
    pollfd fds[2];
    nfds_t n = 0;
    int keysAt = -1, lineAt = -1;
    if (keys != nullptr && !keys->AtEnd()) {
      int decision = keys->MsUntilDecision(now);
      if (decision >= 0 && decision < left) left = decision;
      keysAt = static_cast<int>(n);
      fds[n++] = pollfd{console_->InputFd(), POLLIN, 0};
    }
    // What waits for the caller's line goes on out during the pause.
    if (lineWatched && port != nullptr && port->OutputFd() >= 0) {
      lineAt = static_cast<int>(n);
      fds[n++] = pollfd{port->OutputFd(), POLLOUT, 0};
    }
    const int r = poll(fds, n, static_cast<int>(left));
    if (keysAt >= 0) keys->AfterWait(r > 0 && fds[keysAt].revents != 0);
    if (r > 0 && lineAt >= 0 && fds[lineAt].revents != 0) {
      // A line that failed is left to the next look at the carrier.
      if (!(fds[lineAt].revents & POLLOUT) || !port->WriteMore()) lineWatched = false;
    }
  }
}

int LinuxClock::WaitForInput(int timeoutMs) { return Wait(timeoutMs, true); }

void LinuxClock::WaitForLine(int timeoutMs) { Wait(timeoutMs, false); }

// The one poll: over the sysop's keyboard and the caller's input (when
// `input`), the caller's line while output waits for it, the sysop's
// terminal while it is left behind, and the watch socket.
int LinuxClock::Wait(int timeoutMs, bool input) {
  if (console_ != nullptr) console_->Flush();
  int timeout = timeoutMs >= 0 ? timeoutMs : -1;
  int found = 0;
  pollfd fds[4 + kMaxWatchFds];
  nfds_t n = 0;
  KeyDecoder* keys = nullptr;
  int keysAt = -1, portAt = -1, lineAt = -1, stalledAt = -1;
  Port* port = port_;
  if (input && console_ != nullptr && console_->InputFd() >= 0) {
    keys = console_->Keys();
    int64_t now = MonotonicMs();
    // Only keys already read count here: bytes still in the terminal wake
    // the poll below at once.
    keys->AfterWait(false);
    if (keys->KeyWaiting(now)) return kKeyInput;
    int decision = keys->MsUntilDecision(now);
    if (decision >= 0 && (timeout < 0 || decision <= timeout)) {
      timeout = decision;
      found |= kKeyInput;  // a held-back Esc is decided when the time is up
    }
    if (!keys->AtEnd()) {
      keysAt = static_cast<int>(n);
      fds[n++] = pollfd{console_->InputFd(), POLLIN, 0};
    }
  }
  if (input && port != nullptr) {
    // Bytes read off the line with others before them (Enter as CR LF and
    // a key behind it, in one read) are there now: no poll would tell.
    if (port->Holding()) return found | kPortInput;
    if (port->InputFd() >= 0) {
      portAt = static_cast<int>(n);
      fds[n++] = pollfd{port->InputFd(), POLLIN, 0};
    } else {
      found |= kPortInput;  // a port without a descriptor is asked each time
    }
  }
  if (port != nullptr && port->OutputFd() >= 0) {
    lineAt = static_cast<int>(n);
    fds[n++] = pollfd{port->OutputFd(), POLLOUT, 0};
  }
  if (console_ != nullptr && console_->StalledFd() >= 0) {
    stalledAt = static_cast<int>(n);
    fds[n++] = pollfd{console_->StalledFd(), POLLOUT, 0};
  }
  // The sockets where sysops ask to watch the session.
  int watch[kMaxWatchFds];
  const int watchAt = static_cast<int>(n);
  const int watching = console_ != nullptr ? console_->WatchFds(watch, kMaxWatchFds) : 0;
  for (int i = 0; i < watching; ++i) fds[n++] = pollfd{watch[i], POLLIN, 0};
  // A hang-up that came before the wait ends it at once, one that comes
  // during it wakes it: SIGHUP is let through only inside ppoll().
  sigset_t hangup, others;
  sigemptyset(&hangup);
  sigaddset(&hangup, SIGHUP);
  sigprocmask(SIG_BLOCK, &hangup, &others);
  if (HangupSeen()) {
    sigprocmask(SIG_SETMASK, &others, nullptr);
    return kAnyInput;
  }
  timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
  const int r = ppoll(fds, n, timeout >= 0 ? &limit : nullptr, &others);
  sigprocmask(SIG_SETMASK, &others, nullptr);
  // A signal (a hang-up, say): everything is looked at. Bytes still in the
  // terminal wake the next wait at once.
  if (r < 0) return kAnyInput;
  if (keysAt >= 0 && fds[keysAt].revents != 0) {
    keys->AfterWait(true);
    found |= kKeyInput;
  }
  if (portAt >= 0 && fds[portAt].revents != 0) found |= kPortInput;
  // The caller's line takes more: it gets it now. One that failed is a
  // carrier for the port to find lost.
  if (lineAt >= 0 && fds[lineAt].revents != 0) {
    if (!port->WriteMore() || !(fds[lineAt].revents & POLLOUT)) found |= kPortInput;
  }
  for (int i = 0; i < watching; ++i) {
    if (fds[watchAt + i].revents != 0) {
      // A watcher may have taken the terminal over: its keys are looked at.
      console_->ServiceWatch();
      found |= kKeyInput;
      break;
    }
  }
  // The sysop's terminal takes output again: it is drawn afresh now. One
  // that is gone is let go, and the door goes on without it.
  if (stalledAt >= 0) {
    if (fds[stalledAt].revents & POLLOUT) {
      console_->Flush();
    } else if (fds[stalledAt].revents != 0) {
      console_->Detach();
    }
  }
  return input ? found : 0;
}

// ---- shell ------------------------------------------------------------------

int LinuxShell::Run(const std::string& command) {
  // The interactive shell of a watched door runs where the sysop is.
  if (command.empty() && console_ != nullptr && console_->Lent())
    return console_->RunWatcherShell();
  const int in = console_ != nullptr ? console_->TerminalIn() : -1;
  const int out = console_ != nullptr ? console_->TerminalOut() : -1;
  // Without a terminal there is nobody to type into an interactive shell.
  if (command.empty() && (in < 0 || out < 0)) return -1;
  if (console_ != nullptr) console_->Suspend();
  int status = RunShellProcess(command, in, out);
  if (console_ != nullptr) console_->Resume();
  return status;
}

int LinuxShell::ProcessId() { return static_cast<int>(getpid()); }

bool LinuxShell::ProcessRunning(int pid) {
  // A process of another user answers EPERM: it runs all the same.
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

int RunShellProcess(const std::string& command, int in, int out) {
  // Like system(): the keys that interrupt the shell's programs must not
  // end the door waiting for it.
  struct sigaction ignore, oldInt, oldQuit;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  int status = -1;
  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
      sigaction(sig, &dfl, nullptr);
    if (in >= 0 && out >= 0) {
      if ((in != STDIN_FILENO && dup2(in, STDIN_FILENO) < 0) ||
          (out != STDOUT_FILENO && dup2(out, STDOUT_FILENO) < 0) ||
          dup2(out, STDERR_FILENO) < 0)
        _exit(127);
    }
    // Nothing else of the door's goes with it: not the caller's socket, not
    // the files it holds.
    close_range(3, ~0U, 0);
    if (command.empty()) {
      const char* shell = std::getenv("SHELL");
      if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
      execl(shell, shell, static_cast<char*>(nullptr));
    } else {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  if (pid > 0) {
    int raw = 0;
    pid_t r;
    while ((r = waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid)
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return status;
}

// ---- the whole platform -----------------------------------------------------

struct LinuxPlatform::Impl {
  LinuxConsole console;
  LinuxPort port;
  LinuxClock clock{&console, &port};
  LinuxShell shell{&console};
  LinuxDisk disk;
  LinuxRandom random;
  LinuxFileLock lock;
  LinuxLines lines{&console, &port};
  Services services;
};

LinuxPlatform::LinuxPlatform(bool door) : impl_(std::make_unique<Impl>()) {
  InstallSignalHandlers();
  impl_->services = Services{&impl_->console, &impl_->port, &impl_->clock, &impl_->shell,
                             &impl_->disk, &impl_->lines, &impl_->random, &impl_->lock};
  // In a door run a hang-up is the caller's from the start: the run then
  // ends in order as soon as the door looks at its connection.
  HangupIsCarrier(door);
  if (door) return;
  // The program's own terminal: standard input when it is one, read and
  // written (a terminal opened for reading only is written on stdout).
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    const bool both = (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR;
    impl_->console.Attach(both ? STDIN_FILENO : STDOUT_FILENO, false);
  }
}

LinuxPlatform::~LinuxPlatform() = default;

Services& LinuxPlatform::services() { return impl_->services; }

struct LinuxTools::Impl {
  LinuxClock clock{nullptr};
  LinuxDisk disk;
  LinuxRandom random;
  LinuxFileLock lock;
  LinuxShell shell{nullptr};
  Services services;
};

LinuxTools::LinuxTools() : impl_(std::make_unique<Impl>()) {
  Services& tools = impl_->services;
  tools.clock = &impl_->clock;
  tools.disk = &impl_->disk;
  tools.random = &impl_->random;
  tools.lock = &impl_->lock;
  tools.shell = &impl_->shell;
}

LinuxTools::~LinuxTools() = default;

Services& LinuxTools::services() { return impl_->services; }

}  // namespace platform
