// linux_disk_test.cpp -- the game's files in a real directory: names
// without regard to case, whole-file replacement, record access and the
// error codes of failures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux_services.h"

namespace platform {
namespace {

class LinuxDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/spf_disk_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || e->d_name[1] > '.') names.push_back(e->d_name);
    closedir(d);
    return names;
  }

  std::string dir_;
  LinuxDisk disk_;
};

TEST_F(LinuxDiskTest, FindMatchesTheLastComponentWithoutCase) {
  Make("SFHigh.DAT", "x");
  EXPECT_EQ(disk_.Find(Path("sfhigh.dat")), Path("SFHigh.DAT"));
  EXPECT_EQ(disk_.Find(Path("SFHigh.DAT")), Path("SFHigh.DAT"));
  EXPECT_EQ(disk_.Find(Path("sfhigh.da")), std::nullopt);
  std::string bytes;
  EXPECT_EQ(disk_.Read(Path("SFHIGH.DAT"), &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "x");
  Make("sfhigh.dat", "exact");  // the exact name wins
  EXPECT_EQ(disk_.Find(Path("sfhigh.dat")), Path("sfhigh.dat"));
}

TEST_F(LinuxDiskTest, FindMatchesEveryComponentWithoutCase) {
  // A BBS's node folder and drop file in its own letter case.
  ASSERT_EQ(mkdir(Path("Node1").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("Node1/temp").c_str(), 0755), 0);
  Make("Node1/temp/Door.Sys", "COM1:\r\n");
  const std::string real = Path("Node1/temp/Door.Sys");
  EXPECT_EQ(disk_.Find(Path("NODE1/TEMP/DOOR.SYS")), real);
  EXPECT_EQ(disk_.Find(Path("node1/Temp/door.sys")), real);
  EXPECT_EQ(disk_.Find(Path("node1//temp/./door.sys")), Path("Node1/temp/./Door.Sys"));
  EXPECT_EQ(disk_.Find(Path("NODE2/TEMP/DOOR.SYS")), std::nullopt);
  EXPECT_EQ(disk_.Find(Path("NODE1/TEMP/DOOR.SYS/X")), std::nullopt);
  EXPECT_EQ(disk_.Find(Path("NODE1/TEMP")), Path("Node1/temp"));
  std::string bytes;
  EXPECT_EQ(disk_.Read(Path("NODE1/TEMP/DOOR.SYS"), &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "COM1:\r\n");
  // A write-back replaces the file that is there, not a new one beside it.
  EXPECT_EQ(disk_.Replace(Path("NODE1/TEMP/DOOR.SYS"), "COM2:\r\n"), fileerr::kOk);
  EXPECT_EQ(Contents("Node1/temp/Door.Sys"), "COM2:\r\n");
  EXPECT_EQ(disk_.WriteAt(Path("node1/TEMP/door.sys"), 3, "3"), fileerr::kOk);
  EXPECT_EQ(Contents("Node1/temp/Door.Sys"), "COM3:\r\n");
  // The path as written wins when it exists.
  ASSERT_EQ(mkdir(Path("NODE1").c_str(), 0755), 0);
  Make("NODE1/DOOR.SYS", "x");
  EXPECT_EQ(disk_.Find(Path("NODE1/DOOR.SYS")), Path("NODE1/DOOR.SYS"));
}

TEST_F(LinuxDiskTest, ReplaceRenamesOverTheFoundNameAndLeavesNoTemporary) {
  Make("Players.Dat", "old contents");
  chmod(Path("Players.Dat").c_str(), 0644);
  EXPECT_EQ(disk_.Replace(Path("players.dat"), "new"), fileerr::kOk);
  EXPECT_EQ(Contents("Players.Dat"), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Players.Dat"});
  struct stat st;
  ASSERT_EQ(stat(Path("Players.Dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  EXPECT_EQ(disk_.Replace(Path("jackpot.dat"), "1000"), fileerr::kOk);
  EXPECT_EQ(Contents("jackpot.dat"), "1000");
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(LinuxDiskTest, ReplaceThatFailsKeepsTheOldFile) {
  ASSERT_EQ(mkdir(Path("spfort.bul").c_str(), 0755), 0);
  EXPECT_EQ(disk_.Replace(Path("spfort.bul"), "x"), fileerr::kAccess);
  EXPECT_EQ(disk_.Replace(Path("nodir/x.dat"), "x"), fileerr::kNotFound);
  EXPECT_EQ(Entries(), std::vector<std::string>{"spfort.bul"});
}

TEST_F(LinuxDiskTest, AppendAndRecordAccess) {
  EXPECT_EQ(disk_.Append(Path("spfort.log"), "one\r\n"), fileerr::kOk);
  EXPECT_EQ(disk_.Append(Path("SPFORT.LOG"), "two\r\n"), fileerr::kOk);
  EXPECT_EQ(Contents("spfort.log"), "one\r\ntwo\r\n");

  EXPECT_EQ(disk_.WriteAt(Path("rec.dat"), 4, "ab"), fileerr::kOk);
  EXPECT_EQ(Contents("rec.dat"), std::string("\0\0\0\0ab", 6));
  EXPECT_EQ(disk_.WriteAt(Path("REC.DAT"), 0, "xy"), fileerr::kOk);
  int64_t size = 0;
  EXPECT_EQ(disk_.Size(Path("rec.dat"), &size), fileerr::kOk);
  EXPECT_EQ(size, 6);
  std::string bytes;
  EXPECT_EQ(disk_.ReadAt(Path("rec.dat"), 4, 10, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "ab");  // fewer bytes at the end
  EXPECT_EQ(disk_.ReadAt(Path("rec.dat"), 0, 2, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "xy");
  EXPECT_EQ(disk_.ReadAt(Path("rec.dat"), 100, 2, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "");
}

TEST_F(LinuxDiskTest, RemoveAndErrorCodes) {
  Make("maint.dat", "1");
  EXPECT_EQ(disk_.Remove(Path("MAINT.DAT")), fileerr::kOk);
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  EXPECT_EQ(disk_.Remove(Path("maint.dat")), fileerr::kOk);  // already gone

  std::string bytes;
  int64_t size;
  EXPECT_EQ(disk_.Read(Path("missing.dat"), &bytes), fileerr::kNotFound);
  EXPECT_EQ(disk_.Size(Path("missing.dat"), &size), fileerr::kNotFound);
  EXPECT_EQ(disk_.ReadAt(Path("missing.dat"), 0, 1, &bytes), fileerr::kNotFound);
  Make("plain", "x");
  EXPECT_EQ(disk_.Read(Path("plain/inner.dat"), &bytes), fileerr::kPathNotFound);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  EXPECT_EQ(disk_.Read(Path("sub"), &bytes), fileerr::kAccess);
  EXPECT_EQ(disk_.Remove(Path("sub")), fileerr::kAccess);
  EXPECT_EQ(disk_.Read(Path(std::string(300, 'n')), &bytes), fileerr::kBadName);
}

TEST_F(LinuxDiskTest, ADirectoryWithoutPermissionIsDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ASSERT_EQ(mkdir(Path("locked").c_str(), 0500), 0);
  EXPECT_EQ(disk_.Replace(Path("locked/x.dat"), "x"), fileerr::kDenied);
  EXPECT_EQ(disk_.Append(Path("locked/x.dat"), "x"), fileerr::kDenied);
  chmod(Path("locked").c_str(), 0700);
}

TEST(LinuxDiskErrors, ErrnoBecomesTheTrapsCodes) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EACCES, 70},
      {EPERM, 70},  {EROFS, 70},  {ENOTDIR, 76}, {EIO, 57},
      {ENAMETOOLONG, 64}, {EINVAL, 64}, {EISDIR, 75}, {EBUSY, 75},
  };
  for (auto [err, code] : cases)
    EXPECT_EQ(LinuxDisk::ErrorCode(err), code) << "errno " << err;
}

}  // namespace
}  // namespace platform
