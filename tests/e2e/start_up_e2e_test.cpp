// start_up_e2e_test.cpp -- the built program's first moments as a sysop
// meets them: --help and --version, a command line with nothing on it,
// and a door started where it cannot run, with the caller on a socket
// pair or a pseudo-terminal. What the caller sees, what standard error
// says, the exit code, and that nothing was written where it must not be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/drop_files.h"
#include "e2e/pty_session.h"
#include "spfort_version.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;  // generous: a loaded machine

namespace fs = std::filesystem;

// Every name under `dir`, with its size, so that a run that wrote or
// changed anything there shows.
std::set<std::string> Contents(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    std::error_code sizeErr;
    const auto size = entry.is_regular_file(sizeErr) ? entry.file_size(sizeErr) : 0;
    names.insert(entry.path().string() + " " + std::to_string(size));
  }
  return names;
}

std::string ReadAll(int fd) {
  std::string got;
  char buf[4096];
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

// `program` run on a terminal of its own with standard error -- and, with
// `pipeOut`, standard output -- on a pipe of the test's.
struct Ran {
  int code = -1;
  std::string out, err, terminal;
};
Ran RunWithPipes(const std::string& program, const std::vector<std::string>& args,
                 const std::string& dir, const std::vector<std::string>& env, bool pipeOut) {
  int out[2] = {-1, -1}, err[2];
  if (pipeOut) {
    EXPECT_EQ(pipe(out), 0);
  }
  EXPECT_EQ(pipe(err), 0);
  Ran ran;
  {
    std::vector<std::pair<int, int>> fds = {{err[1], 2}};
    if (pipeOut) fds.insert(fds.begin(), {out[1], 1});
    e2e::PtySession run(program, args, dir, env, fds);
    if (pipeOut) close(out[1]);
    close(err[1]);
    ran.code = run.WaitForExit(kWait);
    ran.terminal = run.Output();
  }
  if (pipeOut) {
    ran.out = ReadAll(out[0]);
    close(out[0]);
  }
  ran.err = ReadAll(err[0]);
  close(err[0]);
  return ran;
}
// The built door so, standard output piped too.
Ran RunWithPipes(const std::vector<std::string>& args, const std::string& dir) {
  return RunWithPipes(test_paths::SpfortBin(), args, dir, {"SPFORT_CLOCK=01-08-2024 10:00:00"},
                      true);
}

TEST(StartUpE2E, HelpAndVersionPrintAndWriteNothing) {
  e2e::TempDir game, empty;
  game.CopyFrom(test_paths::DataDir());
  const std::string version = std::string("spfort ") + SPFORT_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    bool usage;
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--version"}, false},
      // An option is never a file name, wherever it stands.
      {{"SPFORT.CFG", "--help"}, true},
      {{"DOCTOR", "--version"}, false},
  };
  for (const auto& c : cases) {
    for (const e2e::TempDir* dir : {&game, &empty}) {
      SCOPED_TRACE(c.args[0] + " ... in " + dir->path());
      const auto before = Contents(dir->path());
      const Ran ran = RunWithPipes(c.args, dir->path());
      EXPECT_EQ(ran.code, 0);
      EXPECT_EQ(ran.err, "");
      if (c.usage) {
        EXPECT_NE(ran.out.find("spfort DOCTOR"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find("spfort SPFORT.CFG /FD"), std::string::npos) << ran.out;
      } else {
        EXPECT_EQ(ran.out, version);
      }
      EXPECT_EQ(Contents(dir->path()), before);
    }
  }
}

TEST(StartUpE2E, AnUnknownOptionIsRefusedWithTheUsage) {
  e2e::TempDir game;
  game.CopyFrom(test_paths::DataDir());
  const auto before = Contents(game.path());
  const Ran ran = RunWithPipes({"--frobnicate"}, game.path());
  EXPECT_EQ(ran.code, 2);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err.rfind("spfort: unknown option --frobnicate\n", 0), 0u) << ran.err;
  EXPECT_NE(ran.err.find("spfort --help"), std::string::npos) << ran.err;
  EXPECT_EQ(Contents(game.path()), before);
}

