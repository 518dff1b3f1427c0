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
  };
  for (const Case& c : cases) {
    LinePlan plan = PlanLines(c.request, c.facts);
    EXPECT_EQ(plan.caller, c.caller) << c.name;
    EXPECT_EQ(plan.console, c.console) << c.name;
    if (plan.caller == Caller::kHandle) {
      EXPECT_EQ(plan.handle, c.request.commHandle) << c.name;
    }
  }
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
