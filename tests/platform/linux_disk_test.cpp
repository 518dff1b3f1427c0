// linux_disk_test.cpp -- the game's files in a real directory: names
// without regard to case, whole-file replacement (through links, and in
// place in a folder without write permission), record access and the error
// codes of failures.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "platform/fakes.h"
#include "platform/linux_services.h"

namespace platform {
namespace {

// The temporary stream closes at the end of the statement, so the bytes can be read back by the
// next one. An existing file is emptied first.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file and an empty one both read as "", so compare with some content where the
// difference matters.
std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> EntriesIn(const std::string& dir) {
  // readdir gives names in no fixed order; sorting lets callers compare the whole list. A folder
  // that cannot be opened gives an empty list.
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// What went wrong in a scenario that may run in another process.
struct Failures {
  // Failures are collected as text because a gtest expectation that fails in a forked child is
  // recorded only in the child's memory and would be lost when it exits. An empty text means
  // success.
  std::string text;
  void Expect(bool ok, const std::string& what) {
    if (!ok) text += "failed: " + what + "\n";
  }
};

using Scenario = std::function<std::string(const std::string& dir, LinuxDisk& disk)>;

// What a scenario run as an ordinary user came to: `ran` false when it
// could not run at all, `text` then the reason, else what failed.
struct Outcome {
  bool ran = false;
  std::string text;
};

// The code of an outcome, as the child hands it back.
constexpr char kRan = 'R', kCouldNot = 'N';

// Runs the scenario in a fresh folder of its own.
Outcome InFreshFolder(const Scenario& scenario) {
  // mkdtemp writes the final name into this array, so it cannot be a string literal. The folder
  // belongs to whoever runs this, which is why the child changes its user before coming here.
  char templ[] = "/tmp/spf_user_XXXXXX";
  if (mkdtemp(templ) == nullptr)
    return {false, std::string("no folder of its own in /tmp: ") + std::strerror(errno)};
  LinuxDisk disk;
  Outcome outcome{true, scenario(templ, disk)};
  std::error_code ignored;
  // The error_code form does not throw on a filesystem error. A subfolder left without write
  // permission would keep its files, so a scenario must restore the permissions it took away.
  std::filesystem::remove_all(templ, ignored);
  return outcome;
}

// Folder permissions mean nothing to root, so a scenario about them runs as
// an ordinary user: the tests' own, or, when the tests run as root, the
// user nobody in a forked child.
Outcome AsOrdinaryUser(const Scenario& scenario) {
  if (geteuid() != 0) return InFreshFolder(scenario);
  const AsNobodyRun run = AsNobody([&] {
    const Outcome outcome = InFreshFolder(scenario);
    return (outcome.ran ? kRan : kCouldNot) + outcome.text;
  });
  if (!run.ran) return {false, "running as root, and " + run.text};
  if (!run.endedWell || run.text.empty())
    return {true, "the child running as nobody ended abnormally: " + run.text};
  return {run.text[0] == kRan, run.text.substr(1)};
}

// Each test gets its own empty folder and its own LinuxDisk, so no file of one test can be found
// by another.
class LinuxDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/spf_disk_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // The quotes are enough because the path is a fixed prefix and mkdtemp's letters and digits.
    // rm removes symbolic links themselves, so even the looping ones in the link test go.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The name is appended exactly as given, with its letter case and any doubled slash, so that
  // tests can ask for one spelling and expect another.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Files are made and read back without the disk under test, so a fault in its name lookup cannot
  // hide itself.
  void Make(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> EntriesOf(const std::string& name) const {
    return EntriesIn(Path(name));
  }
  // The order is whatever readdir gives, so compare the list only when it has at most one name,
  // and otherwise its size.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    // The second character tells the cases apart: it is the closing zero for "." and a dot for
    // "..", both dropped, while a hidden name such as ".tmp" is kept. A forgotten temporary with
    // such a name would be counted.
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
  // A name that is only the beginning of the real one is no match.
  EXPECT_EQ(disk_.Find(Path("sfhigh.da")), std::nullopt);
  std::string bytes;
  EXPECT_EQ(disk_.Read(Path("SFHIGH.DAT"), &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "x");
  // This makes a second file beside the first, which takes a file system that tells letter case
  // apart.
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
  // The doubled slash is reduced to one in the answer, while the "." component stays.
  EXPECT_EQ(disk_.Find(Path("node1//temp/./door.sys")), Path("Node1/temp/./Door.Sys"));
  EXPECT_EQ(disk_.Find(Path("NODE2/TEMP/DOOR.SYS")), std::nullopt);
  // Door.Sys is a file, so a path that goes on beneath it finds nothing.
  EXPECT_EQ(disk_.Find(Path("NODE1/TEMP/DOOR.SYS/X")), std::nullopt);
  EXPECT_EQ(disk_.Find(Path("NODE1/TEMP")), Path("Node1/temp"));
  std::string bytes;
  EXPECT_EQ(disk_.Read(Path("NODE1/TEMP/DOOR.SYS"), &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "COM1:\r\n");
  // A write-back replaces the file that is there, not a new one beside it.
  EXPECT_EQ(disk_.Replace(Path("NODE1/TEMP/DOOR.SYS"), "COM2:\r\n"), fileerr::kOk);
  EXPECT_EQ(Contents("Node1/temp/Door.Sys"), "COM2:\r\n");
  // Offset 3 is the digit after "COM"; only that byte changes and the length stays the same.
  EXPECT_EQ(disk_.WriteAt(Path("node1/TEMP/door.sys"), 3, "3"), fileerr::kOk);
  EXPECT_EQ(Contents("Node1/temp/Door.Sys"), "COM3:\r\n");
  // The path as written wins when it exists.
  ASSERT_EQ(mkdir(Path("NODE1").c_str(), 0755), 0);
  Make("NODE1/DOOR.SYS", "x");
  EXPECT_EQ(disk_.Find(Path("NODE1/DOOR.SYS")), Path("NODE1/DOOR.SYS"));
}

TEST_F(LinuxDiskTest, ReplaceRenamesOverTheFoundNameAndLeavesNoTemporary) {
  Make("Players.Dat", "old contents");
  // The mode is set explicitly so that the check below does not depend on the umask. Since a
  // rename puts a new file in place, the old mode survives only if it is carried over.
  chmod(Path("Players.Dat").c_str(), 0644);
  EXPECT_EQ(disk_.Replace(Path("players.dat"), "new"), fileerr::kOk);
  EXPECT_EQ(Contents("Players.Dat"), "new");
  // One entry shows two things: the stored spelling was kept, with no players.dat beside it, and
  // no temporary remains.
  EXPECT_EQ(Entries(), std::vector<std::string>{"Players.Dat"});
  struct stat st;
  ASSERT_EQ(stat(Path("Players.Dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // With no match in any letter case, the file is made under the name as given.
  EXPECT_EQ(disk_.Replace(Path("jackpot.dat"), "1000"), fileerr::kOk);
  EXPECT_EQ(Contents("jackpot.dat"), "1000");
  EXPECT_EQ(Entries().size(), 2u);
}

// A bulletin's rewrite lands as a replace does: over the name found, with
// its permissions, through a link, with no temporary left; only the wait
// for the disk is left out.
TEST_F(LinuxDiskTest, RewriteLandsAsReplaceDoes) {
  ASSERT_EQ(mkdir(Path("text").c_str(), 0755), 0);
  Make("Spfort.Bul", "old list");
  chmod(Path("Spfort.Bul").c_str(), 0640);
  Make("text/blt1.ans", "old");
  ASSERT_EQ(symlink("text/blt1.ans", Path("blt1.ans").c_str()), 0);
  EXPECT_EQ(disk_.Rewrite(Path("spfort.bul"), "new list"), fileerr::kOk);
  EXPECT_EQ(disk_.Rewrite(Path("blt1.ans"), "new"), fileerr::kOk);
  EXPECT_EQ(disk_.Rewrite(Path("local.bul"), "made"), fileerr::kOk);
  EXPECT_EQ(Contents("Spfort.Bul"), "new list");
  EXPECT_EQ(Contents("text/blt1.ans"), "new");
  EXPECT_EQ(Contents("local.bul"), "made");
  struct stat st;
  ASSERT_EQ(stat(Path("Spfort.Bul").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(lstat(Path("blt1.ans").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Entries().size(), 4u);  // Spfort.Bul, blt1.ans, local.bul, text
  EXPECT_EQ(EntriesOf("text"), std::vector<std::string>{"blt1.ans"});
  EXPECT_EQ(disk_.Rewrite(Path("nodir/x.ans"), "x"), fileerr::kNotFound);
}

// A file that holds the very bytes asked for is left as it is: no new file
// (its inode, its time stay), whichever way it is named; a file of the same
// length with other bytes is replaced; what is not a regular file is
// replaced as before, and never waited on.
TEST_F(LinuxDiskTest, AReplaceOfTheBytesThereWritesNothing) {
  ASSERT_EQ(mkdir(Path("text").c_str(), 0755), 0);
  Make("Spfort.Bul", "the list");
  Make("text/spfort.asc", "bulletin");
  ASSERT_EQ(symlink("text/spfort.asc", Path("spfort.asc").c_str()), 0);
  Make("empty.dat", "");
  ASSERT_EQ(mkfifo(Path("pipe.ans").c_str(), 0644), 0);
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : {"Spfort.Bul", "text/spfort.asc", "empty.dat"})
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), past, 0), 0) << name;
  auto statOf = [&](const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
    return st;
  };
  const struct {
    const char* asked;  // the name handed to the disk
    const char* file;   // the file it stands for
    const char* bytes;
    bool durable;
  } same[] = {
      {"spfort.bul", "Spfort.Bul", "the list", true},
      {"SPFORT.BUL", "Spfort.Bul", "the list", false},
      {"spfort.asc", "text/spfort.asc", "bulletin", true},
      {"empty.dat", "empty.dat", "", true},
  };
  for (const auto& c : same) {
    const struct stat before = statOf(c.file);
    EXPECT_EQ(c.durable ? disk_.Replace(Path(c.asked), c.bytes)
                        : disk_.Rewrite(Path(c.asked), c.bytes),
              fileerr::kOk)
        << c.asked;
    const struct stat after = statOf(c.file);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.asked;
    EXPECT_EQ(after.st_mtime, before.st_mtime) << c.asked;
    EXPECT_EQ(Contents(c.file), c.bytes) << c.asked;
  }
  const ino_t listed = statOf("Spfort.Bul").st_ino;
  EXPECT_EQ(disk_.Replace(Path("spfort.bul"), "the LIST"), fileerr::kOk);
  EXPECT_EQ(Contents("Spfort.Bul"), "the LIST");
  EXPECT_NE(statOf("Spfort.Bul").st_ino, listed);
  EXPECT_EQ(disk_.Rewrite(Path("spfort.asc"), "bulletiN"), fileerr::kOk);
  EXPECT_EQ(Contents("text/spfort.asc"), "bulletiN");
  struct stat link;
  ASSERT_EQ(lstat(Path("spfort.asc").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(disk_.Replace(Path("pipe.ans"), ""), fileerr::kOk);
  EXPECT_TRUE(S_ISREG(statOf("pipe.ans").st_mode));
  std::vector<std::string> names = Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Spfort.Bul", "empty.dat", "pipe.ans",
                                             "spfort.asc", "text"}));
}

// Every service reaches the file of another letter case (a BBS's Node1
// folder and its Rec.Dat) and makes no second file beside it.
TEST_F(LinuxDiskTest, EveryServiceActsOnTheNameFoundWithoutCase) {
  ASSERT_EQ(mkdir(Path("Node1").c_str(), 0755), 0);
  Make("Node1/Rec.Dat", "abcd");
  const std::string asked = Path("NODE1/REC.DAT");
  std::string bytes;
  EXPECT_EQ(disk_.Read(asked, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "abcd");
  EXPECT_EQ(disk_.ReadAt(asked, 1, 2, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "bc");
  EXPECT_EQ(disk_.WriteAt(asked, 0, "A"), fileerr::kOk);
  EXPECT_EQ(disk_.Append(asked, "e"), fileerr::kOk);
  int64_t size = 0, age = -1;
  EXPECT_EQ(disk_.Size(asked, &size), fileerr::kOk);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(disk_.Age(asked, &age), fileerr::kOk);
  EXPECT_GE(age, 0);
  EXPECT_EQ(Contents("Node1/Rec.Dat"), "Abcde");
  std::vector<std::string> names;
  EXPECT_EQ(disk_.List(Path("NODE1"), &names), fileerr::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"Rec.Dat"});
  EXPECT_EQ(Entries(), std::vector<std::string>{"Node1"});
  EXPECT_EQ(disk_.Remove(asked), fileerr::kOk);
  EXPECT_EQ(EntriesOf("Node1"), std::vector<std::string>{});
  // Missing in every case: the record file and the log are made as named.
  EXPECT_EQ(disk_.WriteAt(Path("Node1/NEW.DAT"), 0, "n"), fileerr::kOk);
  EXPECT_EQ(disk_.Append(Path("Node1/log.txt"), "l"), fileerr::kOk);
  EXPECT_EQ(EntriesOf("Node1"), (std::vector<std::string>{"NEW.DAT", "log.txt"}));
  EXPECT_EQ(disk_.Size(Path("node1/gone.dat"), &size), fileerr::kNotFound);
  EXPECT_EQ(disk_.Age(Path("node1/gone.dat"), &age), fileerr::kNotFound);
  EXPECT_EQ(disk_.List(Path("node2"), &names), fileerr::kNotFound);
}

TEST_F(LinuxDiskTest, ReplaceThatFailsKeepsTheOldFile) {
  // A folder holds the name, so a file cannot be renamed over it. The last check sees to it that
  // the failed attempts leave no temporary either.
  ASSERT_EQ(mkdir(Path("spfort.bul").c_str(), 0755), 0);
  EXPECT_EQ(disk_.Replace(Path("spfort.bul"), "x"), fileerr::kAccess);
  EXPECT_EQ(disk_.Replace(Path("nodir/x.dat"), "x"), fileerr::kNotFound);
  EXPECT_EQ(Entries(), std::vector<std::string>{"spfort.bul"});
}

TEST_F(LinuxDiskTest, AppendAndRecordAccess) {
  EXPECT_EQ(disk_.Append(Path("spfort.log"), "one\r\n"), fileerr::kOk);
  EXPECT_EQ(disk_.Append(Path("SPFORT.LOG"), "two\r\n"), fileerr::kOk);
  EXPECT_EQ(Contents("spfort.log"), "one\r\ntwo\r\n");

  // Writing at 4 into a file that does not exist makes it and fills the gap with zeros: four zero
  // bytes and "ab", six in all. The expected string needs its explicit length, or it would end at
  // the first zero.
  EXPECT_EQ(disk_.WriteAt(Path("rec.dat"), 4, "ab"), fileerr::kOk);
  EXPECT_EQ(Contents("rec.dat"), std::string("\0\0\0\0ab", 6));
  EXPECT_EQ(disk_.WriteAt(Path("REC.DAT"), 0, "xy"), fileerr::kOk);
  int64_t size = 0;
  EXPECT_EQ(disk_.Size(Path("rec.dat"), &size), fileerr::kOk);
  EXPECT_EQ(size, 6);
  std::string bytes;
  // Ten bytes are asked for at 4, but the file ends at 6, so two come back and the call still
  // succeeds.
  EXPECT_EQ(disk_.ReadAt(Path("rec.dat"), 4, 10, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "ab");  // fewer bytes at the end
  EXPECT_EQ(disk_.ReadAt(Path("rec.dat"), 0, 2, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "xy");
  // Reading past the end is no error. It must also clear the buffer, which still holds "xy" from
  // the call before.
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
  // A file in the place of a folder has its own code, apart from the one for a name that is simply
  // missing.
  EXPECT_EQ(disk_.Read(Path("plain/inner.dat"), &bytes), fileerr::kPathNotFound);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  EXPECT_EQ(disk_.Read(Path("sub"), &bytes), fileerr::kAccess);
  EXPECT_EQ(disk_.Remove(Path("sub")), fileerr::kAccess);
  // Linux file systems commonly limit a name to 255 bytes, so 300 is refused as a bad name, not
  // reported as not found.
  EXPECT_EQ(disk_.Read(Path(std::string(300, 'n')), &bytes), fileerr::kBadName);
}

TEST_F(LinuxDiskTest, ReplaceWritesThroughLinks) {
  // The BBS's text folder holds the bulletin; the game's folder links to it.
  ASSERT_EQ(mkdir(Path("text").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("game").c_str(), 0755), 0);
  Make("text/spfort.ans", "old");
  chmod(Path("text/spfort.ans").c_str(), 0640);
  // A relative target counts from the folder that holds the link, not from the current directory,
  // so this one leads from game up and into text.
  ASSERT_EQ(symlink("../text/spfort.ans", Path("game/spfort.ans").c_str()), 0);
  // Two steps to the file: chain.ans to game/spfort.ans, and from there to text/spfort.ans.
  ASSERT_EQ(symlink("spfort.ans", Path("game/chain.ans").c_str()), 0);
  ASSERT_EQ(symlink(Path("text/later.asc").c_str(), Path("game/later.asc").c_str()), 0);
  // Two links that point at each other never reach a file; Replace must give up with an error,
  // whichever it is.
  ASSERT_EQ(symlink("loop2", Path("game/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", Path("game/loop2").c_str()), 0);

  // lstat looks at the link itself; stat would follow it and report the target.
  auto isLink = [&](const std::string& name) {
    struct stat st;
    return lstat(Path(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  };
  EXPECT_EQ(disk_.Replace(Path("game/spfort.ans"), "new"), fileerr::kOk);
  EXPECT_EQ(Contents("text/spfort.ans"), "new");
  EXPECT_TRUE(isLink("game/spfort.ans"));
  struct stat st;
  ASSERT_EQ(stat(Path("text/spfort.ans").c_str(), &st), 0);
  // The mode kept is the one of the file behind the link.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_EQ(disk_.Replace(Path("game/chain.ans"), "newer"), fileerr::kOk);
  EXPECT_EQ(Contents("text/spfort.ans"), "newer");
  EXPECT_TRUE(isLink("game/chain.ans"));
  // A link to a file not made yet makes it where the link points.
  EXPECT_EQ(disk_.Replace(Path("game/later.asc"), "made"), fileerr::kOk);
  EXPECT_EQ(Contents("text/later.asc"), "made");
  EXPECT_TRUE(isLink("game/later.asc"));
  EXPECT_NE(disk_.Replace(Path("game/loop1"), "x"), fileerr::kOk);

  EXPECT_EQ(EntriesOf("text"), (std::vector<std::string>{"later.asc", "spfort.ans"}));
  for (const char* link : {"chain.ans", "later.asc", "loop1", "loop2", "spfort.ans"})
    EXPECT_TRUE(isLink(std::string("game/") + link)) << link;
  // The five links and nothing else: a temporary left in the link's folder would show here.
  EXPECT_EQ(EntriesOf("game").size(), 5u);
}

TEST_F(LinuxDiskTest, ADirectoryWithoutPermissionIsDenied) {
  const Outcome outcome = AsOrdinaryUser([](const std::string& dir, LinuxDisk& disk) {
    Failures f;
    const std::string locked = dir + "/locked";
    // Mode 0500 lets the owner list and enter the folder but not make a name in it, which both a
    // rename and a new file need.
    if (mkdir(locked.c_str(), 0500) != 0) return std::string("mkdir failed");
    f.Expect(disk.Replace(locked + "/x.dat", "x") == fileerr::kDenied,
             "Replace in a locked folder is denied");
    f.Expect(disk.Append(locked + "/x.dat", "x") == fileerr::kDenied,
             "Append in a locked folder is denied");
    chmod(locked.c_str(), 0700);
    return f.text;
  });
  // A machine where the scenario cannot run skips the test; a scenario that ran and failed goes on
  // to the comparison below.
  if (!outcome.ran) GTEST_SKIP() << outcome.text;
  EXPECT_EQ(outcome.text, "");
}

// A bulletin in a folder of the BBS's where the door may not make a file,
// the file itself writable: written in place, keeping its inode. As a user
// other than root, who could write anywhere.
TEST_F(LinuxDiskTest, AWritableFileInAFolderWithoutPermissionIsWrittenInPlace) {
  const Outcome outcome = AsOrdinaryUser([](const std::string& dir, LinuxDisk& disk) {
    Failures f;
    const std::string text = dir + "/text";
    if (mkdir(text.c_str(), 0755) != 0) return std::string("mkdir failed");
    // The old contents are longer than what replaces them, so a write in place that did not cut
    // the file would leave a visible tail.
    WriteFile(text + "/spfort.asc", "old contents, longer than the new");
    chmod((text + "/spfort.asc").c_str(), 0644);
    WriteFile(text + "/readonly.asc", "keep");
    // The mode is set after the writing, as the file could not be opened for writing once it is
    // 0444.
    chmod((text + "/readonly.asc").c_str(), 0444);
    symlink((text + "/spfort.asc").c_str(), (dir + "/link.asc").c_str());
    // The folder is locked last, when its files exist. The link lies one level up, in a folder
    // that stays writable.
    chmod(text.c_str(), 0555);
    struct stat before, after;
    stat((text + "/spfort.asc").c_str(), &before);

    f.Expect(disk.Replace(text + "/spfort.asc", "new") == fileerr::kOk,
             "the writable file is replaced");
    f.Expect(ReadBack(text + "/spfort.asc") == "new", "it holds the new bytes");
    stat((text + "/spfort.asc").c_str(), &after);
    // A rename would put another inode under the name; the same number shows that the existing
    // file was written.
    f.Expect(after.st_ino == before.st_ino, "in place, the same inode");
    f.Expect(disk.Replace(dir + "/link.asc", "again") == fileerr::kOk &&
                 ReadBack(text + "/spfort.asc") == "again",
             "through a link into the folder, too");
    f.Expect(disk.Replace(text + "/readonly.asc", "x") == fileerr::kDenied &&
                 ReadBack(text + "/readonly.asc") == "keep",
             "a read-only file is denied and kept");
    // Writing in place needs a file that is already there, so a missing one is still denied.
    f.Expect(disk.Replace(text + "/missing.asc", "x") == fileerr::kDenied,
             "no new file is made there");
    f.Expect(EntriesIn(text) ==
                 std::vector<std::string>{"readonly.asc", "spfort.asc"},
             "no temporary is left");

    // The game's own directory keeps the rename: no file of it is
    // ever half written.
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    // The same file was written in place a moment ago through its full path; with its folder as
    // the current directory the same request is denied and the contents stay "again". The current
    // directory belongs to the whole process, so it is put back before the scenario goes on.
    if (chdir(text.c_str()) == 0) {
      f.Expect(disk.Replace("spfort.asc", "x") == fileerr::kDenied &&
                   ReadBack("spfort.asc") == "again",
               "in the game directory the rename is the only way");
      if (fchdir(back) != 0) f.Expect(false, "back to the old directory");
    }
    close(back);
    // Without write permission here the two files could not be deleted, and the scenario's folder
    // would stay behind in /tmp.
    chmod(text.c_str(), 0755);
    return f.text;
  });
  if (!outcome.ran) GTEST_SKIP() << outcome.text;
  EXPECT_EQ(outcome.text, "");
}

TEST(LinuxDiskErrors, ErrnoBecomesTheTrapsCodes) {
  // Several errno values share a code: ENOSPC and EDQUOT both give 61, and EACCES, EPERM and EROFS
  // all give 70.
  const std::pair<int, int> cases[] = {
      {ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EACCES, 70},
      {EPERM, 70},  {EROFS, 70},  {ENOTDIR, 76}, {EIO, 57},
      {ENAMETOOLONG, 64}, {EINVAL, 64}, {EISDIR, 75}, {EBUSY, 75},
  };
  for (auto [err, code] : cases)
    EXPECT_EQ(LinuxDisk::ErrorCode(err), code) << "errno " << err;
}

// The services the league needs of a folder, the same on the Linux disk
// and on its twin: a new file made once only, folders made with their
// parents, a folder's names, a file's age, a full path.
void CheckFolderServices(platform::Disk& disk, const std::string& root) {
  // `root` is only a prefix for names: an existing folder on the real disk, a bare relative name
  // on the fake one.
  const std::string flag = root + "/node.bsy";
  EXPECT_EQ(disk.CreateNew(flag, "one\n", false), fileerr::kOk);
  // The second attempt fails and must leave the first contents alone, which is what lets such a
  // file serve as a flag that one taker gets.
  EXPECT_EQ(disk.CreateNew(flag, "two\n", false), fileerr::kFileExists);
  std::string bytes;
  EXPECT_EQ(disk.Read(flag, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "one\n");
  EXPECT_EQ(disk.MakeDirectory(root + "/a/b/c"), fileerr::kOk);
  // A folder that already exists counts as success, and a slash at the end makes no difference.
  EXPECT_EQ(disk.MakeDirectory(root + "/a/b/c/"), fileerr::kOk);
  EXPECT_EQ(disk.Replace(root + "/a/b/x.lgp", "p"), fileerr::kOk);
  std::vector<std::string> names;
  EXPECT_EQ(disk.List(root + "/a/b", &names), fileerr::kOk);
  // The order of List is not relied on. Its names come without the path, and subfolders are listed
  // along with files.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c", "x.lgp"}));
  EXPECT_EQ(disk.List(root + "/missing", &names), fileerr::kNotFound);
  // Starting from -1, an Age that reported success without storing a value would fail the lower
  // bound.
  int64_t age = -1;
  EXPECT_EQ(disk.Age(flag, &age), fileerr::kOk);
  EXPECT_GE(age, 0);
  EXPECT_LT(age, 60);
  EXPECT_EQ(disk.Age(root + "/none", &age), fileerr::kNotFound);
  const std::string full = disk.FullPath("league/out/p.lgp");
  EXPECT_EQ(full[0], '/');
  // The relative path is 16 characters long, so this compares the tail; what stands in front
  // depends on the directory the tests run in.
  EXPECT_EQ(full.substr(full.size() - 16), "league/out/p.lgp");
  EXPECT_EQ(disk.FullPath("/abs/p.lgp"), "/abs/p.lgp");
}

TEST_F(LinuxDiskTest, FolderServicesOfTheLeague) {
  CheckFolderServices(disk_, dir_);
  struct stat st;
  // The last argument asks for a file that only its owner may read and write, mode 0600 on the
  // real disk.
  ASSERT_EQ(disk_.CreateNew(Path("secret.key"), "k", true), fileerr::kOk);
  ASSERT_EQ(stat(Path("secret.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file's age is whole seconds since its stamp and never below nothing:
// a file just written (whose fine-grained stamp may lead the coarse clock
// by a tick) and a file stamped ahead of our clock are both 0 s old.
TEST_F(LinuxDiskTest, AFilesAgeIsNeverBelowNothing) {
  const std::string name = Path("flag.bsy");
  int64_t age = -1;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(disk_.Replace(name, "x"), fileerr::kOk);
    ASSERT_EQ(disk_.Age(name, &age), fileerr::kOk);
    ASSERT_EQ(age, 0) << "write " << i;
  }
  const struct {
    time_t offset;
    int64_t low, high;
  } stamps[] = {{3600, 0, 0}, {-100, 100, 101}};
  for (const auto& c : stamps) {
    const struct timespec when[2] = {{time(nullptr) + c.offset, 0}, {time(nullptr) + c.offset, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), when, 0), 0);
    ASSERT_EQ(disk_.Age(name, &age), fileerr::kOk);
    EXPECT_GE(age, c.low) << c.offset;
    EXPECT_LE(age, c.high) << c.offset;
  }
}

TEST(FakeDiskFolders, FolderServicesOfTheLeague) {
  platform::FakeDisk disk;
  CheckFolderServices(disk, "g");
  EXPECT_EQ(disk.CreateNew("secret.key", "k", true), fileerr::kOk);
  // The fake disk notes such a file in `ownerOnly`, so the request is checked there instead of
  // through a mode.
  EXPECT_EQ(disk.ownerOnly.count("secret.key"), 1u);
}

}  // namespace
}  // namespace platform

