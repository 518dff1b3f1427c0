// caller_line.cpp -- the caller's end: poll(), read, the screen model; the
// socket pair and the pseudo-terminal a line is made of.
#include "caller_line.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "terminal/cp437.h"

namespace e2e {
// Takes over `fd`: HangUp() or the destructor closes it, so nothing else may.
CallerLine::CallerLine(int fd, bool utf8)
    : fd_(fd), utf8_(utf8), screen_(std::make_unique<terminal::ScreenModel>()) {}

CallerLine::~CallerLine() { HangUp(); }

// Setting fd_ to -1 makes a second call, such as the destructor's after a test's own, harmless:
// the number may belong to another descriptor by then.
void CallerLine::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// Returns the count of bytes read, 0 when nothing came in time, -1 once the line has ended or was
// hung up.
int CallerLine::ReadOnce(int timeoutMs) {
  if (fd_ < 0 || ended_) return -1;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return 0;
  char buf[4096];
  ssize_t got = read(fd_, buf, sizeof buf);
  if (got > 0) {
    std::string_view bytes(buf, static_cast<size_t>(got));
    output_.append(bytes);
    if (utf8_) {
      screen_->Feed(bytes);
    } else {
      // An Esc at the end of one read may begin a sequence the next read
      // ends: it is held back until the byte after it has come.
      std::string cp437 = heldEsc_ + std::string(bytes);
      heldEsc_.clear();
      // back() needs a non-empty string, which got > 0 ensures. "A\x1b" feeds "A" now; if "[2J"
      // comes next, "\x1b[2J" is fed whole.
      if (cp437.back() == '\x1b') {
        heldEsc_ = "\x1b";
        cp437.pop_back();
      }
      screen_->Feed(terminal::Cp437ToUtf8(cp437));
    }
    return static_cast<int>(got);
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  // End of file or a lasting error, such as EIO from a pseudo-terminal master whose other end has
  // closed. Later calls return -1 without polling, though fd_ stays open.
  ended_ = true;
  return -1;
}

std::string CallerLine::ScreenText() const {
  std::string text;
  for (int row = 1; row <= terminal::ScreenModel::kRows; ++row) {
    if (row > 1) text += '\n';
    std::string line;
    for (int col = 1; col <= terminal::ScreenModel::kCols; ++col)
      line += terminal::Cp437Glyph(static_cast<unsigned char>(screen_->Cell(row, col) & 0xFF));
    // Trailing blanks are cut. On a blank row find_last_not_of gives npos, and npos + 1 wraps to
    // 0, leaving an empty line.
    text += line.substr(0, line.find_last_not_of(' ') + 1);
  }
  return text;
}

LineEnds SocketPairLine(int bufferBytes) {
  int sv[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    ADD_FAILURE() << "socketpair: " << std::strerror(errno);
    return {};
  }
  if (bufferBytes > 0) {
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
  }
  return {sv[0], sv[1]};
}

SerialLine PseudoTerminalLine() {
  SerialLine line;
  if (openpty(&line.caller, &line.door, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return {};
  }
  // A child that inherited the master would keep the line up after the test closes its own copy.
  fcntl(line.caller, F_SETFD, FD_CLOEXEC);
  const char* name = ttyname(line.door);
  line.device = name != nullptr ? name : "";
  return line;
}

int ListenOnLoopback(int* port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so bind() lets the system choose one; getsockname() then writes it into
  // `addr`.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    // On failure *port is left untouched.
    if (listener >= 0) close(listener);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return listener;
}

}  // namespace e2e