// With nothing on the command line the door's own error screen is shown,
// then the usage follows on standard error, and the exit code says so.
TEST(StartUpE2E, NothingOnTheCommandLineShowsTheErrorScreenThenTheUsage) {
  e2e::TempDir game;
  game.CopyFrom(test_paths::DataDir());
  const auto before = Contents(game.path());
  const Ran ran = RunWithPipes({}, game.path());
  EXPECT_EQ(ran.code, 2);
  EXPECT_EQ(ran.err.rfind("spfort: No Configuration file has been specified!\n", 0), 0u)
      << ran.err;
  EXPECT_NE(ran.err.find("spfort --help"), std::string::npos) << ran.err;
  EXPECT_EQ(Contents(game.path()), before);
}

// ---- a door started where it cannot run --------------------------------------

constexpr const char* kCallersLine =
    "This game is not set up right on this BBS; the sysop has been told. "
    "Returning you to the BBS.";

// How the caller is on the line: a socket pair as standard input and
// output (the sysop's terminal the session's own), or a pseudo-terminal
// that is all the door has.
enum class Caller { kSocketPair, kTerminal };

struct DoorRun {
  int code = -1;
  std::string caller;  // every byte the caller received
  std::string err;     // standard error
  std::string sysop;   // the sysop's screen showing why (socket pair only)
};

