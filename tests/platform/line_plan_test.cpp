// line_plan_test.cpp -- the rule that settles the caller's connection and
// the sysop's terminal, for what each kind of BBS hands the door.
#include <gtest/gtest.h>

#include "platform/linux_lines.h"

namespace platform {
namespace {

using Caller = LinePlan::Caller;

TEST(LinePlanTest, Table) {
  struct Case {
    const char* name;
    LineRequest request;
    LineFacts facts;
    Caller caller;
    std::string console;
  };
  LineFacts tty;  // a controlling terminal apart from standard input/output
  tty.ttyOpens = true;
  LineFacts ttyIsStdio = tty;  // a BBS's pseudo-terminal on stdio
  ttyIsStdio.tty.stdio = true;
  LineFacts socket = tty;  // DOOR32.SYS handle: an open socket
  socket.handleOpen = socket.handleIsSocket = true;
  LineFacts ptyHandle = ttyIsStdio;  // handle 0, the BBS's pty
  ptyHandle.handleOpen = ptyHandle.handleIsTerminal = ptyHandle.tty.handle = true;
  LineFacts modem = tty;  // the COM port's line is the controlling terminal
  modem.tty.comPort = modem.tty.anyComPort = true;
  LineFacts aComPort = tty;  // a device some COM port names
  aComPort.tty.anyComPort = true;
  LineFacts onADescriptor = tty;  // open on descriptor 3 or above
  onADescriptor.tty.onADescriptor = true;
  LineFacts none;  // no terminal at all
  LineFacts named = ttyIsStdio;
  named.consoleEnv = "/dev/pts/9";
  LineFacts namedIsTheLine = named;
  namedIsTheLine.named.comPort = namedIsTheLine.named.anyComPort = true;
  LineFacts off = tty;
  off.consoleEnv = "none";
  // WWIV: the caller's socket as DOOR32.SYS's handle with comm type 0, and
  // standard input and output its pty (STDIO) or its log (exec mode none).
  LineFacts wwivStdio = ttyIsStdio;
  wwivStdio.handleOpen = wwivStdio.handleIsSocket = true;
  LineFacts wwivNone;
  wwivNone.handleOpen = wwivNone.handleIsSocket = wwivNone.stdioIsNoLine = true;
  LineFacts stdioNoLineNoSocket;
  stdioNoLineNoSocket.stdioIsNoLine = true;
  // Before the drop file is read; the caller may be on any line.
  const LineRequest before{false, -1, -1, false, 0, true};
  const LineRequest beforeFd{true, -1, -1, false, 0, true};

  const Case cases[] = {
      {"/FD, sysop's pty apart", {true, -1, -1, false}, tty, Caller::kStdio, "/dev/tty"},
      {"/FD on the BBS's pty (ENiGMA, Synchronet)", {true, -1, -1, false}, ttyIsStdio,
       Caller::kStdio, ""},
      {"/FD, local by the drop file", {true, -1, -1, true}, ttyIsStdio, Caller::kNone,
       "/dev/tty"},
      {"COM port", {false, -1, -1, false}, ttyIsStdio, Caller::kComPort, "/dev/tty"},
      {"DOOR32 socket", {false, 2, 5, false}, socket, Caller::kHandle, "/dev/tty"},
      {"DOOR32 2/-1 without /FD", {false, 2, -1, false}, ttyIsStdio, Caller::kStdio, ""},
      {"DOOR32 0/-1", {false, 0, -1, false}, ttyIsStdio, Caller::kStdio, ""},
      {"DOOR32 2/0, a pty handle (Mystic)", {false, 2, 0, false}, ptyHandle,
       Caller::kStdio, ""},
      {"DOOR32 2 with a closed handle", {false, 2, 7, false}, tty, Caller::kStdio,
       "/dev/tty"},
      {"DOOR32 1 with a terminal handle", {false, 1, 4, false},
       [] {
         LineFacts f;
         f.ttyOpens = true;
         f.handleOpen = f.handleIsTerminal = true;
         return f;
       }(),
       Caller::kHandle, "/dev/tty"},
      {"DOOR32 1 whose handle is the controlling terminal", {false, 1, 0, false},
       ptyHandle, Caller::kHandle, ""},
      {"COM port that is the controlling terminal and stdio", {false, -1, -1, false, 1},
       [] {
         LineFacts f;
         f.ttyOpens = f.tty.stdio = f.tty.comPort = f.tty.anyComPort = true;
         return f;
       }(),
       Caller::kComPort, ""},
      {"COM port that is the controlling terminal, stdio on /dev/null (a daemon)",
       {false, -1, -1, false, 1}, modem, Caller::kComPort, ""},
      {"a caller on a socket, the sysop's terminal a serial line", {true, -1, -1, false},
       aComPort, Caller::kStdio, "/dev/tty"},
      {"before the drop file: the sysop's pty apart", beforeFd, tty, Caller::kStdio,
       "/dev/tty"},
      {"before the drop file: the pty on stdio", before, ttyIsStdio, Caller::kComPort, ""},
      {"before the drop file: a COM port's device", before, aComPort, Caller::kComPort, ""},
      {"before the drop file: open on a descriptor", before, onADescriptor,
       Caller::kComPort, ""},
      {"no terminal: headless", {true, -1, -1, false}, none, Caller::kStdio, ""},
      {"SPFORT_CONSOLE names one", {true, -1, -1, false}, named, Caller::kStdio,
       "/dev/pts/9"},
      {"SPFORT_CONSOLE names the caller's line", {false, -1, -1, false, 1}, namedIsTheLine,
       Caller::kComPort, ""},
      {"SPFORT_CONSOLE names a COM port before the drop file", before, namedIsTheLine,
       Caller::kComPort, ""},
      {"SPFORT_CONSOLE=none", {true, -1, -1, true}, off, Caller::kNone, ""},
      {"DOOR32 0/4 on WWIV's pty (STDIO)", {true, 0, 4, false}, wwivStdio, Caller::kStdio, ""},
      {"DOOR32 0/4, stdio WWIV's log (exec mode none)", {false, 0, 4, false}, wwivNone,
       Caller::kHandle, ""},
      {"DOOR32 0/4 with /FD, stdio WWIV's log", {true, 0, 4, false}, wwivNone,
       Caller::kHandle, ""},
      {"DOOR32 0/4, stdio a file, the handle no socket", {false, 0, 4, false},
       stdioNoLineNoSocket, Caller::kStdio, ""},
  };
  for (const Case& c : cases) {
    LinePlan plan = PlanLines(c.request, c.facts);
    EXPECT_EQ(plan.caller, c.caller) << c.name;
    EXPECT_EQ(plan.console, c.console) << c.name;
    if (plan.caller == Caller::kHandle) {
      EXPECT_EQ(plan.handle, c.request.commHandle) << c.name;
    }
    EXPECT_EQ(plan.inheritedSocket, c.request.commType == 0 && plan.caller == Caller::kHandle)
        << c.name;
  }
}

// Telnet handling on a TCP socket, where a telnet client may be at the
// other end; not on Synchronet's DOOR32.SYS socket, its own relay, which
// it hands over raw (doubling 255 again made its callers see it twice);
// SPFORT_TELNET has the last word.
TEST(LinePlanTest, TelnetTable) {
  struct Case {
    const char* name;
    LineRequest request;
    LineFacts facts;
    bool telnet;
  };
  LineFacts tcpHandle;  // DOOR32.SYS handle: an open TCP socket
  tcpHandle.handleOpen = tcpHandle.handleIsSocket = tcpHandle.handleIsNetworkSocket = true;
  LineFacts pairHandle = tcpHandle;  // a socket pair: a plain stream
  pairHandle.handleIsNetworkSocket = false;
  LineFacts sbbs = tcpHandle;  // Synchronet's socket mode: its relay on loopback
  sbbs.synchronet = true;
  // SPFORT_TELNET set on top of some facts.
  auto telnetEnv = [](LineFacts facts, std::string value) {
    facts.telnetEnv = std::move(value);
    return facts;
  };
  const LineFacts sbbsOn = telnetEnv(sbbs, "1");
  const LineFacts tcpOff = telnetEnv(tcpHandle, "0");
  LineFacts tcpStdio;  // inetd-style: the caller's socket on standard input and output
  tcpStdio.stdioIsNetworkSocket = true;
  LineFacts sbbsStdio = tcpStdio;
  sbbsStdio.synchronet = true;
  LineFacts ptyStdio;  // a BBS's pseudo-terminal
  ptyStdio.ttyOpens = ptyStdio.tty.stdio = true;
  const LineFacts ptyOn = telnetEnv(ptyStdio, "1");
  LineFacts sbbsPty = ptyStdio;  // Synchronet's stdio mode
  sbbsPty.synchronet = true;
  LineFacts serial;
  serial.handleOpen = serial.handleIsTerminal = true;
  serial.handleIsNetworkSocket = true;  // never mind what else it looks like

  const Case cases[] = {
      {"DOOR32 TCP socket", {false, 2, 5, false}, tcpHandle, true},
      {"DOOR32 socket pair", {false, 2, 5, false}, pairHandle, false},
      {"Synchronet's relay socket", {false, 2, 5, false}, sbbs, false},
      {"Synchronet's relay, SPFORT_TELNET=1", {false, 2, 5, false}, sbbsOn, true},
      {"TCP socket, SPFORT_TELNET=0", {false, 2, 5, false}, tcpOff, false},
      {"a TCP socket on stdio", {true, -1, -1, false}, tcpStdio, true},
      {"a TCP socket on stdio under Synchronet", {true, -1, -1, false}, sbbsStdio, true},
      {"the BBS's pseudo-terminal", {true, -1, -1, false}, ptyStdio, false},
      {"Synchronet's stdio mode", {false, 0, -1, false}, sbbsPty, false},
      {"a pseudo-terminal, SPFORT_TELNET=1", {true, -1, -1, false}, ptyOn, true},
      {"DOOR32 serial handle", {false, 1, 4, false}, serial, false},
      {"local by the drop file", {true, -1, -1, true}, tcpStdio, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanLines(c.request, c.facts).telnet, c.telnet) << c.name;
}

TEST(LinePlanTest, ComPortDevices) {
  unsetenv("SPFORT_COM2");
  EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
  EXPECT_EQ(ComPortDevice(4), "/dev/ttyS3");
  EXPECT_EQ(ComPortDevice(5), "");
  setenv("SPFORT_COM2", "/dev/ttyUSB0", 1);
  setenv("SPFORT_COM9", "/dev/pts/3", 1);
  EXPECT_EQ(ComPortDevice(2), "/dev/ttyUSB0");
  EXPECT_EQ(ComPortDevice(9), "/dev/pts/3");
  unsetenv("SPFORT_COM2");
  unsetenv("SPFORT_COM9");
}

}  // namespace
}  // namespace platform
