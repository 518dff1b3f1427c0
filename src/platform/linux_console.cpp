// linux_console.cpp -- the sysop's console on a terminal (its own, or one a
// watcher lent it): raw mode and the alternate screen while the door runs,
// CP437 shown as UTF-8, keys through the key decoder, the terminal given
// back in its normal mode on every way out, and a terminal that stops
// reading left behind rather than waited for.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_decoder.h"
#include "platform/linux_services.h"
#include "platform/linux_terminal.h"
#include "platform/monotonic_clock.h"
#include "platform/watch_socket.h"
#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace platform {
namespace {

// Scrolling region reset, colours reset, cursor shown, normal screen back.
constexpr char kRestore[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[?1049l";
// The alternate screen, cleared and homed.
constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
// Past this much gathered output the console writes without waiting.
constexpr size_t kWriteAtBytes = 4096;
// The whole screen as the region, grey on black, cleared, cursor hidden.
constexpr char kBlank[] = "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?25l";

// Writes everything, waiting out a full terminal buffer and signals. Gives
// up (dropping the rest) when the terminal is gone, or, with a limit, when
// it has taken nothing for that long. False when something was dropped.
bool WriteAll(int fd, const char* data, size_t size, int limitMs = -1) {
  const int64_t deadline = limitMs >= 0 ? MonotonicMs() + limitMs : 0;
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int wait = 1000;
      if (limitMs >= 0) {
        int64_t left = deadline - MonotonicMs();
        if (left <= 0) return false;
        if (left < wait) wait = static_cast<int>(left);
      }
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, wait);
    } else {
      return false;
    }
  }
  return true;
}

// No echo, no line editing, no signals from keys, no output processing:
// the door sends CR LF itself and reads every key, Ctrl-C included.
termios RawMode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR |
                                        INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// A sysop terminal that takes nothing for this long is left behind until
// it takes output again; the caller never waits for it longer.
constexpr int kStallMs = 2000;

}  // namespace

LinuxConsole::LinuxConsole()
    : saved_(std::make_unique<termios>()), screen_(std::make_unique<terminal::ScreenModel>()) {}

// At the end of the run the terminal gets its normal screen back, with the
// text of the last one printed on it (a watcher's too, before it is told),
// and any last words go to standard error (unless that is the caller's
// line: they are the sysop's).
LinuxConsole::~LinuxConsole() {
  Flush();
  if (present_ && !suspended_) {
    Untake(slot_);
    slot_ = -1;
    if (!stalled_) ReprintLastScreen();
  }
  GiveBack("the session has ended");
  watch_.reset();
  Detach();
  if (!stderrIsCallers_) WriteAll(STDERR_FILENO, lastWords_.data(), lastWords_.size());
}

bool LinuxConsole::Attach(int fd, bool own) {
  Detach();
  if (fd < 0 || !isatty(fd) || tcgetattr(fd, saved_.get()) != 0) {
    if (own && fd >= 0) close(fd);
    return false;
  }
  fd_ = fd;
  own_ = own;
  if (own_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (!EnterRawMode()) {
    Detach();
    return false;
  }
  present_ = true;
  keys_ = std::make_unique<KeyDecoder>(fd_);
  // The terminal shows what the model holds: nothing at the start, the
  // screen so far when the console moves during start-up.
  Repaint();
  return true;
}

void LinuxConsole::Detach() {
  Flush();
  if (fd_ < 0) return;
  Untake(slot_);
  slot_ = -1;
  keys_.reset();
  if (own_) close(fd_);
  fd_ = -1;
  own_ = false;
  present_ = false;
  suspended_ = false;
  stalled_ = false;
}

bool LinuxConsole::EnterRawMode() {
  slot_ = TakeTerminal(fd_, *saved_, RawMode(*saved_), kRestore);
  if (slot_ < 0) return false;
  WriteAll(fd_, kEnter, sizeof kEnter - 1);
  return true;
}

std::pair<int, int> LinuxConsole::Size() const {
  winsize ws{};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 ||
      ws.ws_col == 0)
    return {terminal::ScreenModel::kRows, terminal::ScreenModel::kCols};
  return {ws.ws_row, ws.ws_col};
}

void LinuxConsole::SayOnExit(std::string_view cp437) {
  lastWords_ += terminal::Cp437ToUtf8(cp437) + "\n";
}

// The rows of the text region as plain text, from the first row that holds
// anything to the last, trailing blanks dropped: what the run showed last
// (the farewell, an error screen) stays readable after the alternate
// screen is gone. A screen left blank prints nothing.
void LinuxConsole::ReprintLastScreen() {
  FeedModel();
  std::string out, blankRows;
  for (int row = regionTop_; row <= regionBottom_; ++row) {
    std::string line;
    int end = terminal::ScreenModel::kCols;
    while (end > 0 && (screen_->Cell(row, end) & 0xFF) == ' ') --end;
    for (int col = 1; col <= end; ++col)
      line += terminal::Cp437Glyph(static_cast<unsigned char>(screen_->Cell(row, col) & 0xFF));
    if (line.empty()) {
      if (!out.empty()) blankRows += "\n";
      continue;
    }
    out += blankRows + line + "\n";  // the terminal's own line ends again
    blankRows.clear();
  }
  WriteAll(fd_, out.data(), out.size(), own_ ? kStallMs : -1);
}

