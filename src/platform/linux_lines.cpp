// linux_lines.cpp -- the caller's connection on Linux (streams and serial
// terminals) and the rule that settles the caller's and the sysop's lines.
#include "platform/linux_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux_services.h"
#include "platform/linux_terminal.h"
#include "terminal/cp437.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A network socket may have a telnet client at its other end; a socket
// pair or a pipe is a plain stream.
bool IsNetworkSocket(int fd) {
  sockaddr_storage addr{};
  socklen_t size = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return false;
  return addr.ss_family == AF_INET || addr.ss_family == AF_INET6;
}

// The terminal on `fd` is this process's controlling terminal. (Opening
// /dev/tty gives a descriptor of /dev/tty itself, whose device number
// says nothing about which terminal it is; the session the terminal
// belongs to does.)
bool IsControllingTerminal(int fd) {
  pid_t session = 0;
  return fd >= 0 && isatty(fd) && ioctl(fd, TIOCGSID, &session) == 0 &&
         session == getsid(0);
}

// Usable for reading (in) or writing (out).
bool Usable(int fd, bool forWriting) {
  int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (flags == -1) return false;
  int mode = flags & O_ACCMODE;
  return mode == O_RDWR || mode == (forWriting ? O_WRONLY : O_RDONLY);
}

bool Broken(int err) {
  return err != EAGAIN && err != EWOULDBLOCK && err != EINTR;
}

}  // namespace

// ---- streams ------------------------------------------------------------------

StreamPort::StreamPort(int in, int out, bool ownFd)
    : in_(in), out_(out), ownFd_(ownFd) {}

StreamPort::~StreamPort() { Close(); }

void StreamPort::MakeRaw(termios* mode) const {
  mode->c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR |
                                          ISTRIP | IXON | IXOFF | PARMRK);
  mode->c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode->c_cflag |= CS8;
  mode->c_cc[VMIN] = 1;
  mode->c_cc[VTIME] = 0;
}

int StreamPort::Open(int, int, bool) {
  if (!Usable(in_, false) || !Usable(out_, true)) {
    lost_ = true;
    return 0;
  }
  open_ = true;
  socket_ = IsSocket(out_);
  const std::string telnet = Env("SPFORT_TELNET");
  telnet_ = telnet == "1" || (telnet != "0" && socket_ && IsNetworkSocket(out_));
  utf8_ = Env("SPFORT_CALLER") == "utf8";
  termios saved;
  if (isatty(in_) && tcgetattr(in_, &saved) == 0) {
    termios raw = saved;
    MakeRaw(&raw);
    KeepLine(&saved);
    slot_ = TakeTerminal(in_, saved, raw, nullptr);
  }
  HangupIsCarrier(true);
  return kDriverPresent;
}

void StreamPort::Close() {
  if (!open_) return;
  open_ = false;
  Untake(slot_);
  slot_ = -1;
  if (ownFd_) {
    close(in_);
    if (out_ != in_) close(out_);
  }
}

bool StreamPort::Send(std::string_view bytes) {
  if (!open_ || CarrierLost()) return false;
  std::string out = utf8_ ? terminal::Cp437ToUtf8(bytes) : std::string(bytes);
  if (telnet_) out = terminal::TelnetEscape(out);
  const char* data = out.data();
  size_t size = out.size();
  while (size > 0) {
    if (HangupSeen()) return false;
    ssize_t n = socket_ ? send(out_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                        : write(out_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && Broken(errno)) {
      lost_ = true;
      return false;
    }
    // The caller's side is slow: wait until it takes more (a hang-up
    // meanwhile ends the wait).
    pollfd p{out_, POLLOUT, 0};
    if (poll(&p, 1, 1000) > 0 && (p.revents & (POLLERR | POLLHUP)) &&
        !(p.revents & POLLOUT)) {
      lost_ = true;
      return false;
    }
  }
  return true;
}

std::optional<unsigned char> StreamPort::Read() {
  if (!open_) return std::nullopt;
  while (received_.empty() && !lost_) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) lost_ = true;
      break;
    }
    char buf[512];
    ssize_t n = socket_ ? recv(in_, buf, sizeof buf, MSG_DONTWAIT)
                        : read(in_, buf, sizeof buf);
    if (n == 0 || (n < 0 && Broken(errno))) {
      lost_ = true;
      break;
    }
    if (n < 0) break;
    std::string data(buf, static_cast<size_t>(n));
    if (telnet_) data = filter_.Input(data);
    received_.insert(received_.end(), data.begin(), data.end());
  }
  if (received_.empty()) return std::nullopt;
  unsigned char b = received_.front();
  received_.pop_front();
  return b;
}

