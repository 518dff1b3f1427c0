// linux_lock_test.cpp -- the nodes' lock between two processes: a second
// node waits while the first holds it, gives up after its time limit, and
// gets it once the first lets go or dies, even while it waits; another
// descriptor of the lock file closed by the holder does not let it go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux_services.h"

namespace platform {
namespace {

class LinuxLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/spf_lock_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    path_ = std::string(templ) + "/spfort.lck";
    dir_ = templ;
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Another node: a child that takes the lock, says so on a pipe, and then
  // holds it until it reads a byte (let go) or is killed.
  void OtherNodeTakesIt() {
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      LinuxFileLock lock;
      char c = lock.Acquire(path_, 1000) == fileerr::kOk ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(2);
      if (read(go[0], &c, 1) != 1) _exit(3);
      lock.Release();
      if (write(ready[1], &c, 1) != 1) _exit(2);
      pause();
      _exit(0);
    }
    ready_ = ready[0];
    go_ = go[1];
    char c = 0;
    ASSERT_EQ(read(ready_, &c, 1), 1);
    ASSERT_EQ(c, 'y');
  }
  void OtherNodeLetsGo() {
    char c = 'x';
    ASSERT_EQ(write(go_, &c, 1), 1);
    ASSERT_EQ(read(ready_, &c, 1), 1);
  }

  std::string dir_, path_;
  pid_t child_ = -1;
  int ready_ = -1, go_ = -1;
};

TEST_F(LinuxLockTest, ASecondNodeGivesUpWhileTheFirstHoldsIt) {
  OtherNodeTakesIt();
  LinuxFileLock lock;
  // Said as what it is: a time-out, not a refusal.
  EXPECT_EQ(lock.Acquire(path_, 300), fileerr::kTimedOut);
  OtherNodeLetsGo();
  EXPECT_EQ(lock.Acquire(path_, 5000), fileerr::kOk);
  lock.Release();
}

TEST_F(LinuxLockTest, ANodeThatDiesHoldingItLeavesItFree) {
  OtherNodeTakesIt();
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
  child_ = -1;
  LinuxFileLock lock;
  EXPECT_EQ(lock.Acquire(path_, 5000), fileerr::kOk);
}

TEST_F(LinuxLockTest, AWaitingNodeGetsItWhenTheHolderLetsGo) {
  OtherNodeTakesIt();
  // The holder lets go a moment after this node starts to wait.
  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    usleep(200 * 1000);
    char c = 'x';
    _exit(write(go_, &c, 1) == 1 ? 0 : 1);
  }
  LinuxFileLock lock;
  EXPECT_EQ(lock.Acquire(path_, 20000), fileerr::kOk);
  waitpid(helper, nullptr, 0);
}

// The holder dies while this node waits: the kernel hands the lock over.
TEST_F(LinuxLockTest, ANodeWaitingWhenTheHolderDiesGetsIt) {
  OtherNodeTakesIt();
  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    usleep(100 * 1000);
    _exit(kill(child_, SIGKILL) == 0 ? 0 : 1);
  }
  LinuxFileLock lock;
  EXPECT_EQ(lock.Acquire(path_, 20000), fileerr::kOk);
  waitpid(helper, nullptr, 0);
  waitpid(child_, nullptr, 0);
  child_ = -1;
}

// Reading the lock file (as a sysop's check or a backup would) opens and
// closes another descriptor of it: the lock stays held.
TEST_F(LinuxLockTest, AnotherDescriptorOfTheFileClosedKeepsItHeld) {
  LinuxFileLock lock;
  ASSERT_EQ(lock.Acquire(path_, 1000), fileerr::kOk);
  LinuxDisk disk;
  std::string bytes;
  ASSERT_EQ(disk.Read(path_, &bytes), fileerr::kOk);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    LinuxFileLock theirs;
    _exit(theirs.Acquire(path_, 200) == fileerr::kTimedOut ? 0 : 1);
  }
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  lock.Release();
}

TEST_F(LinuxLockTest, ALockFileThatCannotBeMadeIsAFailure) {
  LinuxFileLock lock;
  EXPECT_EQ(lock.Acquire(dir_ + "/no/such/dir/spfort.lck", 100),
            fileerr::kNotFound);
}

}  // namespace
}  // namespace platform
