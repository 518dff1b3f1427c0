// doctor_e2e_test.cpp -- spfort DOCTOR started as Synchronet starts a door:
// its standard I/O mode (a cooked pseudo-terminal that is the controlling
// terminal, DOOR32.SYS comm type 0 with LF line ends, TERM=pc3, its
// variables set) and its socket mode (standard input and output on
// /dev/null, no controlling terminal, comm type 2 with the socket's
// descriptor); alone at a terminal; with a drop file it cannot read. Each
// report names what it saw, and no file but doctor.log changes.
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/drop_files.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;

// Every file under the folder and its bytes, doctor.log left out.
std::map<std::string, std::string> Files(const e2e::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string rel = std::filesystem::relative(entry.path(), dir.path()).string();
    if (rel == "doctor.log") continue;
    files[rel] = entry.is_regular_file() ? dir.Read(rel) : "(folder)";
  }
  return files;
}

// DOOR32.SYS as Synchronet 3.22a writes it for a native door: LF line
// ends, the BBS's name and version on line 4.
std::string Door32Sys(int commType, int handle) {
  return e2e::Door32Sys(commType, handle, "Synchronet BBS 3.22a");
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kMore = "-- more: press a key --";

// Reads the report to its end, a key for each screen of it. False when the
// end never came.
template <typename Line>
bool ReadToTheEnd(Line& line) {
  size_t pressed = 0;
  for (int i = 0; i < 400; ++i) {
    if (line.Output().find("Press a key to go back") != std::string::npos) return true;
    if (CountOf(line.Output(), kMore) > pressed) {
      line.Send(" ");
      ++pressed;
    }
    line.Pump(50);
  }
  return false;
}

// The report as one text: the prompts between its screens taken out, the
// screen's wrapped lines joined again, CR gone.
std::string Unwrapped(std::string text) {
  const std::string prompt = kMore + "\r" + std::string(kMore.size(), ' ') + "\r";
  for (size_t at; (at = text.find(prompt)) != std::string::npos;) text.erase(at, prompt.size());
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text.compare(i, 7, "\n      ") == 0) {
      out += ' ';
      i += 6;
      continue;
    }
    out += text[i];
  }
  return out;
}