bool StreamPort::CarrierLost() {
  if (lost_ || HangupSeen()) return true;
  if (!open_) return false;
  pollfd p[2] = {{in_, 0, 0}, {out_, 0, 0}};
  poll(p, out_ != in_ ? 2 : 1, 0);
  // A hang-up with bytes still unread is seen when they are read.
  if ((p[0].revents & (POLLERR | POLLNVAL)) || (p[1].revents & (POLLERR | POLLNVAL)))
    lost_ = true;
  if ((p[0].revents & POLLHUP) || (p[1].revents & POLLHUP)) {
    pollfd in{in_, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0 || !(in.revents & POLLIN)) lost_ = true;
  }
  return lost_;
}

// ---- serial terminals -----------------------------------------------------------

void SerialPort::MakeRaw(termios* mode) const {
  StreamPort::MakeRaw(mode);
  // The speed stays as the BBS left it; flow control both ways.
  mode->c_iflag |= IXON | IXOFF;
  mode->c_cflag |= CRTSCTS | CREAD;
  mode->c_cflag &= ~static_cast<tcflag_t>(HUPCL);
}

void SerialPort::KeepLine(termios* mode) const {
  mode->c_cflag &= ~static_cast<tcflag_t>(HUPCL);
}

bool SerialPort::CarrierLost() {
  if (StreamPort::CarrierLost()) return true;
  termios mode;
  int lines = 0;
  if (tcgetattr(in_, &mode) != 0 || (mode.c_cflag & CLOCAL) ||
      ioctl(in_, TIOCMGET, &lines) != 0)
    return false;
  if (lines & TIOCM_CAR) return false;
  LoseCarrier();
  return true;
}

// ---- the plan -----------------------------------------------------------------

LinePlan PlanLines(const LineRequest& request, const LineFacts& facts) {
  LinePlan plan;
  using Caller = LinePlan::Caller;
  if (request.local) {
    plan.caller = Caller::kNone;
  } else if (request.commType >= 0) {
    // A DOOR32.SYS caller: on the handed socket (or terminal, comm type
    // 1), else on standard input and output, never on a COM port.
    if (request.commType == 2 && facts.handleOpen && facts.handleIsSocket) {
      plan.caller = Caller::kHandle;
    } else if (request.commType == 1 && facts.handleOpen && facts.handleIsTerminal) {
      plan.caller = Caller::kHandle;
      plan.serialHandle = true;
    } else {
      plan.caller = Caller::kStdio;
    }
    if (plan.caller == Caller::kHandle) plan.handle = request.commHandle;
  } else {
    plan.caller = request.stdio ? Caller::kStdio : Caller::kComPort;
  }

  if (facts.consoleEnv == "none") return plan;
  if (!facts.consoleEnv.empty()) {
    plan.console = facts.consoleEnv;
    return plan;
  }
  // The controlling terminal, unless it is the caller's line itself (a
  // BBS that runs the door on a pseudo-terminal makes it so).
  const bool callersLine =
      (plan.caller == Caller::kStdio && facts.ttyIsStdio) ||
      (plan.caller == Caller::kHandle && facts.handleIsTty) ||
      (plan.caller == Caller::kComPort && facts.comPortIsTty);
  if (facts.ttyOpens && !callersLine) plan.console = "/dev/tty";
  return plan;
}

