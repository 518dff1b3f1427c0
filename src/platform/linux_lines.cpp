// linux_lines.cpp -- the caller's connection on Linux (streams and serial
// terminals) and the rule that settles the caller's and the sysop's lines.
#include "platform/linux_lines.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/linux_services.h"
#include "platform/linux_terminal.h"
#include "platform/monotonic_clock.h"

extern char** environ;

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

// Writes what the line takes now, never waiting. A socket is sent to
// without waiting; any other descriptor is made non-blocking for the one
// write only, since the BBS may share it and keeps its mode.
ssize_t WriteNow(int fd, const char* data, size_t size, bool socket) {
  if (socket) return send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && !(flags & O_NONBLOCK);
  if (blocking) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = write(fd, data, size);
  const int err = errno;
  if (blocking) fcntl(fd, F_SETFL, flags);
  errno = err;
  return n;
}

// A pseudo-terminal's slave side (the devices of /dev/pts).
bool IsPtySlave(int fd) {
  struct stat st;
  if (!isatty(fd) || fstat(fd, &st) != 0) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

// What a pseudo-terminal's reader took cannot be seen from the door's side
// (its output queue always reads 0): after the last byte has gone in, the
// reader is given this long to take it before the door ends. A BBS that
// stops reading as soon as its door has ended (WWIV) would otherwise lose
// the last screen.
constexpr int kPtyReaderMs = 1000;

}  // namespace

bool IsNetworkSocket(int fd) {
  sockaddr_storage addr{};
  socklen_t size = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return false;
  return addr.ss_family == AF_INET || addr.ss_family == AF_INET6;
}

// (Opening /dev/tty gives a descriptor of /dev/tty itself, whose device
// number says nothing about which terminal it is; the session the terminal
// belongs to does.)
bool IsControllingTerminal(int fd) {
  pid_t session = 0;
  return fd >= 0 && isatty(fd) && ioctl(fd, TIOCGSID, &session) == 0 &&
         session == getsid(0);
}

// ---- streams ------------------------------------------------------------------

StreamPort::StreamPort(int in, int out, bool ownFd, bool telnet)
    : in_(in), out_(out), ownFd_(ownFd), telnet_(telnet) {}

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
  pty_ = IsPtySlave(out_);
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
  unsent_.clear();
  unsentAt_ = 0;
  Untake(slot_);
  slot_ = -1;
  if (ownFd_) {
    close(in_);
    if (out_ != in_) close(out_);
  }
}

bool StreamPort::Send(std::string_view bytes) {
  if (!open_ || CarrierLost()) return false;
  std::string out = telnet_ ? terminal::TelnetEscape(bytes) : std::string(bytes);
  // What the line took is let go of before the queue grows.
  if (unsentAt_ > 0) {
    unsent_.erase(0, unsentAt_);
    unsentAt_ = 0;
  }
  unsent_ += out;
  return WriteMore();
}

bool StreamPort::WriteMore() {
  if (!open_ || CarrierLost()) {
    unsent_.clear();
    unsentAt_ = 0;
    return false;
  }
  while (Unsent() > 0) {
    const ssize_t n = WriteNow(out_, unsent_.data() + unsentAt_, Unsent(), socket_);
    if (n > 0) {
      unsentAt_ += static_cast<size_t>(n);
      taken_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR && !HangupSeen()) continue;
    if (n < 0 && Broken(errno)) {
      lost_ = true;
      unsent_.clear();
      unsentAt_ = 0;
      return false;
    }
    break;  // the line takes no more now
  }
  if (Unsent() == 0) {
    unsent_.clear();
    unsentAt_ = 0;
  }
  return true;
}