class DoctorE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    game.CopyFrom(test_paths::DataDir());
    std::filesystem::create_directories(bbs.Path("node1"));
    std::filesystem::create_directories(bbs.Path("ctrl"));
    env = {"SBBSNODE=" + bbs.Path("node1") + "/", "SBBSCTRL=" + bbs.Path("ctrl"),
           "SBBSHOSTILE=\x1b]0;PWNED\x07\x1b[2J", "SBBS_WEB_PASSWORD=hunter2", "TERM=pc3",
           "SPFORT_CLOCK=01-08-2024 10:00:00"};
  }

  // Each line the report must hold, in doctor.log and (joined again) on
  // the caller's screen.
  void ExpectReported(const std::string& shown, const std::vector<std::string>& lines) {
    const std::string log = game.Read("doctor.log");
    const std::string screen = Unwrapped(shown);
    for (const std::string& line : lines) {
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
    // The environment's bytes are shown, never sent as what they are.
    EXPECT_NE(log.find("SBBSHOSTILE=\\x1B]0;PWNED\\x07\\x1B[2J"), std::string::npos) << log;
    EXPECT_EQ(shown.find("\x1b]0;PWNED"), std::string::npos);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    // A secret's value is never shown.
    EXPECT_NE(log.find("SBBS_WEB_PASSWORD=(set, hidden)"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(shown.find("hunter2"), std::string::npos);
  }

  // DOCTOR started as Synchronet's socket mode starts a door: no
  // controlling terminal (setsid), standard input and output on the null
  // device, the caller on a socket handed over as descriptor 3 and named
  // by DOOR32.SYS. Returns the caller's end of the socket.
  int StartOnSocket(std::unique_ptr<e2e::PtySession>* session,
                    const std::vector<std::string>& extraEnv = {}) {
    const e2e::LineEnds line = e2e::SocketPairLine();
    bbs.Write("node1/DOOR32.SYS", Door32Sys(2, 3));
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    std::vector<std::string> all = env;
    all.insert(all.end(), extraEnv.begin(), extraEnv.end());
    *session = e2e::StartDoor(
        line.door, game.path(),
        {"-w", test_paths::SpfortBin(), "DOCTOR", bbs.Path("node1/DOOR32.SYS")}, all,
        {.lineAs = {3}, .more = {{devNull, 0}, {devNull, 1}, {devNull, 2}},
         .program = "/usr/bin/setsid"});
    close(devNull);
    return line.caller;
  }

  e2e::TempDir game, bbs;
  std::vector<std::string> env;
};

TEST_F(DoctorE2E, SynchronetStandardIoOnItsCookedTerminal) {
  bbs.Write("node1/DOOR32.SYS", Door32Sys(0, -1));
  const auto before = Files(game);
  const auto bbsBefore = Files(bbs);
  // Synchronet's modes: glibc's defaults with istrip and ixany, 80x25.
  const std::string command = "stty istrip ixany rows 25 cols 80 && exec " +
                              test_paths::SpfortBin() + " DOCTOR " +
                              bbs.Path("node1/DOOR32.SYS") + " /FD";
  // Standard error a pipe, as Synchronet reads it into its log.
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  e2e::PtySession caller("/bin/sh", {"-c", command}, game.path(), env, {{err[1], 2}});
  close(err[1]);
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  const std::string bin = test_paths::SpfortBin();
  ExpectReported(caller.Output(), {
      "command line as received: \"" + bin + "\" \"DOCTOR\" \"" + bbs.Path("node1/DOOR32.SYS") +
          "\" \"/FD\"",
      "working directory (the game directory): " + game.path(),
      "SBBSNODE=" + bbs.Path("node1") + "/",
      "TERM=pc3",
      "0 standard input: pseudo-terminal /dev/pts/",
      "1 standard output: pseudo-terminal /dev/pts/",
      "2 standard error: pipe pipe:[",
      "open for read and write, the controlling terminal",
      "cooked (line by line, echoing), flags: icanon echo isig icrnl ixon ixany istrip opost onlcr",
      "window 80x25",
      "format: DOOR32.SYS, path \"" + bbs.Path("node1/DOOR32.SYS") + "\"",
      "line ends: 11 LF",
      "comm type (line 1): 0, handle (line 2): -1",
      "BBS software (line 4): \"Synchronet BBS 3.22a\"",
      "caller: \"John Doe\", alias \"Johnny\"",
      "security level 100, minutes left 60, node 1",
      "the caller is on standard input and output, because DOOR32.SYS comm type 0 with handle -1",
      "the sysop's terminal: none, the door runs headless",
      "because the controlling terminal is the caller's line",
      "telnet handling: off",
      "no answer within 300 ms: the door takes 80x24 and code page 437",
      "of the game's files read as the game reads them: in their form",
      "recognised: Synchronet, because its variables SBBSNODE and SBBSCTRL are in the environment",
      "[ok] the door was started by Synchronet's standard I/O entry (I/O Method=Standard, /FD), "
      "and it is right",
      "I/O Method=Standard, BBS Drop File Type=Door32.sys,",
      "Command Line: " + bin + " %f /FD",
      "Start-up Directory: " + game.path(),
  });
  const std::string log = game.Read("doctor.log");
  EXPECT_EQ(log.rfind("Verdict: Ready.\r\n"), log.find("Verdict: ")) << log;
  EXPECT_EQ(log.find("PROBLEM"), std::string::npos) << log;
  // DOOR32.SYS has no COM port, calls or uploads: none is shown as read.
  EXPECT_EQ(log.find("COM port"), std::string::npos) << log;
  EXPECT_EQ(log.find("uploads"), std::string::npos) << log;
  // Only the entry in use, not Synchronet's other one.
  EXPECT_EQ(log.find("I/O Method=Socket"), std::string::npos) << log;
  caller.Send("x");
  EXPECT_EQ(caller.WaitForExit(kWait), 0);
  close(err[0]);
  EXPECT_EQ(Files(game), before);
  EXPECT_EQ(Files(bbs), bbsBefore);
}

TEST_F(DoctorE2E, SynchronetSocketModeWithStandardIoOnDevNull) {
  bbs.Write("node1/DOOR32.SYS", Door32Sys(2, 3));
  const auto before = Files(game);
  const auto bbsBefore = Files(bbs);
  std::unique_ptr<e2e::PtySession> session;
  e2e::CallerLine caller(StartOnSocket(&session));
  // The caller's terminal answers the door's question: 80x25, UTF-8 (the
  // two-byte character moved the cursor one column).
  for (int i = 0; i < 100 && CountOf(caller.Output(), "\x1b[6n") < 2; ++i) caller.Pump(50);
  ASSERT_EQ(CountOf(caller.Output(), "\x1b[6n"), 2u) << caller.Output();
  caller.Send("\x1b[25;80R\x1b[25;2R");
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  ExpectReported(caller.Output(), {
      "measured (asked where its cursor is): 80x25, takes UTF-8",
      "controlling terminal: none",
      "0 standard input: the null device /dev/null",
      "1 standard output: the null device /dev/null",
      "2 standard error: the null device /dev/null",
      "comm type (line 1): 2, handle (line 2): 3",
      "handle 3: socket (unix) unnamed, open for read and write",
      "the caller is on the socket of the drop file's handle 3, because DOOR32.SYS comm type 2 "
      "with a handle that is an open socket",
      "the sysop's terminal: none",
      "telnet handling: off, because the caller's line is a socket of family unix",
      "recognised: Synchronet",
      "[ok] the door was started by Synchronet's socket entry (I/O Method=Socket, the "
      "DOOR32.SYS socket), and it is right",
      "I/O Method=Socket, BBS Drop File Type=Door32.sys,",
  });
  const std::string log = game.Read("doctor.log");
  EXPECT_NE(log.find("Command Line: " + test_paths::SpfortBin() + " %f\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("I/O Method=Standard"), std::string::npos) << log;
  caller.Send("\r");
  EXPECT_EQ(session->WaitForExit(kWait), 0);
  EXPECT_EQ(Files(game), before);
  EXPECT_EQ(Files(bbs), bbsBefore);
}

// With SPFORT_CALLER settling the character set, only the size is asked,
// and the report says what the caller is sent.
TEST_F(DoctorE2E, SpfortCallerLeavesOnlyTheSizeToAsk) {
  std::unique_ptr<e2e::PtySession> session;
  e2e::CallerLine caller(StartOnSocket(&session, {"SPFORT_CALLER=cp437"}));
  for (int i = 0; i < 100 && CountOf(caller.Output(), "\x1b[6n") < 1; ++i) caller.Pump(50);
  caller.Send("\x1b[40;100R");  // a UTF-8 terminal, asked only its size
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  EXPECT_EQ(CountOf(caller.Output(), "\x1b[6n"), 1u);
  ExpectReported(caller.Output(), {
      "measured (asked only where its cursor is at the far corner): 100x40, sent code page 437",
      "SPFORT_CALLER=cp437 has the last word on the character set",
  });
  caller.Send("\r");
  EXPECT_EQ(session->WaitForExit(kWait), 0);
}

TEST_F(DoctorE2E, StandardIoOnDevNullForACallerOnStandardIoWarns) {
  // Synchronet's socket mode with a door entry for its standard I/O mode:
  // the report goes to standard output, that is nowhere, and to doctor.log.
  bbs.Write("node1/DOOR32.SYS", Door32Sys(0, -1));
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  e2e::PtySession session("/usr/bin/setsid",
                          {"-w", test_paths::SpfortBin(), "DOCTOR", bbs.Path("node1/DOOR32.SYS"),
                           "/FD"},
                          game.path(), env, {{devNull, 0}, {devNull, 1}, {devNull, 2}});
  close(devNull);
  EXPECT_EQ(session.WaitForExit(kWait), 1);  // nobody to press a key
  const std::string log = game.Read("doctor.log");
  EXPECT_NE(log.find("Verdict: 1 problem:\r\n  1. the caller is to be on standard input and "
                     "output, but no caller is there (standard input is the null device: the "
                     "door would see him hang up at once; standard output is the null device: "
                     "the door would send him nothing)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("fix: start the door with the caller on standard input and output"),
            std::string::npos)
      << log;
}

TEST_F(DoctorE2E, AloneAtATerminalChecksTheGameDirectory) {
  // A bulletin path whose folder is missing, a file out of its form.
  game.Write("jackpot.dat", "\"a text\"\r\n");
  game.Write("sysop.cfg",
             "1000000,75,500,1,\"" + bbs.Path("missing/spfort.ans") + "\",\"spfort.asc\",3\r\n");
  game.Write("spfort.lck", "");
  const auto before = Files(game);
  // No BBS's variables: every door entry is shown.
  e2e::PtySession sysop(test_paths::SpfortBin(), {"DOCTOR"}, game.path(),
                        {"SPFORT_CLOCK=01-08-2024 10:00:00"});
  ASSERT_TRUE(ReadToTheEnd(sysop)) << sysop.ScreenText();
  const std::string log = game.Read("doctor.log");
  for (const std::string& line : {
           std::string("Verdict: 2 problems:"),
           std::string("jackpot.dat: NOT in its form (item 1: Type Mismatch)"),
           std::string("1 of the game's files are damaged (not in their form): jackpot.dat"),
           std::string("16 of the game's files read as the game reads them: in their form"),
           std::string("the nodes' lock (spfort.lck) was taken and let go"),
           "the colour bulletin \"" + bbs.Path("missing/spfort.ans") + "\": its folder \"" +
               bbs.Path("missing") + "\" does not exist",
           "fix: mkdir -p " + bbs.Path("missing") + " && chown ",
           std::string("the plain bulletin \"spfort.asc\": not there yet, can be written"),
           std::string("spfort.cfg line 2 (BBS name): \"Your BBS\""),
           std::string("[ !] spfort.cfg still holds the shipped placeholders \"Your BBS\" and "
                       "\"John Sysop\""),
           std::string("Synchronet:"), std::string("Mystic:"), std::string("WWIV:"),
           std::string("Magicka:"),
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  sysop.Send("x");
  EXPECT_EQ(sysop.WaitForExit(kWait), 1);
  EXPECT_EQ(Files(game), before);
}

TEST_F(DoctorE2E, ADropFileItCannotReadIsALineOfTheReport) {
  const auto before = Files(game);
  e2e::DoorCall call(game.path(), {"DOCTOR", bbs.Path("node1/DOOR32.SYS"), "/FD"},
                     env);
  e2e::PtySession& session = call.sysop;
  e2e::CallerLine& caller = call.caller;
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  const std::string log = game.Read("doctor.log");
  EXPECT_NE(log.find("PROBLEM: the start-up stops here: Error reading System File!! (" +
                     bbs.Path("node1/DOOR32.SYS") + ") (error 53"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", not found"), std::string::npos) << log;
  caller.HangUp();  // a hang-up ends the wait too
  EXPECT_EQ(session.WaitForExit(kWait), 1);
  EXPECT_EQ(Files(game), before);  // no PORCHW.ERR
}

// Drop files that contradict themselves or the line the door was handed:
// each warns, through the real descriptors (the caller on a socket pair as
// standard input and output).
TEST_F(DoctorE2E, ContradictionsOfTheDropFileWarn) {
  const std::string name45(45, 'N');
  struct Row {
    const char* id;
    std::string drop;  // DOOR32.SYS
    std::vector<std::string> args;
    std::string warning;
    bool problem = true;  // else a warning, which keeps the verdict
  };
  const Row rows[] = {
      {"socket type, handle -1", "2\n-1\n38400\nENiGMA 1/2\n7\nJohn Doe\nJ\n100\n60\n1\n1\n",
       {"/FD"}, "comm type 2 (a socket) with handle -1: there is no socket to take"},
      {"socket type, a handle not open", "2\n7\n38400\nX\n7\nJohn Doe\nJ\n100\n60\n1\n1\n", {},
       "handle 7, which is not open in the door"},
      {"serial type, a socket handle", "1\n0\n38400\nX\n7\nJohn Doe\nJ\n100\n60\n1\n1\n", {},
       "comm type 1 (a serial line) with handle 0, which is no open terminal"},
      // (Where line 4 names WWIV, the door reads them as the seconds they are.)
      {"seconds for minutes",
       "0\n-1\n38400\nSome BBS 5.9\n7\nJohn Doe\nJ\n100\n2940\n1\n1\n", {"/FD"},
       "2940 minutes left look like seconds (49 minutes)", false},
      {"a local type for a remote line", "0\n-1\n0\nX\n7\nJohn Doe\nJ\n100\n60\n1\n1\n",
       {"/FD"}, "the drop file makes this a local session"},
      {"a name longer than its field",
       "0\n-1\n38400\nX\n7\n" + name45 + "\nJ\n100\n60\n1\n1\n", {"/FD"},
       "45 characters long; players.dat keeps 40", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    bbs.Write("node1/DOOR32.SYS", row.drop);
    const auto before = Files(game);
    const auto bbsBefore = Files(bbs);
    std::vector<std::string> args = {"DOCTOR", bbs.Path("node1/DOOR32.SYS")};
    args.insert(args.end(), row.args.begin(), row.args.end());
    e2e::DoorCall call(game.path(), args, {"SPFORT_CLOCK=01-08-2024 10:00:00"});
    e2e::PtySession& session = call.sysop;
    e2e::CallerLine& caller = call.caller;
    // The caller sees the report, even where the door would send him nothing.
    EXPECT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
    const std::string log = game.Read("doctor.log");
    const size_t at = log.rfind(row.warning);  // its line among the details
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.compare(log.rfind("\n", at) + 1, 11, row.problem ? "  PROBLEM: " : "  WARNING: "),
              0)
        << log;
    EXPECT_NE(log.find(row.problem ? "Verdict: 1 problem:" : "Verdict: Ready."),
              std::string::npos)
        << log;
    caller.HangUp();
    session.Send("x");
    EXPECT_EQ(session.WaitForExit(kWait), row.problem ? 1 : 0);
    EXPECT_EQ(Files(game), before);
    EXPECT_EQ(Files(bbs), bbsBefore);
  }
}

}  // namespace

namespace {

// The name of the user a test's door runs as.
std::string UserName(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  return pw != nullptr ? pw->pw_name : std::to_string(uid);
}

}  // namespace

// DOCTOR's verdict and exit status in each kind of start-up directory a
// sysop may give it, alone at his terminal and as a door (the caller on a
// socket pair as standard input and output): a good game directory, an
// empty folder, a BBS's node folder, one this user cannot write. Nothing
// is written in any but the good one.
TEST_F(DoctorE2E, TheVerdictAndExitStatusOfEachStartUpDirectory) {
  namespace fs = std::filesystem;
  bbs.Write("node1/DOOR32.SYS", Door32Sys(0, -1));
  e2e::TempDir empty, locked;
  locked.CopyFrom(test_paths::DataDir());
  // Root may write anything: there the door runs as nobody, to whom the
  // folders are open to read only.
  const bool root = geteuid() == 0;
  const std::string user = root ? UserName(65534) : UserName(geteuid());
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(locked.path(), root ? readOnly | fs::perms::owner_write : readOnly);
  for (const std::string& open : {bbs.path(), bbs.Path("node1")})
    fs::permissions(open, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(bbs.Path("node1/DOOR32.SYS"), fs::perms::others_read, fs::perm_options::add);

  const std::string notAGame = " is not a game directory (no sysop.cfg)";
  struct Row {
    const char* id;
    std::string dir;
    bool asNobody;
    int status;
    std::vector<std::string> says;  // on the screen, in this order
  };
  const Row rows[] = {
      {"a game directory", game.path(), false, 0, {"Verdict: Ready.", "[ok] the game directory"}},
      {"an empty folder", empty.path(), false, 1,
       {"Verdict: 1 problem:", "1. the start-up directory " + empty.path() + notAGame,
        "fix: set it to the folder install.sh made",
        "Start-up Directory: <the game directory install.sh made>"}},
      {"the BBS's node folder", bbs.Path("node1"), false, 1,
       {"Verdict: 1 problem:", "1. the start-up directory " + bbs.Path("node1") + notAGame,
        "fix: set it to the folder install.sh made"}},
      {"a game directory this user cannot write", locked.path(), root, 1,
       {"Verdict: 1 problem:", "1. the game directory " + locked.path() + " cannot be written by " +
        user + " (Permission denied)",
        "fix: chown -R " + user + ": " + locked.path() + " (as root)"}},
  };
  for (const Row& row : rows) {
    for (const bool door : {false, true}) {
      SCOPED_TRACE(std::string(row.id) + (door ? ", as a door" : ", alone"));
      std::filesystem::remove(game.Path("doctor.log"));
      const auto before = Files(game), bbsBefore = Files(bbs), emptyBefore = Files(empty),
                 lockedBefore = Files(locked);
      std::vector<std::string> args = {test_paths::SpfortBin(), "DOCTOR"};
      if (door) {
        args.push_back(bbs.Path("node1/DOOR32.SYS"));
        args.push_back("/FD");
      }
      if (row.asNobody)
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
      const std::string program = row.asNobody ? "/usr/bin/setpriv" : args[0];
      if (!row.asNobody) args.erase(args.begin());
      // Alone, DOCTOR is not handed the line.
      e2e::DoorCall call(row.dir, args, {"SPFORT_CLOCK=01-08-2024 10:00:00"},
                         {.lineAs = door ? std::vector<int>{0, 1} : std::vector<int>{},
                          .program = program});
      e2e::PtySession& session = call.sysop;
      e2e::CallerLine& caller = call.caller;
      std::string screen;
      if (door) {
        ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
        screen = caller.Output();
        caller.Send("x");
      } else {
        ASSERT_TRUE(ReadToTheEnd(session)) << session.ScreenText();
        screen = session.Output();
        session.Send("x");
      }
      EXPECT_EQ(session.WaitForExit(kWait), row.status);
      const std::string shown = Unwrapped(screen);
      size_t at = 0;
      for (const std::string& line : row.says) {
        at = shown.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << shown;
        if (at == std::string::npos) break;
      }
      // An entry with a start-up directory that is no game directory is
      // not right, whatever else it gets right.
      if (row.dir != game.path() && row.dir != locked.path()) {
        EXPECT_EQ(shown.find("and it is right"), std::string::npos) << shown;
      }
      // The report is written to doctor.log of a good game directory only.
      EXPECT_EQ(Files(empty), emptyBefore);
      EXPECT_EQ(Files(bbs), bbsBefore);
      EXPECT_EQ(Files(locked), lockedBefore);
      EXPECT_EQ(Files(game), before);
      EXPECT_EQ(game.Has("doctor.log"), row.dir == game.path());
      EXPECT_FALSE(locked.Has("doctor.log"));
      caller.HangUp();
    }
  }
  fs::permissions(locked.path(), fs::perms::owner_all);
}

// WWIV hands telnet's Enter on as CR NUL, other BBSes as CR LF: each is
// one key at "-- more", so every screen of the report is shown for its
// own key, none skipped.
TEST_F(DoctorE2E, AnEnterOfTwoBytesTurnsOnePage) {
  bbs.Write("node1/DOOR32.SYS", e2e::Door32Sys(0, 4, "WWIV 5.9.0", "2940"));
  for (const std::string& enter : {std::string("\r\0", 2), std::string("\r\n")}) {
    SCOPED_TRACE(enter == "\r\n" ? "CR LF" : "CR NUL");
    e2e::DoorCall call(game.path(), {"DOCTOR", bbs.Path("node1/DOOR32.SYS"), "/FD"},
                       {"WWIV_INSTANCE=1", "SPFORT_CLOCK=01-08-2024 10:00:00"});
    e2e::PtySession& session = call.sysop;
    e2e::CallerLine& caller = call.caller;
    for (int i = 0; i < 100 && CountOf(caller.Output(), kMore) == 0; ++i) caller.Pump(50);
    ASSERT_EQ(CountOf(caller.Output(), kMore), 1u) << caller.Output();
    // The report is longer than three screens: one Enter brings the next
    // prompt, and that prompt waits.
    caller.Send(enter);
    for (int i = 0; i < 100 && CountOf(caller.Output(), kMore) < 2; ++i) caller.Pump(50);
    caller.Pump(500);
    EXPECT_EQ(CountOf(caller.Output(), kMore), 2u);
    caller.Send(enter);
    for (int i = 0; i < 100 && CountOf(caller.Output(), kMore) < 3; ++i) caller.Pump(50);
    caller.Pump(500);
    EXPECT_EQ(CountOf(caller.Output(), kMore), 3u);
    caller.HangUp();
    session.WaitForExit(kWait);
  }
}

// The files the configuration names, each judged with its fix and nothing
// written in their folders: web.cfg's page in a folder that does not
// exist, league.cfg's key readable by others and its inbound folder
// missing. Synchronet's entry names the install-xtrn.ini install.sh wrote
// into the game directory.
TEST_F(DoctorE2E, TheConfigurationsFilesEachWithItsFix) {
  namespace fs = std::filesystem;
  e2e::PtySession keygen(test_paths::SpfortBin(), {"LEAGUE", "KEYGEN"}, game.path());
  ASSERT_EQ(keygen.WaitForExit(kWait), 0) << keygen.Output();
  std::string key = keygen.Output();
  key = key.substr(0, key.find_first_of("\r\n"));
  ASSERT_EQ(key.size(), 64u) << keygen.Output();
  fs::permissions(game.Path("league.key"), fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::add);
  fs::create_directories(bbs.Path("outbound"));
  game.Write("league.cfg", "name Test League\naddress 1:100/1\nkey league.key\noutbound " +
                               bbs.Path("outbound") + "\ninbound " + bbs.Path("inbound") +
                               "\nmember 1:100/1 " + key + "\n");
  game.Write("web.cfg", bbs.Path("www/spfort.html") + "\n" + bbs.Path("outbound/spfort.json") +
                            "\n");
  game.Write("install-xtrn.ini", "[prog:SPFORT]\n");
  const auto before = Files(game);
  const auto bbsBefore = Files(bbs);
  e2e::PtySession sysop(test_paths::SpfortBin(), {"DOCTOR"}, game.path(),
                        {"SPFORT_CLOCK=01-08-2024 10:00:00"});
  ASSERT_TRUE(ReadToTheEnd(sysop)) << sysop.ScreenText();
  sysop.Send("x");
  EXPECT_EQ(sysop.WaitForExit(kWait), 1);
  const std::string log = game.Read("doctor.log");
  const std::string user = UserName(geteuid());
  for (const std::string& line : {
           std::string("Verdict: 3 problems:"),
           "web.cfg: the web page \"" + bbs.Path("www/spfort.html") + "\": its folder \"" +
               bbs.Path("www") + "\" does not exist",
           "fix: mkdir -p " + bbs.Path("www") + " && chown " + user + ": " + bbs.Path("www") +
               " (as root)",
           "the league's key \"league.key\" (" + user +
               "'s, mode 644) can be read by others than its owner",
           std::string("fix: chmod 600 league.key"),
           "the league's inbound folder \"" + bbs.Path("inbound") + "\" does not exist",
           "(or: jsexec install-xtrn " + game.path() +
               ", with the install-xtrn.ini install.sh wrote there)",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(Files(game), before);
  EXPECT_EQ(Files(bbs), bbsBefore);  // no probe file in the feed's folder
}

// ENiGMA½'s DOOR.SYS says "GR" on line 20: the game plays in ANSI colour,
// and the report says so rather than "ANSI: no".
TEST_F(DoctorE2E, EnigmasDoorSysGraphicsAreTheGamesAnsiColour) {
  std::filesystem::create_directories(bbs.Path("drop/node1"));
  bbs.Write("drop/node1/DOOR.SYS", e2e::DoorSys());
  e2e::DoorCall call(game.path(), {"DOCTOR", bbs.Path("drop/node1/DOOR.SYS"), "/FD"},
                     {"SPFORT_CLOCK=01-08-2024 10:00:00"});
  e2e::PtySession& session = call.sysop;
  e2e::CallerLine& caller = call.caller;
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  caller.Send("x");
  EXPECT_EQ(session.WaitForExit(kWait), 0);
  const std::string log = game.Read("doctor.log");
  EXPECT_NE(log.find("recognised: ENiGMA\xAB, because the drop file is in drop/node<N>/"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("the caller's terminal, as the drop file says: line 20 \"GR\": colour; the "
                     "game plays in ANSI colour all the same"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("ANSI: no"), std::string::npos) << log;
  // ENiGMA½'s name reaches the caller as the BBS writes it.
  EXPECT_NE(Unwrapped(caller.Output()).find("recognised: ENiGMA\xAB"), std::string::npos);
}

// WWIV in exec mode "none": standard input /dev/null, standard output
// WWIV's own log, the caller's socket handed on as DOOR32.SYS's handle with
// comm type 0. The door plays on that socket, and DOCTOR says so, and that
// the chain is right; nothing goes into the log.
TEST_F(DoctorE2E, WwivsExecModeNoneIsTheInheritedSocket) {
  bbs.Write("node1/door32.sys", e2e::Door32Sys(0, 4, "WWIV 5.9.0", "2940"));
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string wwivLog = bbs.Path("wwivd.log");
  const int logFd = open(wwivLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(logFd, 0);
  e2e::DoorCall call(game.path(), {"DOCTOR", bbs.Path("node1/door32.sys"), "/FD"},
                     {"WWIV_INSTANCE=1", "SPFORT_CONSOLE=none", "SPFORT_CLOCK=01-08-2024 10:00:00"},
                     {.lineAs = {4}, .more = {{devNull, 0}, {logFd, 1}}});
  close(devNull);
  close(logFd);
  e2e::PtySession& session = call.sysop;
  e2e::CallerLine& caller = call.caller;
  ASSERT_TRUE(ReadToTheEnd(caller)) << caller.ScreenText();
  caller.Send("x");
  EXPECT_EQ(session.WaitForExit(kWait), 0);
  const std::string log = game.Read("doctor.log");
  for (const std::string& line : {
           std::string("Verdict: Ready."),
           std::string("the caller is on the socket of the drop file's handle 4, because "
                       "DOOR32.SYS comm type 0 names an open socket (handle 4) and standard "
                       "input and output are no line"),
           std::string("[ok] the door was started by WWIV's chain with Exec Mode none, the "
                       "caller's socket handed on in door32.sys, and it is right"),
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("the door does not use that socket"), std::string::npos) << log;
  EXPECT_EQ(bbs.Read("wwivd.log"), "");
}
