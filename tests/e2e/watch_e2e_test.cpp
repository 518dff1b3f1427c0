// watch_e2e_test.cpp -- `spfort WATCH`: a door runs with no terminal of its
// own (in a session of its own, its standard input and output a socket
// pair); the sysop watches it from a pseudo-terminal, plays on it, leaves
// it with Alt-D and comes back. A watcher of another user is refused and a
// killed watcher leaves the door running.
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

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

using test_paths::SpfortBin;

// The door as a BBS service starts it: no controlling terminal, standard
// input and output on one end of a socket pair, whose other end the test
// keeps (and drains).
class HeadlessDoor {
 public:
  HeadlessDoor(const std::string& dir, const std::vector<std::string>& args) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      dup2(sv[1], 0);
      dup2(sv[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      std::string bin = SpfortBin();
      argv.push_back(bin.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    close(sv[1]);
    caller_ = sv[0];
    pid_ = pid;
  }
  ~HeadlessDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) close(caller_);
  }
  // Reads what the door sent the caller, for up to timeoutMs.
  void Drain(int timeoutMs) {
    if (ended_) {
      poll(nullptr, 0, timeoutMs);
      return;
    }
    pollfd p{caller_, POLLIN, 0};
    while (poll(&p, 1, timeoutMs) > 0) {
      char buf[4096];
      ssize_t n = read(caller_, buf, sizeof buf);
      if (n <= 0) {
        ended_ = true;
        break;
      }
      sent_.append(buf, static_cast<size_t>(n));
      timeoutMs = 0;
    }
  }
  bool Running() {
    if (exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return !exited_;
  }
  int WaitForExit(int timeoutMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running() && std::chrono::steady_clock::now() < deadline) Drain(20);
    return exited_ ? exitCode_ : -1;
  }
  const std::string& Sent() const { return sent_; }

 private:
  pid_t pid_ = -1;
  int caller_ = -1;
  bool exited_ = false;
  bool ended_ = false;  // the door closed its end of the connection
  int exitCode_ = -1;
  std::string sent_;
};

class WatchE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.CopyFrom(test_paths::DataDir());
    // Other users may enter the game directory; the socket is theirs to
    // refuse.
    chmod(dir.path().c_str(), 0755);
  }
  bool SocketAppears(HeadlessDoor& door, int node) {
    std::string name = dir.Path("spfort-node" + std::to_string(node) + ".sock");
    for (int i = 0; i < 250; ++i) {
      struct stat st;
      if (lstat(name.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
      door.Drain(20);
    }
    return false;
  }
  e2e::TempDir dir;
};

TEST_F(WatchE2E, TheSysopWatchesPlaysLeavesWithAltDAndComesBack) {
  HeadlessDoor door(dir.path(), {"LOCAL"});
  ASSERT_TRUE(SocketAppears(door, 1));
  {
    // With one door running, WATCH alone lists it and attaches.
    e2e::PtySession watcher(SpfortBin(), {"WATCH"}, dir.path());
    ASSERT_TRUE(watcher.WaitForText("Logon Name (Real Name):", 5000)) << watcher.ScreenText();
    watcher.Send("watched player\r");
    ASSERT_TRUE(watcher.WaitForText("more time(s) today!", 5000)) << watcher.ScreenText();
    EXPECT_EQ(watcher.Row(24).substr(0, 18), "1 (LOCAL) WATCHED ");
    EXPECT_NE(watcher.Row(25).find("HOME=Help"), std::string::npos);
    watcher.Send("\x1b" "d");  // Alt-D
    EXPECT_EQ(watcher.WaitForExit(5000), 0);
    EXPECT_NE(watcher.Output().find("No longer watching node 1: the sysop pressed Alt-D."),
              std::string::npos) << watcher.Output();
    EXPECT_NE(watcher.Output().rfind("\x1b[?1049l"), std::string::npos);
  }
  EXPECT_TRUE(door.Running());
  {
    // Back again: the screen as it was, drawn from the door's copy.
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "1"}, dir.path());
    ASSERT_TRUE(watcher.WaitForText("more time(s) today!", 5000)) << watcher.ScreenText();
    EXPECT_EQ(watcher.Row(24).substr(0, 18), "1 (LOCAL) WATCHED ");
    watcher.Send("\r");
    ASSERT_TRUE(watcher.WaitForText("$500", 5000)) << watcher.ScreenText();
    watcher.Send("q");
    ASSERT_TRUE(watcher.WaitForText("Would you like to play another round??", 5000));
    watcher.Send("n");
    ASSERT_TRUE(watcher.WaitForText("TOP TEN", 5000));
    watcher.Send("n");
    // The session's end gives the terminal back too.
    EXPECT_EQ(watcher.WaitForExit(5000), 0);
    EXPECT_NE(watcher.Output().find("No longer watching node 1: the session has ended."),
              std::string::npos) << watcher.Output();
  }
  EXPECT_EQ(door.WaitForExit(5000), 0);
  EXPECT_FALSE(dir.Has("spfort-node1.sock"));
}

TEST_F(WatchE2E, OtherUsersAreRefusedAndAKilledWatcherLeavesTheDoorRunning) {
  HeadlessDoor door(dir.path(), {"LOCAL"});
  ASSERT_TRUE(SocketAppears(door, 1));
  if (geteuid() == 0) {
    e2e::PtySession stranger("/usr/bin/setpriv",
                             {"--reuid=65534", "--regid=65534", "--clear-groups",
                              SpfortBin(), "WATCH", "1"},
                             dir.path());
    EXPECT_EQ(stranger.WaitForExit(5000), 1);
    EXPECT_NE(stranger.Output().find(
                  "Node 1 runs as another user: only that user or root may watch it."),
              std::string::npos) << stranger.Output();
  }
  {
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "1"}, dir.path());
    ASSERT_TRUE(watcher.WaitForText("Logon Name (Real Name):", 5000)) << watcher.ScreenText();
    // A second watcher is told the node is taken.
    e2e::PtySession second(SpfortBin(), {"WATCH", "1"}, dir.path());
    EXPECT_EQ(second.WaitForExit(5000), 1);
    EXPECT_NE(second.Output().find("Node 1 is already being watched."), std::string::npos);
    watcher.Signal(SIGKILL);
    EXPECT_EQ(watcher.WaitForExit(5000), 128 + SIGKILL);
  }
  door.Drain(500);
  EXPECT_TRUE(door.Running());
  {
    // A watcher whose terminal hangs up goes; the door noticed.
    e2e::PtySession watcher(SpfortBin(), {"WATCH", "1"}, dir.path());
    ASSERT_TRUE(watcher.WaitForText("Logon Name (Real Name):", 5000)) << watcher.ScreenText();
    watcher.Signal(SIGHUP);
    EXPECT_EQ(watcher.WaitForExit(5000), 128 + SIGHUP);
  }
  door.Drain(500);
  EXPECT_TRUE(door.Running());
  // It can be watched again.
  e2e::PtySession watcher(SpfortBin(), {"WATCH", "1"}, dir.path());
  ASSERT_TRUE(watcher.WaitForText("Logon Name (Real Name):", 5000)) << watcher.ScreenText();
  watcher.Signal(SIGTERM);  // the watcher stopped: it asks for its terminal back
  EXPECT_EQ(watcher.WaitForExit(5000), 128 + SIGTERM);
  EXPECT_NE(watcher.Output().find("No longer watching node 1: the watcher has gone."),
            std::string::npos) << watcher.Output();
  EXPECT_TRUE(door.Running());
}

}  // namespace