LineFacts GatherLineFacts(const LineRequest& request) {
  LineFacts facts;
  facts.consoleEnv = Env("SPFORT_CONSOLE");
  const int handle = request.commHandle;
  facts.handleOpen = handle >= 0 && IsOpen(handle);
  if (facts.handleOpen) {
    facts.handleIsSocket = IsSocket(handle);
    facts.handleIsTerminal = isatty(handle) != 0;
  }
  // A controlling terminal on which the door is not in the foreground
  // (a BBS started in the background of a shell) would stop it at the
  // first write: it is not the sysop's then.
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0 && tcgetpgrp(tty) == getpgrp()) {
    facts.ttyOpens = true;
    facts.ttyIsStdio =
        IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO);
    facts.handleIsTty = facts.handleOpen && IsControllingTerminal(handle);
    // The COM port is compared by its device number, never opened here:
    // opening and closing a serial line can drop DTR and hang up.
    if (!request.local && !request.stdio && request.commType < 0) {
      const std::string device = ComPortDevice(request.comPort);
      struct stat com;
      if (!device.empty() && stat(device.c_str(), &com) == 0 && S_ISCHR(com.st_mode)) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
          struct stat st;
          if (IsControllingTerminal(fd) && fstat(fd, &st) == 0 && st.st_rdev == com.st_rdev)
            facts.comPortIsTty = true;
        }
      }
    }
  }
  if (tty >= 0) close(tty);
  return facts;
}

std::string ComPortDevice(int comPort) {
  const std::string named = Env(("SPFORT_COM" + std::to_string(comPort)).c_str());
  if (!named.empty()) return named;
  if (comPort >= 1 && comPort <= 4) return "/dev/ttyS" + std::to_string(comPort - 1);
  return "";
}

// ---- the port in use ------------------------------------------------------------

int LinuxPort::Open(int comPort, int irq, bool fossil) {
  Close();
  using Caller = LinePlan::Caller;
  switch (plan.caller) {
    case Caller::kNone:
      return kDriverPresent;  // nothing to open, as port 0
    case Caller::kStdio:
      line_ = std::make_unique<StreamPort>(STDIN_FILENO, STDOUT_FILENO, false);
      break;
    case Caller::kHandle:
      if (plan.serialHandle) {
        line_ = std::make_unique<SerialPort>(plan.handle, false);
      } else {
        line_ = std::make_unique<StreamPort>(plan.handle, plan.handle, false);
      }
      break;
    case Caller::kComPort: {
      if (comPort == 0) return kDriverPresent;
      const std::string device = ComPortDevice(comPort);
      int fd = device.empty() ? -1
                              : open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 && isatty(fd)) {
        line_ = std::make_unique<SerialPort>(fd, true);
      } else {
        // Not a terminal (or not there): a stream, lost at its end.
        line_ = std::make_unique<StreamPort>(fd, fd, fd >= 0);
      }
      break;
    }
  }
  return line_->Open(comPort, irq, fossil);
}

void LinuxPort::Close() {
  if (line_) line_->Close();
  line_.reset();
}

bool LinuxPort::Send(std::string_view bytes) { return line_ ? line_->Send(bytes) : true; }

std::optional<unsigned char> LinuxPort::Read() {
  return line_ ? line_->Read() : std::nullopt;
}

bool LinuxPort::CarrierLost() { return line_ ? line_->CarrierLost() : false; }

int LinuxPort::InputFd() const { return line_ ? line_->InputFd() : -1; }

// ---- settling -------------------------------------------------------------------

void LinuxLines::Settle(const LineRequest& request) {
  const LinePlan plan = PlanLines(request, GatherLineFacts(request));
  port_->plan = plan;
  // A hang-up ends a session with a caller in order; without one (a
  // session local by its drop file) it ends the program as elsewhere.
  HangupIsCarrier(plan.caller != LinePlan::Caller::kNone);
  if (plan.console == consoleDevice_) return;
  consoleDevice_ = plan.console;
  console_->Detach();
  if (plan.console.empty()) return;
  int fd = open(plan.console.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) console_->Attach(fd, true);
}

}  // namespace platform
