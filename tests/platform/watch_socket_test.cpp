// watch_socket_test.cpp -- a console without a terminal, watched over its
// socket: the socket file, the answers to watchers of every kind, and a
// terminal (a pseudo-terminal here) lent, drawn on, typed at and given
// back on each of the ways a watch ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/key_decoder.h"
#include "platform/linux_services.h"
#include "platform/watch_socket.h"

namespace platform {
namespace {

class WatchSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/spf_watch_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    console_ = std::make_unique<LinuxConsole>();
  }
  void TearDown() override {
    console_.reset();
    for (int fd : {master_, slave_})
      if (fd >= 0) close(fd);
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // The console offers itself as node 3 and the socket is there.
  void Offer() {
    console_->OfferToWatchers(3, "JOHN DOE", 5);
    struct stat st;
    ASSERT_EQ(lstat("spfort-node3.sock", &st), 0);
  }

  void OpenPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
  }

  static int ConnectTo(const std::string& name) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, name.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // A packet from the watcher's side, with a descriptor when passFd >= 0.
  static void SendFrom(int conn, const std::string& text, int passFd) {
    iovec iov{const_cast<char*>(text.data()), text.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
      msg.msg_control = control;
      msg.msg_controllen = sizeof control;
      cmsghdr* c = CMSG_FIRSTHDR(&msg);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    }
    ASSERT_GT(sendmsg(conn, &msg, MSG_NOSIGNAL), 0);
  }

  // Serves the socket until `done` or a few seconds pass.
  bool Serve(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      console_->ServiceWatch();
      if (done()) return true;
      poll(nullptr, 0, 10);
    }
    return false;
  }

  // The next packet the door sent this watcher ("" at the end or when none
  // comes), serving the socket meanwhile.
  std::string Reply(int conn) {
    std::string text;
    Serve([&] {
      pollfd p{conn, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return false;
      char buf[512];
      ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n > 0) text.assign(buf, static_cast<size_t>(n));
      return true;
    });
    return text;
  }

  // Watches with the pty's terminal side; the connection.
  int Attach() {
    int conn = ConnectTo("spfort-node3.sock");
    EXPECT_GE(conn, 0);
    SendFrom(conn, "W xterm", slave_);
    EXPECT_EQ(Reply(conn), "A 3");
    EXPECT_TRUE(console_->Lent());
    return conn;
  }

  // What the terminal shows from now on, until `text` has come.
  bool Shows(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) seen_.append(buf, static_cast<size_t>(n));
      }
      if (seen_.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::optional<Key> KeyFromTerminal(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    std::optional<Key> key;
    for (int i = 0; i < 300 && !key && console_->Lent(); ++i) {
      key = console_->ReadKey();
      if (!key) poll(nullptr, 0, 10);
    }
    return key;
  }

  bool TerminalInNormalMode() const {
    termios t;
    return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO) &&
           (fcntl(slave_, F_GETFL) & O_NONBLOCK) == 0;
  }

  std::string dir_, cwd_;
  std::unique_ptr<LinuxConsole> console_;
  int master_ = -1, slave_ = -1;
  std::string seen_;
};

TEST_F(WatchSocketTest, TheSocketIsPrivateAndGoesWithTheConsole) {
  Offer();
  struct stat st;
  ASSERT_EQ(lstat("spfort-node3.sock", &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  console_.reset();
  EXPECT_NE(lstat("spfort-node3.sock", &st), 0);
}

TEST_F(WatchSocketTest, ASocketDeletedByHandIsMadeAgain) {
  Offer();
  ASSERT_EQ(unlink("spfort-node3.sock"), 0);
  console_->OfferToWatchers(3, "JOHN DOE", 6);
  int conn = ConnectTo("spfort-node3.sock");
  ASSERT_GE(conn, 0);
  SendFrom(conn, "Q", -1);
  EXPECT_EQ(Reply(conn), "I 3 6 0 JOHN DOE");
  close(conn);
}

TEST_F(WatchSocketTest, AConsoleWithATerminalOffersNothing) {
  OpenPty();
  ASSERT_TRUE(console_->Attach(slave_, false));
  ASSERT_TRUE(console_->Present());
  console_->OfferToWatchers(3, "JOHN DOE", 5);
  struct stat st;
  EXPECT_NE(lstat("spfort-node3.sock", &st), 0);
}

TEST_F(WatchSocketTest, AStaleSocketIsReplacedAndNothingElseIsTouched) {
  // A socket a killed door left behind refuses connections: replaced.
  {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, "spfort-node3.sock");
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  Offer();
  int conn = ConnectTo("spfort-node3.sock");
  ASSERT_GE(conn, 0);
  SendFrom(conn, "Q", -1);
  EXPECT_EQ(Reply(conn), "I 3 5 0 JOHN DOE");
  close(conn);

  // A second door on the same node leaves the live socket alone.
  LinuxConsole second;
  second.OfferToWatchers(3, "SOMEONE ELSE", 1);
  conn = ConnectTo("spfort-node3.sock");
  ASSERT_GE(conn, 0);
  SendFrom(conn, "Q", -1);
  EXPECT_EQ(Reply(conn), "I 3 5 0 JOHN DOE");
  close(conn);

  // A symbolic link is never followed, nor a file replaced.
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), "spfort-node4.sock"), 0);
  ASSERT_EQ(close(open("spfort-node5.sock", O_CREAT | O_WRONLY, 0644)), 0);
  for (int node : {4, 5}) {
    LinuxConsole other;
    other.OfferToWatchers(node, "X", 0);
    struct stat st;
    ASSERT_EQ(lstat(WatchSocketName(node).c_str(), &st), 0);
    EXPECT_FALSE(S_ISSOCK(st.st_mode)) << node;
  }
  struct stat st;
  EXPECT_NE(lstat("target", &st), 0);
}