// What the console shows goes to the model's queue always, and to the
// terminal only when there is one to write to.
void LinuxConsole::Emit(std::string_view cp437) {
  Unfed(cp437);
  if (!present_ || suspended_) return;
  gathered_ += terminal::Cp437ToUtf8(cp437);
  if (gathered_.size() > kWriteAtBytes) Flush();
}

// A write that ends in ESC shows it as the arrow, as the whole write was
// converted on its own: the NUL after it (which shows nothing) keeps the
// next write from making it the start of a sequence.
void LinuxConsole::Unfed(std::string_view cp437) const {
  unfed_ += cp437;
  if (!cp437.empty() && cp437.back() == '\x1b') unfed_ += '\0';
  if (unfed_.size() > kUnfedBytes) FeedModel();
}

void LinuxConsole::FeedModel() const {
  if (unfed_.empty()) return;
  screen_->FeedCp437(unfed_);
  unfed_.clear();
}

void LinuxConsole::Flush() {
  if (gathered_.empty() && !stalled_) return;
  std::string utf8;
  utf8.swap(gathered_);
  if (!present_ || suspended_) return;
  if (stalled_) {
    // Left behind: nothing is written until the terminal takes output
    // again, and then it gets the whole screen at once.
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) return;
    stalled_ = false;
    Repaint();
    return;
  }
  if (!WriteAll(fd_, utf8.data(), utf8.size(), own_ ? kStallMs : -1) && own_)
    stalled_ = true;
}

void LinuxConsole::Write(std::string_view cp437) { Emit(cp437); }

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
  if (present_ && !suspended_ && !stalled_) gathered_ += '\a';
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
  FeedModel();
  return screen_->Cell(row, col);
}

std::pair<int, int> LinuxConsole::CursorPosition() const {
  FeedModel();
  return screen_->Cursor();
}

// The shell gets the terminal in the mode it had before, and blocking (a
// terminal the console opened itself is written without blocking).
void LinuxConsole::Suspend() {
  Flush();
  if (!present_ || suspended_) return;
  suspended_ = true;
  Untake(slot_);
  slot_ = -1;
  if (own_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

void LinuxConsole::Resume() {
  if (!present_ || !suspended_) return;
  suspended_ = false;
  if (own_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  if (!EnterRawMode()) {
    if (lent_) GiveBack("the terminal could not be used again");
    Detach();
    return;
  }
  Repaint();
}

void LinuxConsole::Shadow(std::string_view cp437) { Unfed(cp437); }

void LinuxConsole::Blank() {
  Flush();
  if (present_ && !suspended_ && !stalled_)
    WriteAll(fd_, kBlank, sizeof kBlank - 1, own_ ? kStallMs : -1);
}

// After the shell the alternate screen starts blank, and after the display
// was switched off the terminal is: it gets back what the model holds, with
// the text region, cursor and its visibility as they were.
void LinuxConsole::Repaint() {
  // What was gathered is in the model, and so in what is drawn now.
  FeedModel();
  gathered_.clear();
  if (!present_ || suspended_) return;
  // CAN first ends any sequence a stalled write cut short.
  const std::string out =
      "\x18" + screen_->Redraw(regionTop_, regionBottom_, cursorVisible_);
  if (!WriteAll(fd_, out.data(), out.size(), own_ ? kStallMs : -1) && own_)
    stalled_ = true;
}

int LinuxConsole::StalledFd() const {
  return present_ && !suspended_ && stalled_ ? fd_ : -1;
}

int LinuxConsole::TerminalIn() const { return present_ ? fd_ : -1; }
int LinuxConsole::TerminalOut() const { return present_ ? fd_ : -1; }

int LinuxConsole::InputFd() const {
  return present_ && !suspended_ ? fd_ : -1;
}

// ---- a terminal lent by a watcher ---------------------------------------------

bool LinuxConsole::Lend(int fd, const std::string& term) {
  const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (present_ || flags < 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  if (!Attach(fd, true)) return false;
  lent_ = true;
  lentFlags_ = flags;
  if (!term.empty()) keys_ = std::make_unique<KeyDecoder>(fd_, term.c_str());
  return true;
}

void LinuxConsole::GiveBack(const char* why) {
  if (!lent_) return;
  lent_ = false;
  // Its normal mode first, written without blocking; then the watcher's
  // own file flags.
  Suspend();
  fcntl(fd_, F_SETFL, lentFlags_);
  Detach();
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
  const int status = watch_ ? watch_->RunShell() : -1;
  if (!watch_ || !watch_->Watched()) {
    GiveBack("the watcher has gone");
    return status;
  }
  Resume();
  return status;
}

void ResetTerminalScreen(int fd) { WriteAll(fd, kRestore, sizeof kRestore - 1, 1000); }

}  // namespace platform
