// linux_lines.h -- the caller's connection on Linux and the rule that
// settles, at start-up, where the caller and the sysop are. A caller is on
// a stream (standard input and output, a socket the BBS handed over, a
// device that is no terminal) or on a serial terminal (a COM port, a
// pseudo-terminal); the sysop on the controlling terminal when it is not
// the caller's, on the device SPFORT_CONSOLE names, or nowhere (headless).
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "terminal/telnet_filter.h"

struct termios;

namespace platform {

class LinuxConsole;

// The caller on descriptors in (received bytes) and out (sent bytes).
// Carrier is lost at end of file, POLLHUP or POLLERR, EPIPE, ECONNRESET or
// EIO, and on SIGHUP. A terminal is switched to raw mode while open.
class StreamPort : public Port {
 public:
  // `ownFd`: the port opened the descriptor itself and closes it; the
  // BBS's descriptors stay open (and a socket is never shut down), so the
  // BBS takes the caller back. `telnet`: telnet commands are taken out of
  // the input and 255 is doubled on the way out.
  StreamPort(int in, int out, bool ownFd, bool telnet = false);
  ~StreamPort() override;
  int Open(int comPort, int irq, bool fossil) override;
  void Close() override;
  bool Send(std::string_view bytes) override;
  std::optional<unsigned char> Read() override;
  bool CarrierLost() override;
  int InputFd() const override { return in_; }
  bool Holding() const override { return !received_.empty(); }
  size_t Unsent() const override { return unsent_.size() - unsentAt_; }
  uint64_t Taken() const override { return taken_; }
  bool WriteMore() override;
  int OutputFd() const override { return open_ && Unsent() > 0 ? out_ : -1; }
  bool Drain(int limitMs) override;

 protected:
  // Raw mode for a terminal `fd`; the serial port adds its line settings.
  virtual void MakeRaw(termios* mode) const;
  // The mode the terminal is given back at Close.
  virtual void KeepLine(termios*) const {}
  void LoseCarrier() { lost_ = true; }
  int in_, out_;

 private:
  bool ownFd_;
  bool open_ = false;
  bool lost_ = false;
  bool socket_ = false;
  bool telnet_;          // telnet filter on input, 255 doubled on output
  int slot_ = -1;        // in the raw-terminal registry
  bool pty_ = false;     // a pseudo-terminal: what its reader took is not seen
  terminal::TelnetFilter filter_;
  std::deque<unsigned char> received_;
  std::string unsent_;   // sent bytes from unsentAt_ on wait for the line
  size_t unsentAt_ = 0;
  uint64_t taken_ = 0;
  // Bytes the line itself still holds for the caller (-1: it does not say).
  int InLine() const;
};

// A serial line: the speed the BBS left, RTS/CTS and XON/XOFF, HUPCL off
// so closing never hangs up, carrier from the DCD line (unless the BBS
// left the line with CLOCAL, or the device has no modem lines, as a
// pseudo-terminal: then as a stream).
class SerialPort : public StreamPort {
 public:
  SerialPort(int fd, bool ownFd, bool telnet = false)
      : StreamPort(fd, fd, ownFd, telnet) {}
  bool CarrierLost() override;

 protected:
  void MakeRaw(termios* mode) const override;
  void KeepLine(termios* mode) const override;  // HUPCL stays off
};

// Which of the lines a caller may be on a terminal is (each compared by
// its device, however the door came to have it).
struct TerminalIs {
  bool stdio = false;         // standard input's or output's
  bool handle = false;        // the DOOR32.SYS handle's
  bool comPort = false;       // the device of the drop file's COM port
  bool anyComPort = false;    // a device some COM port names
  bool onADescriptor = false; // open on a descriptor above 2 (a handle a
                              // DOOR32.SYS may name)
};

// What start-up knows about the connection, from the command line and the
// drop file, and what the system shows about the descriptors.
struct LineFacts {
  bool handleOpen = false;      // the DOOR32.SYS handle is open here
  bool handleIsSocket = false;
  bool handleIsTerminal = false;
  bool ttyOpens = false;        // a controlling terminal, the door in its foreground
  TerminalIs tty;               // the controlling terminal
  TerminalIs named;             // the device SPFORT_CONSOLE names
  bool handleIsNetworkSocket = false;  // a TCP socket: a telnet client may be there
  bool stdioIsNetworkSocket = false;   // standard output is one
  // Neither standard input nor output is a terminal or a socket (a file,
  // /dev/null, a pipe): no line a caller can be on.
  bool stdioIsNoLine = false;
  bool synchronet = false;      // SBBSCTRL or SBBSNODE: Synchronet started the door
  std::string consoleEnv;       // SPFORT_CONSOLE; empty when unset
  std::string telnetEnv;        // SPFORT_TELNET; empty when unset
};

struct LinePlan {
  enum class Caller { kNone, kStdio, kHandle, kComPort };
  Caller caller = Caller::kNone;
  int handle = -1;              // kHandle: the descriptor
  bool serialHandle = false;    // kHandle: a terminal (comm type 1)
  // kHandle: the socket a DOOR32.SYS of comm type 0 names, taken since
  // standard input and output are no line (WWIV's exec mode "none" hands
  // the door the caller's socket and its own log as standard output).
  bool inheritedSocket = false;
  bool telnet = false;          // the caller's line speaks telnet
  std::string console;          // the sysop's device; empty: headless
};

// The one rule: which connection is the caller's and which terminal the
// sysop's. A terminal that is the caller's line -- or, before the drop
// file is read, may be -- is never the sysop's: then the door runs
// headless.
LinePlan PlanLines(const LineRequest& request, const LineFacts& facts);
LineFacts GatherLineFacts(const LineRequest& request);

// The caller's port: opens the connection of the plan that Settle made.
class LinuxPort : public Port {
 public:
  int Open(int comPort, int irq, bool fossil) override;
  void Close() override;
  bool Send(std::string_view bytes) override;
  std::optional<unsigned char> Read() override;
  bool CarrierLost() override;
  int InputFd() const override;
  bool Holding() const override;
  size_t Unsent() const override;
  uint64_t Taken() const override;
  bool WriteMore() override;
  int OutputFd() const override;
  bool Drain(int limitMs) override;

  LinePlan plan;

 private:
  std::unique_ptr<Port> line_;
};

class LinuxLines : public Lines {
 public:
  LinuxLines(LinuxConsole* console, LinuxPort* port)
      : console_(console), port_(port) {}
  void Settle(const LineRequest& request) override;
  bool OnInheritedSocket() const override { return port_->plan.inheritedSocket; }

 private:
  LinuxConsole* console_;
  LinuxPort* port_;
  std::string consoleDevice_;  // the device the console is on now
};

// A network socket (IPv4 or IPv6) may have a telnet client at its other
// end; a socket pair or a pipe is a plain stream.
bool IsNetworkSocket(int fd);
// The terminal on `fd` is this process's controlling terminal.
bool IsControllingTerminal(int fd);

// The device of COM port n: SPFORT_COM<n> when set, else /dev/ttyS0 to
// /dev/ttyS3 for ports 1 to 4; empty for other ports.
std::string ComPortDevice(int comPort);

}  // namespace platform
