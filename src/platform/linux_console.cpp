// linux_console.cpp -- the sysop's console on the program's terminal, or
// on a terminal a watcher lent it: raw mode and the alternate screen while
// the door runs, CP437 shown as UTF-8, keys through the key decoder, and
// the terminal given back in its normal mode on exit and on the signals
// that end the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_decoder.h"
#include "platform/linux_services.h"
#include "platform/screen_model.h"
#include "platform/watch_socket.h"

namespace platform {
namespace {

// Scrolling region reset, colours reset, cursor shown, normal screen back.
constexpr char kRestore[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[?1049l";
// The alternate screen, cleared and homed.
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";

// What the signal handler needs to give the terminal back (and the watch
// socket to remove). Only one console owns a terminal at a time.
termios gSavedTermios;
volatile sig_atomic_t gRawActive = 0;
volatile sig_atomic_t gTermIn = STDIN_FILENO, gTermOut = STDOUT_FILENO;
volatile sig_atomic_t gSavedFlags = -1;  // a lent terminal's file flags
char gRemovePath[128];                   // "" when nothing to remove
constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldActions[3];
int gHandlerUsers = 0;

// Writes everything, waiting out a full terminal buffer and signals. Gives
// up (dropping the rest) when the terminal is gone, or when it has taken
// nothing for `patienceMs` (-1: wait for ever). False when it gave up.
bool WriteAll(int fd, const char* data, size_t size, int patienceMs = -1) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, patienceMs < 0 ? 1000 : patienceMs) == 0 && patienceMs >= 0)
        return false;
    } else {
      return false;
    }
  }
  return true;
}

// Async-signal-safe: write(), tcsetattr() and fcntl() only.
void RestoreTerminalNow() {
  gRawActive = 0;
  ssize_t ignored = write(gTermOut, kRestore, sizeof kRestore - 1);
  (void)ignored;
  tcsetattr(gTermIn, TCSADRAIN, &gSavedTermios);
  if (gSavedFlags >= 0) fcntl(gTermIn, F_SETFL, static_cast<int>(gSavedFlags));
}

void RestoreTerminal() {
  if (!gRawActive) return;
  gRawActive = 0;
  WriteAll(gTermOut, kRestore, sizeof kRestore - 1, 1000);
  tcsetattr(gTermIn, TCSADRAIN, &gSavedTermios);
  if (gSavedFlags >= 0) fcntl(gTermIn, F_SETFL, static_cast<int>(gSavedFlags));
}

void CleanUpAtExit() {
  RestoreTerminal();
  if (gRemovePath[0] != '\0') unlink(gRemovePath);
}

// Async-signal-safe: the above, unlink(), sigaction() and raise() only.
// The signal is blocked while this runs, so the re-raised one is delivered
// with the default action as soon as the handler returns.
extern "C" void RestoreOnSignal(int sig) {
  int saved = errno;
  if (gRawActive) RestoreTerminalNow();
  if (gRemovePath[0] != '\0') unlink(gRemovePath);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

}  // namespace

void HoldExitCleanUp() {
  // A program that ends through exit() without unwinding still gives the
  // terminal back.
  static const bool kAtExit = std::atexit(CleanUpAtExit) == 0;
  (void)kAtExit;
  if (gHandlerUsers++ > 0) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = RestoreOnSignal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < 3; ++i)
    sigaction(kRestoreSignals[i], &sa, &gOldActions[i]);
}

void ReleaseExitCleanUp() {
  if (gHandlerUsers == 0 || --gHandlerUsers > 0) return;
  for (int i = 0; i < 3; ++i)
    sigaction(kRestoreSignals[i], &gOldActions[i], nullptr);
}

void RemoveOnExit(const std::string& path) {
  size_t n = path.size() < sizeof gRemovePath ? path.size() : 0;
  gRemovePath[0] = '\0';
  std::memcpy(gRemovePath, path.data(), n);
  gRemovePath[n] = '\0';
}

namespace {

// No echo, no line editing, no signals from keys, no output processing:
// the door sends CR LF itself and reads every key, Ctrl-C included.
bool EnterRawMode(int in, int out) {
  gTermIn = in;
  gTermOut = out;
  termios raw = gSavedTermios;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR |
                                        INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(in, TCSADRAIN, &raw) != 0) return false;
  gRawActive = 1;
  return true;
}

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(int attr) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  if (fg > 7) s += "1;";
  if (attr & 0x80) s += "5;";
  s += '3';
  s += static_cast<char>('0' + kPcToAnsi[fg & 7]);
  s += ";4";
  s += static_cast<char>('0' + kPcToAnsi[bg]);
  s += 'm';
  return s;
}

}  // namespace

LinuxConsole::LinuxConsole() : LinuxConsole(STDIN_FILENO, STDOUT_FILENO) {}

LinuxConsole::LinuxConsole(int inFd, int outFd)
    : screen_(std::make_unique<ScreenModel>()) {
  if (inFd >= 0 && outFd >= 0 && TakeTerminal(inFd, outFd, nullptr))
    WriteAll(out_, kEnter, sizeof kEnter - 1);
}

LinuxConsole::~LinuxConsole() {
  if (lent_) GiveBack("the session has ended");
  watch_.reset();
  if (present_) {
    RestoreTerminal();
    ReleaseExitCleanUp();
  }
}

bool LinuxConsole::TakeTerminal(int inFd, int outFd, const char* term) {
  if (!isatty(inFd) || !isatty(outFd) || tcgetattr(inFd, &gSavedTermios) != 0)
    return false;
  HoldExitCleanUp();
  present_ = EnterRawMode(inFd, outFd);
  if (!present_) {
    RestoreTerminal();
    ReleaseExitCleanUp();
    return false;
  }
  in_ = inFd;
  out_ = outFd;
  keys_ = std::make_unique<KeyDecoder>(inFd, term);
  return true;
}

