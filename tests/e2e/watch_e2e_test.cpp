// watch_e2e_test.cpp -- `spfort WATCH`: a door started as a BBS service
// starts it (a session of its own, no terminal anywhere, the caller on a
// socket pair as standard input and output) is watched from a
// pseudo-terminal: the sysop sees the caller's screen and the status rows,
// gives time, leaves with Alt-D while the caller plays on, and the drop file
// written back shows it. A watcher of another user is refused, and killed,
// hung-up or stopped watchers leave the door running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/headless_door.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

using test_paths::SpfortBin;

constexpr int kWait = 10000;  // generous: a loaded machine

using e2e::HeadlessDoor;
using e2e::Lines;

class WatchE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    game.CopyFrom(test_paths::DataDir());
    game.Write("spfort.cfg", bbs.Path("DOOR32.SYS") + "\r\nTest BBS\r\nThe\r\nSysop\r\n");
    // DOOR32.SYS: the caller on standard input and output, 60 minutes
    // left, ANSI, node 2.
    bbs.Write("DOOR32.SYS",
              "0\n-1\n38400\nTest BBS 1.0\n7\nJohn Doe\nJohnny\n100\n60\n1\n2\n");
    // Other users may enter the game directory: the socket refuses them.
    chmod(game.path().c_str(), 0755);
    const e2e::LineEnds line = e2e::SocketPairLine();
    ASSERT_GE(line.door, 0);
    door = std::make_unique<HeadlessDoor>(game.path(), std::vector<std::string>{"SPFORT.CFG", "/FD"},
                                          env, line.door);
    close(line.door);
    caller = std::make_unique<e2e::CallerLine>(line.caller);
    ASSERT_TRUE(caller->WaitForText("more time(s) today!", kWait)) << caller->ScreenText();
    ASSERT_TRUE(game.Has("spfort-node2.sock"));
  }
  e2e::PtySession Watcher(const std::vector<std::string>& args) {
    return e2e::PtySession(SpfortBin(), args, game.path());
  }

  const std::vector<std::string> env = {"SPFORT_CLOCK=01-08-2024 10:00:00"};
  e2e::TempDir game, bbs;
  std::unique_ptr<HeadlessDoor> door;
  std::unique_ptr<e2e::CallerLine> caller;
};

TEST_F(WatchE2E, TheSysopWatchesGivesTimeAndLeavesWhileTheCallerPlaysOn) {
  caller->Send("\r");
  ASSERT_TRUE(caller->WaitForText("$500", kWait)) << caller->ScreenText();
  {
    // With one door running, WATCH alone lists it and attaches.
    e2e::PtySession watcher(SpfortBin(), {"WATCH"}, game.path());
    // The caller's screen as it is, and the status rows.
    ASSERT_TRUE(watcher.WaitForText("Wallet: $500", kWait)) << watcher.ScreenText();
    ASSERT_TRUE(watcher.WaitForText("HOME=Help", kWait)) << watcher.ScreenText();
    EXPECT_NE(watcher.Output().find("Node  Minutes  Caller\r\n   2        0  JOHN DOE\r\n"),
              std::string::npos) << watcher.Output();
    EXPECT_EQ(watcher.Row(24).substr(0, 19), "2 (38400) JOHN DOE ") << watcher.Row(24);
    EXPECT_NE(watcher.Row(25).find("HOME=Help   60"), std::string::npos) << watcher.Row(25);
    // The caller plays; the sysop sees it.
    caller->Send("1");
    ASSERT_TRUE(caller->WaitForText("Plays: 74", kWait)) << caller->ScreenText();
    EXPECT_TRUE(watcher.WaitForText("Plays: 74", kWait)) << watcher.ScreenText();
    // Three presses of the up arrow: fifteen minutes more, at once on the
    // status rows.
    watcher.Send("\x1b[A\x1b[A\x1b[A");
    EXPECT_TRUE(watcher.WaitForText("HOME=Help   75", kWait)) << watcher.Row(25);
    // The caller's keys are never the sysop's: his Alt-D does nothing.
    caller->Send("\x1b" "d");
    watcher.Pump(300);
    EXPECT_TRUE(door->Running());
    watcher.Send("\x1b" "d");  // Alt-D
    EXPECT_EQ(watcher.WaitForExit(kWait), 0);
    EXPECT_NE(watcher.Output().find("No longer watching node 2: the sysop pressed Alt-D."),
              std::string::npos) << watcher.Output();
    EXPECT_NE(watcher.Output().rfind("\x1b[?1049l"), std::string::npos);
  }
  // The caller plays on, and leaves.
  caller->Send("1");
  ASSERT_TRUE(caller->WaitForText("Plays: 73", kWait)) << caller->ScreenText();
  caller->Send("q");
  ASSERT_TRUE(caller->WaitForText("play another round??", kWait)) << caller->ScreenText();
  caller->Send("n");
  ASSERT_TRUE(caller->WaitForText("TOP TEN", kWait)) << caller->ScreenText();
  caller->Send("n");
  EXPECT_EQ(door->WaitForExit(*caller, kWait), 0);
  EXPECT_FALSE(game.Has("spfort-node2.sock"));
  EXPECT_EQ(caller->Output().find("HOME=Help"), std::string::npos);  // never the caller's
  EXPECT_EQ(Lines(bbs.Read("DOOR32.SYS"))[8], "75");  // minutes left
}

