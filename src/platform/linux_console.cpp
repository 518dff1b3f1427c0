// linux_console.cpp -- the sysop's console on the program's terminal: raw
// mode and the alternate screen while the door runs, CP437 shown as UTF-8,
// keys through the key decoder, and the terminal given back in its normal
// mode on exit and on the signals that end the program.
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

namespace platform {
namespace {

// Scrolling region reset, colours reset, cursor shown, normal screen back.
constexpr char kRestore[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[?1049l";
// The alternate screen, cleared and homed.
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
// Past this much gathered output the console writes without waiting.
constexpr size_t kWriteAtBytes = 4096;

// What the signal handler needs to give the terminal back. Only one
// console owns the terminal at a time.
termios gSavedTermios;
volatile sig_atomic_t gRawActive = 0;
constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldActions[3];
bool gHandlersInstalled = false;

// Writes everything, waiting out a full terminal buffer and signals. Gives
// up (dropping the rest) only when the terminal is gone.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      return;
    }
  }
}

void RestoreTerminal() {
  if (!gRawActive) return;
  gRawActive = 0;
  WriteAll(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedTermios);
}

// Async-signal-safe: write(), tcsetattr(), sigaction() and raise() only.
// The signal is blocked while this runs, so the re-raised one is delivered
// with the default action as soon as the handler returns.
extern "C" void RestoreOnSignal(int sig) {
  int saved = errno;
  if (gRawActive) {
    gRawActive = 0;
    ssize_t ignored = write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedTermios);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  errno = saved;
}

void InstallHandlers() {
  // A program that ends through exit() without unwinding still gives the
  // terminal back.
  static const bool kAtExit = std::atexit(RestoreTerminal) == 0;
  (void)kAtExit;
  if (gHandlersInstalled) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = RestoreOnSignal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < 3; ++i)
    sigaction(kRestoreSignals[i], &sa, &gOldActions[i]);
  gHandlersInstalled = true;
}

void RemoveHandlers() {
  if (!gHandlersInstalled) return;
  for (int i = 0; i < 3; ++i)
    sigaction(kRestoreSignals[i], &gOldActions[i], nullptr);
  gHandlersInstalled = false;
}

// No echo, no line editing, no signals from keys, no output processing:
// the door sends CR LF itself and reads every key, Ctrl-C included.
bool EnterRawMode() {
  termios raw = gSavedTermios;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR |
                                        INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return false;
  gRawActive = 1;
  WriteAll(STDOUT_FILENO, kEnter, sizeof kEnter - 1);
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

LinuxConsole::LinuxConsole() : screen_(std::make_unique<ScreenModel>()) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
      tcgetattr(STDIN_FILENO, &gSavedTermios) == 0) {
    InstallHandlers();
    present_ = EnterRawMode();
    if (!present_) RemoveHandlers();
  }
  if (present_) keys_ = std::make_unique<KeyDecoder>(STDIN_FILENO);
}

LinuxConsole::~LinuxConsole() {
  Flush();
  if (present_) {
    RestoreTerminal();
    RemoveHandlers();
  }
}

void LinuxConsole::Emit(const std::string& utf8) {
  gathered_ += utf8;
  if (gathered_.size() > kWriteAtBytes) Flush();
}

void LinuxConsole::Flush() const {
  if (gathered_.empty()) return;
  if (present_ && !suspended_) WriteAll(STDOUT_FILENO, gathered_.data(), gathered_.size());
  screen_->Feed(gathered_);
  gathered_.clear();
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
  if (present_ && !suspended_) gathered_ += '\a';
}

std::optional<Key> LinuxConsole::ReadKey() {
  if (!present_ || suspended_) return std::nullopt;
  return keys_->ReadKey();
}

uint16_t LinuxConsole::CellAt(int row, int col) const {
  Flush();
  return screen_->Cell(row, col);
}

std::pair<int, int> LinuxConsole::CursorPosition() const {
  Flush();
  return screen_->Cursor();
}

void LinuxConsole::Suspend() {
  Flush();
  if (!present_ || suspended_) return;
  suspended_ = true;
  RestoreTerminal();
}

void LinuxConsole::Resume() {
  if (!present_ || !suspended_) return;
  suspended_ = false;
  if (!EnterRawMode()) {
    present_ = false;
    return;
  }
  Repaint();
}

// After the shell the alternate screen starts blank; it gets back what the
// model holds, with the text region, cursor and its visibility as they were.
void LinuxConsole::Repaint() {
  Flush();
  std::string out = "\x1b[r";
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
  WriteAll(STDOUT_FILENO, out.data(), out.size());
}

int LinuxConsole::InputFd() const {
  return present_ && !suspended_ ? STDIN_FILENO : -1;
}

}  // namespace platform