// A lent terminal is not switched to non-blocking mode for the keys (see
// KeyDecoder) but for the screen: a watcher whose connection stalls must not
// stop the caller's session, so its output is given up after a while.
bool LinuxConsole::Lend(int fd, const std::string& term) {
  if (present_ || fd < 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || !TakeTerminal(fd, fd, term.empty() ? nullptr : term.c_str())) {
    close(fd);
    return false;
  }
  gSavedFlags = flags;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  lent_ = true;
  suspended_ = false;
  if (!Repaint()) GiveBack("the terminal does not take output");
  return lent_;
}

void LinuxConsole::GiveBack(const char* why) {
  if (!lent_) return;
  lent_ = false;
  RestoreTerminal();
  gSavedFlags = -1;
  ReleaseExitCleanUp();
  close(in_);
  in_ = out_ = -1;
  present_ = suspended_ = false;
  keys_.reset();
  if (watch_) watch_->EndWatch(why);
}

void LinuxConsole::OfferToWatchers(int node, const std::string& caller,
                                   int minutesInDoor) {
  if (!watch_) {
    if (present_ || offerFailed_) return;
    watch_ = std::make_unique<WatchServer>(this);
    if (!watch_->Listen(node)) {
      watch_.reset();
      offerFailed_ = true;
      return;
    }
  }
  watch_->SetInfo(caller, minutesInDoor);
}

int LinuxConsole::WatchFds(int* fds, int room) const {
  return watch_ ? watch_->Fds(fds, room) : 0;
}

void LinuxConsole::ServiceWatch() {
  if (watch_) watch_->Service();
}

int LinuxConsole::RunWatcherShell() {
  Suspend();
  int status = watch_ ? watch_->RunShell() : -1;
  if (watch_ && !watch_->Watched()) {
    GiveBack("the watcher has gone");
    return status;
  }
  Resume();
  return status;
}

void LinuxConsole::Emit(const std::string& utf8) {
  screen_->Feed(utf8);
  if (present_ && !suspended_ && !Send(utf8.data(), utf8.size()))
    GiveBack("the terminal does not take output");
}

bool LinuxConsole::Send(const char* data, size_t size) {
  return WriteAll(out_, data, size, lent_ ? kLentPatienceMs : -1) || !lent_;
}

void LinuxConsole::Write(std::string_view cp437) { Emit(Cp437ToUtf8(cp437)); }

void LinuxConsole::MoveCursor(int row, int col) {
  Emit("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

// DECSTBM homes the cursor on most terminals: it is saved and restored
// around it so the text goes on where it was.
void LinuxConsole::SetTextRegion(int top, int bottom) {
  regionTop_ = top;
  regionBottom_ = bottom;
  Emit("\x1b" "7\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) +
       "r\x1b" "8");
}

void LinuxConsole::ShowCursor(bool visible) {
  cursorVisible_ = visible;
  Emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void LinuxConsole::Beep() {
  if (present_ && !suspended_ && !Send("\a", 1))
    GiveBack("the terminal does not take output");
}

// On a lent terminal Alt-D gives the terminal back, and so does its end
// (the watcher's terminal hung up).
std::optional<Key> LinuxConsole::ReadKey() {
  if (!present_ || suspended_) return std::nullopt;
  std::optional<Key> key = keys_->ReadKey();
  if (lent_ && key && key->first == 0 && key->second == scan::kAltD) {
    GiveBack("the sysop pressed Alt-D");
    return std::nullopt;
  }
  if (lent_ && !key && keys_->AtEnd()) GiveBack("the terminal hung up");
  return key;
}

uint16_t LinuxConsole::CellAt(int row, int col) const {
  return screen_->Cell(row, col);
}

std::pair<int, int> LinuxConsole::CursorPosition() const {
  return screen_->Cursor();
}

void LinuxConsole::Suspend() {
  if (!present_ || suspended_) return;
  suspended_ = true;
  RestoreTerminal();
}

void LinuxConsole::Resume() {
  if (!present_ || !suspended_) return;
  suspended_ = false;
  if (!EnterRawMode(in_, out_) || !Repaint()) {
    if (lent_) {
      GiveBack("the terminal does not take output");
    } else {
      present_ = false;
    }
  }
}

// The terminal gets what the model holds (after the shell the alternate
// screen starts blank; a lent terminal starts with it), with the text
// region, cursor and its visibility as they were.
bool LinuxConsole::Repaint() {
  std::string out = kEnter;
  out += "\x1b[r";
  int attr = -1;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int col = 1; col <= ScreenModel::kCols; ++col) {
      uint16_t cell = screen_->Cell(row, col);
      if ((cell >> 8) != attr) {
        attr = cell >> 8;
        out += Sgr(attr);
      }
      out += Cp437Glyph(static_cast<unsigned char>(cell & 0xFF));
    }
  }
  out += "\x1b[0m\x1b[" + std::to_string(regionTop_) + ";" +
         std::to_string(regionBottom_) + "r";
  std::pair<int, int> cursor = screen_->Cursor();
  out += "\x1b[" + std::to_string(cursor.first) + ";" +
         std::to_string(cursor.second) + "H";
  out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
  return Send(out.data(), out.size());
}

int LinuxConsole::InputFd() const {
  return present_ && !suspended_ ? in_ : -1;
}

void ResetTerminalScreen(int fd) { WriteAll(fd, kRestore, sizeof kRestore - 1, 1000); }

}  // namespace platform
