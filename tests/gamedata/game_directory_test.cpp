// game_directory_test.cpp -- the check of a game directory on real folders:
// the right one, the wrong ones a sysop sets by mistake, one with files
// missing, and one the BBS's user may not write.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "gamedata/game_directory.h"
#include "platform/linux_services.h"
#include "test_paths.h"

namespace gamedata {
namespace {

namespace fs = std::filesystem;
using Kind = DirectoryProblem::Kind;

// Gives each test its own new folder under /tmp and a LinuxDisk, because symbolic links,
// permissions and the case of names need a real file system. The tests build game copies and wrong
// folders below root_, and TearDown removes them all.
class GameDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to the literal.
    char templ[] = "/tmp/spf_gamedir_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    // Only root_ itself gets its rights back, not the folders below it. A test that takes write
    // permission from a subfolder must restore it, or remove_all cannot empty that folder for an
    // ordinary user. With ec passed, a failed cleanup is not thrown.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  // A folder of the root holding a copy of data/.
  std::string GameCopy(const std::string& name) const {
    const std::string dir = root_ + "/" + name;
    fs::create_directories(dir);
    fs::copy(test_paths::DataDir(), dir, fs::copy_options::recursive);
    return dir;
  }
  // Unlike the shell command, this replaces the content of an existing file. The temporary stream
  // closes at the end of the statement, so the bytes are written before the next step.
  static void Touch(const std::string& path) { std::ofstream(path) << "x\r\n"; }

