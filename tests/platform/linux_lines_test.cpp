// linux_lines_test.cpp -- the Linux connections on real descriptors: a
// stream port on a socket pair (carrier, sending into a slow caller,
// reading never blocks), a pseudo-terminal switched to raw mode and given
// back, and a sysop terminal that stops reading.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/linux_lines.h"
#include "platform/linux_services.h"
#include "platform/monotonic_clock.h"

namespace platform {
namespace {

std::string Drain(int fd) {
  std::string got;
  char buf[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 200) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(LinuxLinesTest, StreamOnASocketPair) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  {
    StreamPort port(sv[0], sv[0], true);
    ASSERT_EQ(port.Open(1, 0, true), kDriverPresent);
    EXPECT_FALSE(port.Read().has_value());  // nothing waiting: at once
    EXPECT_FALSE(port.CarrierLost());
    ASSERT_EQ(write(sv[1], "ab", 2), 2);
    EXPECT_EQ(port.Read(), 'a');
    EXPECT_EQ(port.Read(), 'b');
    // A send larger than the buffers returns at once; the rest goes out
    // as the caller reads, and the drain waits for that.
    const std::string big(1 << 20, 'x');
    std::string got;
    if (fork() == 0) {
      // The caller, reading slowly in a child.
      close(sv[0]);
      std::string all = Drain(sv[1]);
      _exit(all.size() == big.size() ? 0 : 1);
    }
    EXPECT_TRUE(port.Send(big));
    EXPECT_TRUE(port.Drain(20000));
    EXPECT_EQ(port.Unsent(), 0u);
    EXPECT_EQ(port.Taken(), big.size());
    EXPECT_EQ(port.OutputFd(), -1);
    close(sv[1]);  // the caller hangs up (the child still reads to the end)
    int status = 0;
    wait(&status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(port.Read().has_value());  // the end of the input
    EXPECT_TRUE(port.CarrierLost());
    EXPECT_FALSE(port.Send("more"));  // EPIPE, not SIGPIPE
  }
}

// Enter as CR LF and a key behind it, in one read: the key is in the
// port's buffer, where no poll of the socket sees it, and the wait takes
// it at once. Output the caller does not take yet waits in the port and
// goes out from the wait as he reads.
TEST(LinuxLinesTest, TheWaitTakesWhatIsReadAndWritesWhatWaits) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  StreamPort port(sv[0], sv[0], true);
  ASSERT_EQ(port.Open(1, 0, true), kDriverPresent);
  LinuxClock clock(nullptr, &port);
  ASSERT_EQ(write(sv[1], "\r\n1", 3), 3);
  pollfd p{sv[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(port.Read(), '\r');
  EXPECT_TRUE(port.Holding());
  int64_t start = MonotonicMs();
  EXPECT_EQ(clock.WaitForInput(3000), kPortInput);
  EXPECT_LT(MonotonicMs() - start, 1000);
  EXPECT_EQ(port.Read(), '\n');
  EXPECT_EQ(port.Read(), '1');
  EXPECT_FALSE(port.Holding());

  const std::string big(1 << 20, 'x');
  start = MonotonicMs();
  EXPECT_TRUE(port.Send(big));
  EXPECT_LT(MonotonicMs() - start, 1000);  // never waits for the caller
  const size_t unsent = port.Unsent();
  ASSERT_GT(unsent, 0u);
  // Nobody reads: the wait runs to its time.
  start = MonotonicMs();
  EXPECT_EQ(clock.WaitForInput(200), 0);
  EXPECT_GE(MonotonicMs() - start, 190);
  EXPECT_EQ(port.Unsent(), unsent);
  // He reads what came: the wait ends and has written more.
  char buf[65536];
  while (recv(sv[1], buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
  EXPECT_EQ(clock.WaitForInput(3000), 0);
  EXPECT_LT(port.Unsent(), unsent);
  EXPECT_EQ(port.Taken(), big.size() - port.Unsent());
  port.Close();
  close(sv[1]);
}

// The sysop's side alike: an arrow and a letter in one read are two keys,
// and the second is taken at once by the next wait.
TEST(LinuxLinesTest, TheWaitTakesTheSysopsKeysAlreadyRead) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  LinuxConsole console;
  ASSERT_TRUE(console.Attach(slave, true));
  LinuxClock clock(&console);
  ASSERT_EQ(write(master, "\x1b[Ax", 4), 4);
  EXPECT_EQ(clock.WaitForInput(2000) & kKeyInput, kKeyInput);
  std::optional<Key> key = console.ReadKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->second, scan::kUp);
  const int64_t start = MonotonicMs();
  EXPECT_EQ(clock.WaitForInput(3000), kKeyInput);
  EXPECT_LT(MonotonicMs() - start, 1000);
  key = console.ReadKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->first, 'x');
  console.Detach();
  close(master);
}

TEST(LinuxLinesTest, ACallersTerminalIsRawWhileOpenAndGivenBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    StreamPort port(slave, slave, false);
    ASSERT_EQ(port.Open(0, 0, true), kDriverPresent);
    termios during;
    tcgetattr(slave, &during);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(during.c_oflag & OPOST);
    ASSERT_EQ(write(master, "k", 1), 1);  // no Enter needed
    pollfd p{slave, POLLIN, 0};
    poll(&p, 1, 2000);
    EXPECT_EQ(port.Read(), 'k');
    EXPECT_TRUE(port.Send("\r\n"));
    EXPECT_EQ(Drain(master), "\r\n");  // nothing added
    port.Close();
  }
  termios after;
  tcgetattr(slave, &after);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  // The line drops: the master closed.
  StreamPort port(slave, slave, false);
  ASSERT_EQ(port.Open(0, 0, true), kDriverPresent);
  close(master);
  EXPECT_TRUE(port.CarrierLost() || !port.Read().has_value());
  EXPECT_TRUE(port.CarrierLost());
  port.Close();
  close(slave);
}

TEST(LinuxLinesTest, ASysopTerminalThatStopsReadingIsLeftBehind) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  LinuxConsole console;
  ASSERT_TRUE(console.Attach(slave, true));  // as the door opens /dev/tty
  // Far more than a terminal buffers, and nobody reads: each write returns
  // (bounded), the screen model still follows.
  std::string screenful;
  for (int row = 1; row <= 25; ++row) screenful += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, 'A' + row % 26);
  for (int i = 0; i < 200; ++i) console.Write(screenful);
  console.Write("\x1b[3;1HLATEST");
  EXPECT_EQ(console.CellAt(3, 1) & 0xFF, 'L');
  // The terminal reads again: the next write (gathered until the door
  // waits) brings it the whole screen.
  Drain(master);
  console.Write("\x1b[4;1HNEWER");
  console.Flush();
  const std::string shown = Drain(master);
  EXPECT_NE(shown.find("LATEST"), std::string::npos);
  EXPECT_NE(shown.find("NEWER"), std::string::npos);
  console.Detach();
  close(master);
}