int StreamPort::InLine() const {
  if (pty_) return -1;
  struct stat st;
  if (fstat(out_, &st) != 0) return 0;
  int queued = 0;
  // A socket's send queue (SIOCOUTQ, the same request number), a
  // terminal's output queue, the unread bytes of a pipe.
  if (S_ISSOCK(st.st_mode) || isatty(out_)) {
    if (ioctl(out_, TIOCOUTQ, &queued) != 0) return 0;
  } else if (S_ISFIFO(st.st_mode)) {
    if (ioctl(out_, FIONREAD, &queued) != 0) return 0;
  }
  return queued;
}

bool StreamPort::Drain(int limitMs) {
  const int64_t deadline = MonotonicMs() + limitMs;
  for (;;) {
    if (!WriteMore()) return false;
    const int64_t left = deadline - MonotonicMs();
    if (Unsent() > 0) {
      if (left <= 0) return false;
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
        lost_ = true;
        return false;
      }
      continue;
    }
    const int inLine = InLine();
    if (inLine == 0) return true;
    if (left <= 0) return false;
    if (inLine < 0) {
      poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, kPtyReaderMs)));
      return true;
    }
    // The kernel tells no moment the queue empties: it is looked at again
    // shortly, within the bound.
    poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, 10)));
    if (CarrierLost()) return false;
  }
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

namespace {

// Whether the terminal is a line the caller is on, or, before the drop
// file says where he is, may be on.
bool CallersLine(const TerminalIs& terminal, const LinePlan& plan, bool provisional) {
  using Caller = LinePlan::Caller;
  if (provisional)
    return terminal.stdio || terminal.handle || terminal.comPort || terminal.anyComPort ||
           terminal.onADescriptor;
  return (plan.caller == Caller::kStdio && terminal.stdio) ||
         (plan.caller == Caller::kHandle && terminal.handle) ||
         (plan.caller == Caller::kComPort && terminal.comPort);
}

}  // namespace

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
    } else if (request.commType == 0 && facts.handleOpen && facts.handleIsSocket &&
               facts.stdioIsNoLine) {
      // Comm type 0 says standard input and output; where they are a file
      // or a pipe and the handle an open socket, the socket is the caller.
      plan.caller = Caller::kHandle;
      plan.inheritedSocket = true;
    } else {
      plan.caller = Caller::kStdio;
    }
    if (plan.caller == Caller::kHandle) plan.handle = request.commHandle;
  } else {
    plan.caller = request.stdio ? Caller::kStdio : Caller::kComPort;
  }

  // Telnet on a TCP socket, where a telnet client may be. Not on the
  // DOOR32.SYS socket of Synchronet: that is its own loopback relay, the
  // telnet layer already taken off (a 255 doubled again reaches the
  // caller twice). SPFORT_TELNET has the last word.
  const bool network =
      (plan.caller == Caller::kStdio && facts.stdioIsNetworkSocket) ||
      (plan.caller == Caller::kHandle && !plan.serialHandle && facts.handleIsNetworkSocket);
  const bool relay = facts.synchronet && plan.caller == Caller::kHandle && request.commType == 2;
  plan.telnet = facts.telnetEnv == "1" || (facts.telnetEnv != "0" && network && !relay);

  if (facts.consoleEnv == "none") return plan;
  if (!facts.consoleEnv.empty()) {
    if (!CallersLine(facts.named, plan, request.provisional)) plan.console = facts.consoleEnv;
    return plan;
  }
  // The controlling terminal, unless it is the caller's line itself (a
  // BBS that runs the door on a pseudo-terminal makes it so, and so does a
  // daemon that answered the modem on the line).
  if (facts.ttyOpens && !CallersLine(facts.tty, plan, request.provisional))
    plan.console = "/dev/tty";
  return plan;
}

namespace {

// The device of the terminal at `path` or open on `fd`; 0 for anything
// that is no character device. /dev/tty itself stands for the controlling
// terminal, whose device is `tty`.
dev_t TerminalDevice(const struct stat& st, dev_t tty) {
  if (!S_ISCHR(st.st_mode)) return 0;
  struct stat self;
  return stat("/dev/tty", &self) == 0 && st.st_rdev == self.st_rdev ? tty : st.st_rdev;
}

dev_t DeviceAt(const std::string& path, dev_t tty) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 ? TerminalDevice(st, tty) : 0;
}