// The built door started in `dir` with `args` as a BBS starts it, as the
// user nobody when `asNobody` (the tests run as root, to whom every folder
// is writable); standard error on a pipe of the test's.
DoorRun StartDoor(Caller how, const std::string& dir, const std::vector<std::string>& args,
                  bool asNobody = false) {
  std::string program = test_paths::SpfortBin();
  std::vector<std::string> argv = args;
  if (asNobody) {
    argv.insert(argv.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const std::vector<std::string> env = {"SPFORT_CLOCK=01-08-2024 10:00:00", "PCBNODE=2"};
  if (how == Caller::kTerminal) {
    const Ran ran = RunWithPipes(program, argv, dir, env, false);
    return DoorRun{ran.code, ran.terminal, ran.err, ""};
  }
  int err[2];
  EXPECT_EQ(pipe(err), 0);
  DoorRun run;
  {
    e2e::DoorCall call(dir, argv, env, {.more = {{err[1], 2}}, .program = program});
    close(err[1]);
    e2e::PtySession& sysop = call.sysop;
    e2e::CallerLine& line = call.caller;
    // The caller reads all the time; the sysop, once the reason is on his
    // screen, presses a key.
    for (int i = 0; i < kWait / 50 && !line.WaitForText("Returning you to the BBS.", 40); ++i)
      sysop.Pump(10);
    run.sysop = sysop.WaitForText("cannot start", 1000) ? sysop.ScreenText() : "";
    sysop.Send("\r");
    run.code = sysop.WaitForExit(kWait);
    line.Pump(50);
    run.caller = line.Output();
  }
  run.err = ReadAll(err[0]);
  close(err[0]);
  return run;
}

class BrokenStartE2E : public ::testing::TestWithParam<Caller> {
 protected:
  void SetUp() override {
    game.CopyFrom(test_paths::DataDir());
    mkdir(bbs.Path("node2").c_str(), 0755);
    bbs.Write("node2/DOOR32.SYS", e2e::Door32Sys(0, -1));
    // Folders another user may enter, as a BBS's are.
    for (const std::string& d : {game.path(), bbs.path(), bbs.Path("node2")}) chmod(d.c_str(), 0755);
  }
  std::string Drop() const { return bbs.Path("node2/DOOR32.SYS"); }

  e2e::TempDir game, bbs;
};

// Started in the node folder (or any folder without the game's files)
// instead of the game directory: nothing is written there, the caller is
// told in one plain line, standard error says what is wrong and the fix.
TEST_P(BrokenStartE2E, InAFolderThatIsNoGameDirectory) {
  e2e::TempDir empty;
  struct Place {
    const char* what;
    std::string dir;
  };
  for (const Place& place : {Place{"the node folder", bbs.Path("node2")},
                             Place{"an empty folder", empty.path()}}) {
    SCOPED_TRACE(place.what);
    const auto before = Contents(place.dir);
    const DoorRun run = StartDoor(GetParam(), place.dir, {Drop(), "/FD"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.caller.find(kCallersLine), std::string::npos) << run.caller;
    EXPECT_EQ(run.caller.find("\x1b[6n"), std::string::npos);  // no terminal question first
    EXPECT_NE(run.err.find("spfort: the start-up directory " + place.dir +
                           " is not a game directory (no sysop.cfg): set it to the folder "
                           "install.sh made\n"),
              std::string::npos)
        << run.err;
    if (GetParam() == Caller::kSocketPair) {
      EXPECT_NE(run.sysop.find("is not a game directory"), std::string::npos) << run.sysop;
    }
    EXPECT_EQ(Contents(place.dir), before);
  }
}

// A game directory the BBS's user may not write: the same, and no
// PORCHW.ERR or any other file appears there.
TEST_P(BrokenStartE2E, InAGameDirectoryThisUserCannotWrite) {
  const auto before = Contents(game.path());
  const DoorRun run = StartDoor(GetParam(), game.path(), {Drop(), "/FD"}, true);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.caller.find(kCallersLine), std::string::npos) << run.caller;
  EXPECT_NE(run.err.find("spfort: the game directory " + game.path() +
                         " cannot be written by nobody (Permission denied): chown -R nobody: " +
                         game.path() + " (as root)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Contents(game.path()), before);
}

// Game files missing from a game directory: the caller told, the sysop
// given the copy that mends it, the log kept in the game directory.
TEST_P(BrokenStartE2E, InAGameDirectoryWithFilesMissing) {
  std::filesystem::remove(game.Path("sf4.dat"));
  std::filesystem::remove(game.Path("sfhigh.dat"));
  const DoorRun run = StartDoor(GetParam(), game.path(), {Drop(), "/FD"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.caller.find(kCallersLine), std::string::npos) << run.caller;
  EXPECT_NE(run.err.find("spfort: 2 of 17 game files are missing from " + game.path() +
                         ": sfhigh.dat, sf4.dat: cp -n "),
            std::string::npos)
      << run.err;
  EXPECT_NE(game.Read("PORCHW.ERR").find("2 of 17 game files are missing"), std::string::npos);
  EXPECT_FALSE(game.Has("players.dat"));
  EXPECT_FALSE(game.Has("spfort.log"));
}

// A failure once the drop file is read (a damaged jackpot.dat) ends in the
// error trap: the caller gets the same line before the line is given back,
// the drop file is written back, PORCHW.ERR has the trap's line.
TEST_P(BrokenStartE2E, AnErrorTrapTellsTheCallerAndWritesTheDropFileBack) {
  game.Write("jackpot.dat", "not a number\r\n");
  const DoorRun run = StartDoor(GetParam(), game.path(), {Drop(), "/FD"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.caller.find(kCallersLine), std::string::npos) << run.caller;
  EXPECT_NE(run.err.find("spfort: error 13 (Type Mismatch)"), std::string::npos) << run.err;
  EXPECT_NE(game.Read("PORCHW.ERR").find("Porchwerk: ERROR #  13 "), std::string::npos);
  EXPECT_NE(bbs.Read("node2/DOOR32.SYS"), e2e::Door32Sys(0, -1));  // written back
}

// A game directory on a file system mounted read-only (here a read-only
// bind mount in a mount namespace of the door's own, where the system
// allows one): the caller told, the sysop given the reason.
TEST_F(BrokenStartE2E, OnAReadOnlyMount) {
  if (std::system("unshare -m true 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace may be made here";
  const std::string quoted = "'" + game.path() + "'";
  const DoorRun run = [&] {
    std::vector<std::string> args = {
        "-m", "sh", "-c",
        "mount --bind " + quoted + " " + quoted + " && mount -o remount,bind,ro " + quoted +
            " " + quoted + " && cd " + quoted + " && exec '" + test_paths::SpfortBin() +
            "' '" + Drop() + "' /FD"};
    const Ran ran = RunWithPipes("/usr/bin/unshare", args, game.path(),
                                 {"SPFORT_CLOCK=01-08-2024 10:00:00"}, false);
    return DoorRun{ran.code, ran.terminal, ran.err, ""};
  }();
  if (run.err.find("mount") == 0) GTEST_SKIP() << run.err;  // the mount itself refused
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.caller.find(kCallersLine), std::string::npos) << run.caller;
  EXPECT_NE(run.err.find("spfort: the game directory " + game.path() +
                         " is on a file system mounted read-only"),
            std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(Callers, BrokenStartE2E,
                         ::testing::Values(Caller::kSocketPair, Caller::kTerminal),
                         [](const auto& param) {
                           return param.param == Caller::kSocketPair ? "SocketPair" : "Terminal";
                         });

}  // namespace