TEST_F(WatchSocketTest, AWatcherSeesTheScreenTypesAndLeavesWithAltD) {
  console_->Write("\x1b[2;1H" "before the watch \xdb");  // CP437 full block
  Offer();
  OpenPty();
  int conn = Attach();
  EXPECT_TRUE(console_->Present());
  // The screen so far, drawn again from the model, as UTF-8.
  EXPECT_TRUE(Shows("before the watch \u2588")) << seen_;
  console_->Write("during");
  console_->Flush();  // as before every wait
  EXPECT_TRUE(Shows("during"));
  std::optional<Key> key = KeyFromTerminal("x");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->first, 'x');
  key = KeyFromTerminal("\x1b[A");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->second, scan::kUp);

  EXPECT_FALSE(TerminalInNormalMode());
  EXPECT_FALSE(KeyFromTerminal("\x1b" "d"));  // Alt-D: not a key of the door's
  EXPECT_FALSE(console_->Lent());
  EXPECT_FALSE(console_->Present());
  EXPECT_EQ(Reply(conn), "D the sysop pressed Alt-D");
  EXPECT_TRUE(Shows("\x1b[?1049l"));  // the normal screen back
  EXPECT_TRUE(TerminalInNormalMode());
  // The console goes on headless, and the model with it.
  console_->Write(" after");
  EXPECT_EQ(console_->CellAt(2, 1) & 0xFF, 'b');
  close(conn);
}

TEST_F(WatchSocketTest, AWatchEndsWhenTheWatcherOrItsTerminalGoes) {
  Offer();
  OpenPty();
  // The watcher killed: its connection closes.
  int conn = Attach();
  close(conn);
  EXPECT_TRUE(Serve([&] { return !console_->Lent(); }));
  EXPECT_TRUE(TerminalInNormalMode());

  // Its terminal hung up: reading it fails.
  conn = Attach();
  close(master_);
  master_ = -1;
  for (int i = 0; i < 300 && console_->Lent(); ++i) {
    console_->ReadKey();
    poll(nullptr, 0, 10);
  }
  EXPECT_FALSE(console_->Lent());
  EXPECT_EQ(Reply(conn), "D the terminal hung up");
  close(conn);
}

TEST_F(WatchSocketTest, TheDoorEndingGivesTheTerminalBack) {
  Offer();
  OpenPty();
  int conn = Attach();
  console_.reset();
  char buf[128];
  ssize_t n = recv(conn, buf, sizeof buf, 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "D the session has ended");
  EXPECT_TRUE(TerminalInNormalMode());
  struct stat st;
  EXPECT_NE(lstat("spfort-node3.sock", &st), 0);
  close(conn);
}

TEST_F(WatchSocketTest, OneWatcherAtATimeAndOnlyWithATerminal) {
  Offer();
  OpenPty();
  int conn = Attach();
  int second = ConnectTo("spfort-node3.sock");
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  SendFrom(second, "W xterm", other[0]);
  EXPECT_EQ(Reply(second), "E Node 3 is already being watched.");
  close(second);
  // The list still answers, and says the node is watched.
  second = ConnectTo("spfort-node3.sock");
  SendFrom(second, "Q", -1);
  EXPECT_EQ(Reply(second), "I 3 5 1 JOHN DOE");
  close(second);
  close(conn);
  ASSERT_TRUE(Serve([&] { return !console_->Lent(); }));

  second = ConnectTo("spfort-node3.sock");
  SendFrom(second, "W xterm", other[0]);  // a pipe is no terminal
  EXPECT_EQ(Reply(second), "E Node 3 can only be watched from a terminal.");
  close(second);
  close(other[0]);
  close(other[1]);
  EXPECT_FALSE(console_->Lent());
}

TEST_F(WatchSocketTest, TheShellRunsOnTheWatchersSide) {
  Offer();
  OpenPty();
  int conn = Attach();
  console_->Write("\x1b[5;1Hscreen text");
  // The watcher's side: told to run the shell, it answers with its status.
  pid_t helper = fork();
  if (helper == 0) {
    char buf[64];
    ssize_t n = recv(conn, buf, sizeof buf, 0);
    if (n == 1 && buf[0] == 'S') send(conn, "s 7", 3, MSG_NOSIGNAL);
    _exit(0);
  }
  EXPECT_EQ(console_->RunWatcherShell(), 7);
  EXPECT_TRUE(console_->Lent());
  EXPECT_TRUE(Shows("screen text"));  // drawn again after the shell
  int status = 0;
  waitpid(helper, &status, 0);
  close(conn);
}

TEST_F(WatchSocketTest, AWatcherOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Offer();
  // Even where the socket file lets anyone connect, the door asks who it is.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod("spfort-node3.sock", 0666), 0);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int conn = ConnectTo("spfort-node3.sock");
    if (conn < 0) _exit(3);
    send(conn, "Q", 1, MSG_NOSIGNAL);
    char buf[256];
    ssize_t n = recv(conn, buf, sizeof buf, 0);
    if (n > 0 && write(answer[1], buf, static_cast<size_t>(n)) != n) _exit(4);
    _exit(0);
  }
  close(answer[1]);
  std::string got;
  Serve([&] {
    pollfd p{answer[0], POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char buf[256];
    ssize_t n = read(answer[0], buf, sizeof buf);
    if (n > 0) got.assign(buf, static_cast<size_t>(n));
    return true;
  });
  int status = 0;
  waitpid(child, &status, 0);
  close(answer[0]);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(got, "E Node 3 runs as another user: only that user or root may watch it.");
}

}  // namespace
}  // namespace platform