dev_t DeviceOf(int fd, dev_t tty) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 ? TerminalDevice(st, tty) : 0;
}

// The device of the controlling terminal, asked of a descriptor of
// /dev/tty (whose own device number names /dev/tty itself); 0 when the
// system does not say.
dev_t ControllingDevice(int tty) {
  unsigned int encoded = 0;
  if (tty < 0 || ioctl(tty, TIOCGDEV, &encoded) != 0) return 0;
  return makedev((encoded >> 8) & 0xfff, (encoded & 0xff) | ((encoded >> 12) & 0xfff00));
}

// The devices of COM1 to COM4 and of every port an SPFORT_COM<n> names.
std::vector<dev_t> ComPortDevices(dev_t tty) {
  std::vector<int> ports = {1, 2, 3, 4};
  constexpr std::string_view kPrefix = "SPFORT_COM";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e(*entry);
    const size_t equals = e.find('=');
    if (!e.starts_with(kPrefix) || equals == std::string_view::npos || equals == kPrefix.size())
      continue;
    const std::string_view digits = e.substr(kPrefix.size(), equals - kPrefix.size());
    if (digits.size() <= 4 && digits.find_first_not_of("0123456789") == std::string_view::npos)
      ports.push_back(std::atoi(std::string(digits).c_str()));
  }
  std::vector<dev_t> devices;
  for (int port : ports) devices.push_back(DeviceAt(ComPortDevice(port), tty));
  return devices;
}

// Descriptors the door was started with are looked at up to this one (a
// BBS hands over small numbers).
constexpr int kHighestHandle = 1023;

// Which of the caller's possible lines the terminal `device` is (`tty`:
// the controlling terminal's device).
TerminalIs Compare(dev_t device, const LineRequest& request, dev_t tty) {
  TerminalIs is;
  if (device == 0) return is;
  is.stdio = DeviceOf(STDIN_FILENO, tty) == device || DeviceOf(STDOUT_FILENO, tty) == device;
  is.handle = request.commHandle >= 0 && DeviceOf(request.commHandle, tty) == device;
  // The COM port is compared by its device number, never opened here:
  // opening and closing a serial line can drop DTR and hang up.
  is.comPort = DeviceAt(ComPortDevice(request.comPort), tty) == device;
  for (dev_t com : ComPortDevices(tty))
    if (com == device) is.anyComPort = true;
  for (int fd = STDERR_FILENO + 1; fd <= kHighestHandle && !is.onADescriptor; ++fd)
    if (DeviceOf(fd, tty) == device) is.onADescriptor = true;
  return is;
}

}  // namespace

