// linux_terminal.cpp -- the registry of terminals in raw mode and the
// signal handlers that give them back.
#include "platform/linux_terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

struct Taken {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  const char* restoreBytes = nullptr;
  size_t restoreSize = 0;
};
// The console and the caller's line; a spare for a console moved at start.
Taken gTaken[4];
char gRemovePath[256];  // "" for none
volatile sig_atomic_t gHangupIsCarrier = 0;
volatile sig_atomic_t gHangup = 0;

// Async-signal-safe: write() and tcsetattr() only.
void GiveBack(Taken& t) {
  if (!t.active) return;
  t.active = 0;
  if (t.restoreSize > 0) {
    ssize_t ignored = write(t.fd, t.restoreBytes, t.restoreSize);
    (void)ignored;
  }
  tcsetattr(t.fd, TCSADRAIN, &t.saved);
}

// Async-signal-safe too: unlink() besides.
void GiveBackAll() {
  for (Taken& t : gTaken) GiveBack(t);
  if (gRemovePath[0] != '\0') unlink(gRemovePath);
}

// The signal is blocked while this runs, so the re-raised one is delivered
// with the default action as soon as the handler returns.
extern "C" void EndOnSignal(int sig) {
  int saved = errno;
  if ((sig == SIGHUP || sig == SIGTERM) && gHangupIsCarrier) {
    gHangup = 1;
    errno = saved;
    return;
  }
  GiveBackAll();
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

}  // namespace

int TakeTerminal(int fd, const termios& saved, const termios& raw,
                 const char* restoreBytes) {
  InstallSignalHandlers();
  for (int i = 0; i < 4; ++i) {
    Taken& t = gTaken[i];
    if (t.active) continue;
    t.fd = fd;
    t.saved = saved;
    t.restoreBytes = restoreBytes;
    t.restoreSize = restoreBytes != nullptr ? std::strlen(restoreBytes) : 0;
    if (tcsetattr(fd, TCSADRAIN, &raw) != 0) return -1;
    t.active = 1;
    return i;
  }
  return -1;
}

void Untake(int slot) {
  if (slot >= 0 && slot < 4) GiveBack(gTaken[slot]);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A program that ends through exit() without unwinding still gives the
  // terminals back.
  std::atexit(GiveBackAll);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = EndOnSignal;  // no SA_RESTART: a hang-up ends a wait
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void RemoveAtExit(const char* path) {
  InstallSignalHandlers();
  gRemovePath[0] = '\0';
  const size_t n = std::strlen(path);
  if (n >= sizeof gRemovePath) return;
  std::memcpy(gRemovePath, path, n + 1);
}

void HangupIsCarrier(bool on) { gHangupIsCarrier = on ? 1 : 0; }

bool HangupSeen() { return gHangup != 0; }

}  // namespace platform