// With no terminal, what is written waits for the screen model until
// someone asks: the answers are what the writes, each on its own, show, and
// a terminal attached later gets that screen.
TEST(LinuxLinesTest, AConsoleNobodySeesStillKnowsItsScreen) {
  LinuxConsole console;
  std::string lots;
  for (int i = 0; i < 30000; ++i) lots += "\x1b[5;1H\x1b[0;1;33mfiller line " + std::to_string(i);
  console.Write(lots);                   // past what waits unread
  console.Write("\x1b[2;1H\x1b[0mA\x1b");  // ESC at the end: the arrow
  console.Write("[31mB");                // not the start of a sequence
  console.Shadow("\x1b[3;1HSHADOW");
  EXPECT_EQ(console.CellAt(2, 1) & 0xFF, 'A');
  EXPECT_EQ(console.CellAt(2, 2) & 0xFF, 27);  // the arrow's CP437 byte
  EXPECT_EQ(console.CellAt(2, 3) & 0xFF, '[');
  EXPECT_EQ(console.CellAt(2, 4) >> 8, 0x07);  // still grey: no colour change
  EXPECT_EQ(console.CellAt(3, 1) & 0xFF, 'S');
  EXPECT_EQ(console.CellAt(5, 13) & 0xFF, '2');  // "filler line 29999"
  EXPECT_EQ(console.CursorPosition(), std::make_pair(3, 7));

  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  console.Write("\x1b[4;1HLATER");
  ASSERT_TRUE(console.Attach(slave, true));
  const std::string shown = Drain(master);
  for (const char* text : {"SHADOW", "LATER", "filler line 29999"})
    EXPECT_NE(shown.find(text), std::string::npos) << text;
  console.Detach();
  close(master);
}

}  // namespace
}  // namespace platform