TEST_F(WatchE2E, F5sShellAndF10sChatOnTheWatchersTerminal) {
  e2e::PtySession watcher(SpfortBin(), {"WATCH", "2"}, game.path(), {"SHELL=/bin/sh"});
  ASSERT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
  watcher.Send("\x1b[15~");  // F5
  ASSERT_TRUE(caller->WaitForText("Sysop has exited to DOS ...", kWait)) << caller->ScreenText();
  watcher.Pump(300);
  watcher.Send("echo shell-$((6*7))\r");
  ASSERT_TRUE(watcher.WaitForText("shell-42", kWait)) << watcher.ScreenText();
  watcher.Send("exit\r");
  ASSERT_TRUE(watcher.WaitForText("I'm back. Thanks for waiting!", kWait)) << watcher.ScreenText();
  ASSERT_TRUE(caller->WaitForText("I'm back. Thanks for waiting!", kWait)) << caller->ScreenText();
  watcher.Send("\r");
  // Both screens as they were before the shell.
  EXPECT_TRUE(caller->WaitForText("more time(s) today!", kWait)) << caller->ScreenText();
  EXPECT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
  EXPECT_EQ(watcher.ScreenText().find("shell-42"), std::string::npos);

  // A chat, and the sysop leaves in the middle of it: the chat ends, and
  // the caller goes on.
  watcher.Send("\x1b[21~");  // F10
  ASSERT_TRUE(caller->WaitForText("Sysop CHAT active at", kWait)) << caller->ScreenText();
  watcher.Send("hello");
  ASSERT_TRUE(caller->WaitForText("hello", kWait)) << caller->ScreenText();
  watcher.Send("\x1b" "d");
  EXPECT_EQ(watcher.WaitForExit(kWait), 0);
  ASSERT_TRUE(caller->WaitForText("Sysop CHAT ended at", kWait)) << caller->ScreenText();
  caller->Send("\r");
  ASSERT_TRUE(caller->WaitForText("more time(s) today!", kWait)) << caller->ScreenText();
  caller->Send("\r");
  ASSERT_TRUE(caller->WaitForText("$500", kWait)) << caller->ScreenText();
}

TEST_F(WatchE2E, TheSessionsEndGivesTheTerminalBack) {
  e2e::PtySession watcher(SpfortBin(), {"WATCH", "2"}, game.path());
  ASSERT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
  caller->HangUp();
  EXPECT_EQ(watcher.WaitForExit(kWait), 0);
  EXPECT_NE(watcher.Output().find("No longer watching node 2: the session has ended."),
            std::string::npos) << watcher.Output();
  EXPECT_NE(watcher.Output().find("Carrier lost"), std::string::npos);
  EXPECT_EQ(door->WaitForExit(*caller, kWait), 0);
  EXPECT_FALSE(game.Has("spfort-node2.sock"));
}

TEST_F(WatchE2E, OtherUsersAreRefusedAndNoWatcherStopsTheSession) {
  if (geteuid() == 0) {
    e2e::PtySession stranger("/usr/bin/setpriv",
                             {"--reuid=65534", "--regid=65534", "--clear-groups",
                              SpfortBin(), "WATCH", "2"},
                             game.path());
    EXPECT_EQ(stranger.WaitForExit(kWait), 1);
    EXPECT_NE(stranger.Output().find(
                  "Node 2 runs as another user: only that user or root may watch it."),
              std::string::npos) << stranger.Output();
    // Nor does the list show him who is on.
    e2e::PtySession list("/usr/bin/setpriv",
                         {"--reuid=65534", "--regid=65534", "--clear-groups",
                          SpfortBin(), "WATCH"},
                         game.path());
    EXPECT_EQ(list.WaitForExit(kWait), 1);
    EXPECT_NE(list.Output().find("Node 2 runs as another user"), std::string::npos)
        << list.Output();
    EXPECT_EQ(list.Output().find("JOHN DOE"), std::string::npos);
  }
  {
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "2"}, game.path());
    ASSERT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
    // A second watcher is told the node is taken.
    e2e::PtySession second(SpfortBin(), {"WATCH", "2"}, game.path());
    EXPECT_EQ(second.WaitForExit(kWait), 1);
    EXPECT_NE(second.Output().find("Node 2 is already being watched."), std::string::npos)
        << second.Output();
    watcher.Signal(SIGKILL);
    EXPECT_EQ(watcher.WaitForExit(kWait), 128 + SIGKILL);
  }
  {
    // The door noticed the killed one; a watcher whose terminal hangs up
    // goes the same way.
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "2"}, game.path());
    ASSERT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
    watcher.Signal(SIGHUP);
    EXPECT_EQ(watcher.WaitForExit(kWait), 128 + SIGHUP);
  }
  {
    // A stopped watcher asks for its terminal back first.
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "2"}, game.path());
    ASSERT_TRUE(watcher.WaitForText("more time(s) today!", kWait)) << watcher.ScreenText();
    watcher.Signal(SIGTERM);
    EXPECT_EQ(watcher.WaitForExit(kWait), 128 + SIGTERM);
    EXPECT_NE(watcher.Output().find("No longer watching node 2: the watcher has gone."),
              std::string::npos) << watcher.Output();
  }
  // The caller never noticed.
  EXPECT_TRUE(door->Running());
  caller->Send("\r");
  ASSERT_TRUE(caller->WaitForText("$500", kWait)) << caller->ScreenText();
  caller->Send("1");
  ASSERT_TRUE(caller->WaitForText("Plays: 74", kWait)) << caller->ScreenText();
}

}  // namespace
