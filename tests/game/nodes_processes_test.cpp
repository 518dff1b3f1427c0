// nodes_processes_test.cpp -- sessions ending at once on several nodes, as
// separate processes on the real disk and the real nodes' lock: the top
// ten's read, merge and write is one step, so two nodes whose steps would
// interleave (each reading the list before the other wrote it) are made to
// try, and neither update is lost; 32 nodes ending at once all get their
// turn and leave the ten best.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bulletin/bulletin.h"
#include "game_test_support.h"
#include "platform/linux_services.h"

namespace game_test {
namespace {

// Two nodes that tell each other when they have read the top ten, on
// pipes. Each one, whenever it lets go of the lock, first gives the other
// a moment to read the list (until it says it has, or kMeetMs pass). If
// the step let go between its read and its write, the other node's read
// would so land before this node's write: the interleaving that loses one
// of the two updates, made to happen rather than hoped for.
struct Meeting {
  int tell = -1, hear = -1;
  bool heard = false;
  static constexpr int kMeetMs = 150;
  void Read() {
    const char c = 'r';
    if (write(tell, &c, 1) != 1) _exit(4);
  }
  void LetOtherRead() {
    if (heard) return;
    pollfd p{hear, POLLIN, 0};
    char got = 0;
    heard = poll(&p, 1, kMeetMs) == 1 && read(hear, &got, 1) == 1;
  }
};

class MeetingDisk : public platform::LinuxDisk {
 public:
  explicit MeetingDisk(Meeting* m) : m_(m) {}
  int Read(const std::string& name, std::string* bytes) override {
    const int code = LinuxDisk::Read(name, bytes);
    if (name == "spfort.bul") m_->Read();
    return code;
  }

 private:
  Meeting* m_;
};

class MeetingLock : public platform::LinuxFileLock {
 public:
  explicit MeetingLock(Meeting* m) : m_(m) {}
  int Acquire(const std::string& name, int timeoutMs) override {
    const int code = LinuxFileLock::Acquire(name, timeoutMs);
    held_ = code == platform::fileerr::kOk;
    return code;
  }
  void Release() override {
    LinuxFileLock::Release();
    if (held_) m_->LetOtherRead();
    held_ = false;
  }

 private:
  Meeting* m_;
  bool held_ = false;
};

class NodesProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/spf_nodes_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    platform::FakeDisk files;
    PutGameFiles(files);
    platform::LinuxDisk disk;
    for (const auto& [name, bytes] : files.files)
      ASSERT_EQ(disk.Replace(dir_ + "/" + name, bytes), platform::fileerr::kOk);
  }
  void TearDown() override {
    const std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  // A node: a child process in the game directory that waits for the
  // start pipe to close, ends its caller's session in the top ten, and
  // exits 0.
  pid_t Node(const int start[2], const std::string& name, Currency score,
             Meeting* meeting = nullptr) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(start[1]);
    int code = 1;
    try {
      platform::FakePlatform fake;  // the clock; the disk and lock are real
      platform::LinuxDisk plainDisk;
      platform::LinuxFileLock plainLock;
      MeetingDisk meetingDisk(meeting);
      MeetingLock meetingLock(meeting);
      fake.services.disk = meeting != nullptr ? &meetingDisk : &plainDisk;
      fake.services.lock = meeting != nullptr ? static_cast<platform::FileLock*>(&meetingLock)
                                              : &plainLock;
      if (chdir(dir_.c_str()) != 0) _exit(3);
      char c;
      if (read(start[0], &c, 1) != 0) _exit(3);
      bulletin::WriteBulletins(fake.services, score, name, "spfort.ans", "spfort.asc");
      code = 0;
    } catch (...) {
      code = 2;
    }
    _exit(code);
  }

  static bool EndedWell(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string TopTen() const {
    platform::LinuxDisk disk;
    std::string bytes;
    EXPECT_EQ(disk.Read(dir_ + "/spfort.bul", &bytes), platform::fileerr::kOk);
    return bytes;
  }

  std::string dir_;
};

TEST_F(NodesProcessesTest, TwoSessionsEndingTogetherBothReachTheTopTen) {
  int start[2], aToB[2], bToA[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(aToB), 0);
  ASSERT_EQ(pipe(bToA), 0);
  signal(SIGPIPE, SIG_IGN);
  Meeting meetA{aToB[1], bToA[0]}, meetB{bToA[1], aToB[0]};
  const pid_t a = Node(start, "ANN", Dollars(700), &meetA);
  const pid_t b = Node(start, "BOB", Dollars(600), &meetB);
  close(start[0]);
  close(start[1]);  // both go
  EXPECT_TRUE(EndedWell(a));
  EXPECT_TRUE(EndedWell(b));
  const std::string list = TopTen();
  EXPECT_EQ(list.find("\"ANN"), 0u) << list;
  EXPECT_NE(list.find("\"BOB"), std::string::npos) << list;
  for (int fd : {aToB[0], aToB[1], bToA[0], bToA[1]}) close(fd);
}

TEST_F(NodesProcessesTest, ThirtyTwoSessionsEndingAtOnceLeaveTheTenBest) {
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> nodes;
  for (int n = 1; n <= 32; ++n)
    nodes.push_back(Node(start, "NODE " + std::to_string(n), Dollars(100 + n)));
  close(start[0]);
  close(start[1]);
  for (pid_t pid : nodes) EXPECT_TRUE(EndedWell(pid));
  std::string want;
  for (int n = 32; n > 22; --n)
    want += "\"NODE " + std::to_string(n) + std::string(25 - 5 - std::to_string(n).size(), ' ') +
            "\"," + std::to_string(100 + n) + "\r\n";
  EXPECT_EQ(TopTen(), want);
}

}  // namespace
}  // namespace game_test