LineFacts GatherLineFacts(const LineRequest& request) {
  LineFacts facts;
  facts.consoleEnv = Env("SPFORT_CONSOLE");
  facts.telnetEnv = Env("SPFORT_TELNET");
  facts.synchronet = !Env("SBBSCTRL").empty() || !Env("SBBSNODE").empty();
  const int handle = request.commHandle;
  facts.handleOpen = handle >= 0 && IsOpen(handle);
  if (facts.handleOpen) {
    facts.handleIsSocket = IsSocket(handle);
    facts.handleIsNetworkSocket = facts.handleIsSocket && IsNetworkSocket(handle);
    facts.handleIsTerminal = isatty(handle) != 0;
  }
  facts.stdioIsNetworkSocket = IsSocket(STDOUT_FILENO) && IsNetworkSocket(STDOUT_FILENO);
  facts.stdioIsNoLine = true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO})
    if (isatty(fd) != 0 || IsSocket(fd)) facts.stdioIsNoLine = false;
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // A controlling terminal on which the door is not in the foreground
  // (a BBS started in the background of a shell) would stop it at the
  // first write: it is not the sysop's then.
  facts.ttyOpens = tty >= 0 && tcgetpgrp(tty) == getpgrp();
  dev_t ttyDevice = ControllingDevice(tty);
  const bool stdioIsTty =
      IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO);
  const bool handleIsTty = facts.handleOpen && IsControllingTerminal(handle);
  if (ttyDevice == 0) {
    // Without the system's word, a descriptor that is the controlling
    // terminal tells its device.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, facts.handleOpen ? handle : -1})
      if (ttyDevice == 0 && fd >= 0 && IsControllingTerminal(fd)) ttyDevice = DeviceOf(fd, 0);
  }
  facts.tty = Compare(ttyDevice, request, ttyDevice);
  facts.tty.stdio = facts.tty.stdio || stdioIsTty;
  facts.tty.handle = facts.tty.handle || handleIsTty;
  if (!facts.consoleEnv.empty() && facts.consoleEnv != "none") {
    facts.named = Compare(DeviceAt(facts.consoleEnv, ttyDevice), request, ttyDevice);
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
      line_ = std::make_unique<StreamPort>(STDIN_FILENO, STDOUT_FILENO, false, plan.telnet);
      break;
    case Caller::kHandle:
      if (plan.serialHandle) {
        line_ = std::make_unique<SerialPort>(plan.handle, false, plan.telnet);
      } else {
        line_ = std::make_unique<StreamPort>(plan.handle, plan.handle, false, plan.telnet);
      }
      break;
    case Caller::kComPort: {
      if (comPort == 0) return kDriverPresent;
      const std::string device = ComPortDevice(comPort);
      int fd = device.empty() ? -1
                              : open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0 && isatty(fd)) {
        line_ = std::make_unique<SerialPort>(fd, true, plan.telnet);
      } else {
        // Not a terminal (or not there): a stream, lost at its end.
        line_ = std::make_unique<StreamPort>(fd, fd, fd >= 0, plan.telnet);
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
bool LinuxPort::Holding() const { return line_ && line_->Holding(); }
size_t LinuxPort::Unsent() const { return line_ ? line_->Unsent() : 0; }
uint64_t LinuxPort::Taken() const { return line_ ? line_->Taken() : 0; }
bool LinuxPort::WriteMore() { return line_ ? line_->WriteMore() : true; }
int LinuxPort::OutputFd() const { return line_ ? line_->OutputFd() : -1; }
bool LinuxPort::Drain(int limitMs) { return line_ ? line_->Drain(limitMs) : true; }

// ---- settling -------------------------------------------------------------------

namespace {

// Two descriptors on one file, pipe, socket or terminal.
bool SameFile(int a, int b) {
  struct stat sa, sb;
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) return sa.st_rdev == sb.st_rdev;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Standard error goes where the caller reads (a BBS that hands a door one
// terminal or socket for all three).
bool StderrIsCallers(const LinePlan& plan, const LineRequest& request) {
  using Caller = LinePlan::Caller;
  switch (plan.caller) {
    case Caller::kStdio:
      return SameFile(STDERR_FILENO, STDIN_FILENO) || SameFile(STDERR_FILENO, STDOUT_FILENO);
    case Caller::kHandle:
      return SameFile(STDERR_FILENO, plan.handle);
    case Caller::kComPort: {
      struct stat se, sc;
      const std::string device = ComPortDevice(request.comPort);
      return !device.empty() && fstat(STDERR_FILENO, &se) == 0 &&
             stat(device.c_str(), &sc) == 0 && S_ISCHR(se.st_mode) && se.st_rdev == sc.st_rdev;
    }
    case Caller::kNone:
      return false;
  }
  return false;
}

}  // namespace

void LinuxLines::Settle(const LineRequest& request) {
  const LinePlan plan = PlanLines(request, GatherLineFacts(request));
  port_->plan = plan;
  console_->StderrIsCallers(!request.provisional && StderrIsCallers(plan, request));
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
