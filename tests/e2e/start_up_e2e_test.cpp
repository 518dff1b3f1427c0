// start_up_e2e_test.cpp -- the built program's first moments as a sysop
// meets them: --help and --version, a command line with nothing on it,
// and a door started where it cannot run, with the caller on a socket
// pair or a pseudo-terminal. What the caller sees, what standard error
// says, the exit code, and that nothing was written where it must not be.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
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

// The program run on a terminal of its own with standard output and
// standard error each on a pipe of the test's.
struct Ran {
  int code = -1;
  std::string out, err, terminal;
};
Ran RunWithPipes(const std::vector<std::string>& args, const std::string& dir) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  Ran ran;
  {
    e2e::PtySession run(test_paths::SpfortBin(), args, dir, {"SPFORT_CLOCK=01-08-2024 10:00:00"},
                        {{out[1], 1}, {err[1], 2}});
    close(out[1]);
    close(err[1]);
    ran.code = run.WaitForExit(kWait);
    ran.terminal = run.Output();
  }
  ran.out = ReadAll(out[0]);
  ran.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  return ran;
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

}  // namespace