  platform::LinuxDisk disk_;  // names matched without regard to case, as the door does
  std::string root_;
};

// No problems give an empty text, so comparing with "" also prints each problem and its fix when
// the test fails.
std::string Whole(const std::vector<DirectoryProblem>& problems) {
  std::string out;
  for (const DirectoryProblem& p : problems) out += p.what + " => " + p.fix + "\n";
  return out;
}

TEST_F(GameDirectory, TheShippedFilesAreThoseOfData) {
  std::vector<std::string> shipped, data;
  for (const ShippedFile& f : ShippedFiles()) shipped.push_back(f.name);
  for (const auto& entry : fs::directory_iterator(test_paths::DataDir()))
    data.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so both lists are sorted. Equality then catches a file
  // added to data/ but not to ShippedFiles(), and the reverse.
  std::sort(shipped.begin(), shipped.end());
  std::sort(data.begin(), data.end());
  EXPECT_EQ(shipped, data);
}

TEST_F(GameDirectory, AWholeCopyOfTheShippedFilesHasNoProblem) {
  const std::string dir = GameCopy("game");
  EXPECT_EQ(Whole(CheckGameDirectory(&disk_, dir)), "");
  // Names as a DOS copy leaves them.
  fs::rename(dir + "/sysop.cfg", dir + "/SYSOP.CFG");
  fs::rename(dir + "/sf4.dat", dir + "/SF4.DAT");
  EXPECT_EQ(Whole(CheckGameDirectory(&disk_, dir)), "");
}

TEST_F(GameDirectory, EachWrongStartUpDirectoryIsNamedWithTheFolderToSet) {
  fs::create_directories(root_ + "/empty");
  fs::create_directories(root_ + "/node1");
  // What a start in the node folder leaves today, and the BBS's drop file.
  for (const char* name : {"DOOR32.SYS", "PORCHW.ERR", "maint.dat", "spfort.lck"})
    Touch(root_ + "/node1/" + name);
  Touch(root_ + "/afile");
  // A link can be made before its target exists. Once the second link is there the two point at
  // each other, and the path never resolves.
  fs::create_symlink(root_ + "/loop2", root_ + "/loop1");
  fs::create_symlink(root_ + "/loop1", root_ + "/loop2");
  const struct {
    const char* dir;
    Kind kind;
    const char* what;
  } cases[] = {
      {"empty", Kind::kNotAGameDirectory, " is not a game directory (no sysop.cfg)"},
      {"node1", Kind::kNotAGameDirectory, " is not a game directory (no sysop.cfg)"},
      {"afile", Kind::kNotAFolder, " is not a folder (it is a file)"},
      {"loop1", Kind::kNotAFolder, " is not a folder (a loop of symbolic links)"},
      {"gone", Kind::kNotAFolder, " is not a folder (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto problems = CheckGameDirectory(&disk_, root_ + "/" + c.dir);
    ASSERT_EQ(problems.size(), 1u) << Whole(problems);
    EXPECT_EQ(problems[0].kind, c.kind);
    EXPECT_EQ(problems[0].what, "the start-up directory " + root_ + "/" + c.dir + c.what);
    EXPECT_EQ(problems[0].fix, "set it to the folder install.sh made");
    // A wrong folder bars the login, while missing files, in the next test, do not.
    EXPECT_FALSE(MayLogIn(problems));
  }
}

TEST_F(GameDirectory, MissingFilesAreOneLineWithTheCopyFromTheShareFolder) {
  // The blank in the name forces quotes around the folder in the fix; the message shows the path
  // as it stands.
  const std::string dir = GameCopy("my game");
  fs::remove(dir + "/jackpot.dat");
  fs::remove(dir + "/sf10.dat");
  fs::remove(dir + "/spfort.cfg");  // not needed: the BBS may name its own
  const auto problems = CheckGameDirectory(&disk_, dir);
  ASSERT_EQ(problems.size(), 1u) << Whole(problems);
  EXPECT_EQ(problems[0].kind, Kind::kFilesMissing);
  EXPECT_EQ(problems[0].what,
            "2 of 17 game files are missing from " + dir + ": jackpot.dat, sf10.dat");
  // The files by name: a "*" would take the share folder's contrib/ too.
  EXPECT_EQ(problems[0].fix, "cp -n " + ShellWord(ShareFolder() + "/jackpot.dat") + " " +
                                 ShellWord(ShareFolder() + "/sf10.dat") + " '" + dir + "'/");
  EXPECT_TRUE(MayLogIn(problems));
}

TEST_F(GameDirectory, TheShareFolderLiesBesideTheProgramsFolder) {
  // The test program lies in the build folder: its share folder is the
  // build folder's ../share/spfort.
  const std::string bin = fs::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(ShareFolder(), fs::path(bin).parent_path().string() + "/share/spfort");
}

TEST_F(GameDirectory, AFolderTheUserMayNotWriteGetsOneChown) {
  const std::string dir = GameCopy("game");
  Touch(dir + "/players.dat");
  Touch(dir + "/spfort.log");
  const std::vector<std::string> expectedWhat = {
      "the game directory " + dir + " cannot be written by ",
      "; 2 of the files the game writes cannot be written by ",
      ": players.dat, spfort.log"};
  std::string what, fix, user;
  int kind = -1;
  if (geteuid() == 0) {
    // Root may write anything: the check runs as nobody, to whom the
    // folder is readable only.
    fs::permissions(root_, fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const AsNobodyRun run = AsNobody([&] {
      const auto problems = CheckGameDirectory(&disk_, dir);
      // The lambda hands its result back as text: kind, what and fix, a line each. Any other
      // number of problems gives the count and the full list instead, for the failure message.
      return problems.size() == 1
                 ? std::to_string(static_cast<int>(problems[0].kind)) + "\n" + problems[0].what +
                       "\n" + problems[0].fix + "\n"
                 : "count " + std::to_string(problems.size()) + "\n" + Whole(problems);
    });
    ASSERT_TRUE(run.ran && run.endedWell) << run.text;
    const std::string& got = run.text;
    // The two line ends split the text. For "3\nw\nf\n", a is 1 and b is 3, so what is "w" and fix
    // is "f"; the - 2 in its length drops the last line end. "count 0\n" has no second line end
    // and stops at the ASSERT.
    const size_t a = got.find('\n'), b = got.find('\n', a + 1);
    ASSERT_NE(b, std::string::npos) << got;
    kind = std::atoi(got.substr(0, a).c_str());
    what = got.substr(a + 1, b - a - 1);
    fix = got.substr(b + 1, got.size() - b - 2);
    user = "nobody";
  } else {
    fs::permissions(dir + "/players.dat", fs::perms::owner_read);
    fs::permissions(dir + "/spfort.log", fs::perms::owner_read);
    // Read and search rights stay, so the check can still find the files, but nothing can be
    // created in the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const auto problems = CheckGameDirectory(&disk_, dir);
    // Must come before the ASSERT, which leaves the test at once on failure: TearDown could not
    // delete files from a folder without write permission.
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_EQ(problems.size(), 1u) << Whole(problems);
    kind = static_cast<int>(problems[0].kind);
    what = problems[0].what;
    fix = problems[0].fix;
    // getenv gives null when USER is unset, and a std::string must not be made from null.
    user = std::getenv("USER") != nullptr ? std::getenv("USER") : "";
  }
  EXPECT_EQ(kind, static_cast<int>(Kind::kNotWritable));
  // rfind with position 0 tries only the start of the text, so this is a test for a prefix.
  EXPECT_EQ(what.rfind(expectedWhat[0] + user + " (Permission denied)", 0), 0u) << what;
  EXPECT_NE(what.find(expectedWhat[1] + user + expectedWhat[2]), std::string::npos) << what;
  // The colon after the user with no group named makes chown set the user's login group too.
  EXPECT_EQ(fix, "chown -R " + user + ": " + dir + " (as root)");
}

TEST(ShellWordTest, QuotesWhatTheShellWouldSplitOrExpand) {
  EXPECT_EQ(ShellWord("/opt/spfort/share/spfort"), "/opt/spfort/share/spfort");
  EXPECT_EQ(ShellWord("/bbs/my doors"), "'/bbs/my doors'");
  // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote added and
  // the word opened again: it's becomes 'it'\''s'.
  EXPECT_EQ(ShellWord("/bbs/it's"), "'/bbs/it'\\''s'");
  EXPECT_EQ(ShellWord("-dash"), "'-dash'");
  EXPECT_EQ(ShellWord("/a$HOME"), "'/a$HOME'");
}

}  // namespace
}  // namespace gamedata
