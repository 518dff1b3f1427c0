// bbs_door_e2e_test.cpp -- the built door started as Linux BBSes start it:
// a drop file in a BBS folder, the caller on a socket pair, a cooked
// pseudo-terminal, a TCP socket with a real telnet client, or a COM port
// named by SPFORT_COM1, and the sysop on another pseudo-terminal or none.
// Each plays a few keys, hangs up or leaves, and the files are checked.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/drop_files.h"
#include "e2e/headless_door.h"
#include "e2e/pty_session.h"
#include "platform/monotonic_clock.h"
#include "test_paths.h"

namespace {

using namespace std::literals;

constexpr int kWait = 10000;  // generous: a loaded machine

using e2e::Door32Sys;
using e2e::DoorSys;
using e2e::Lines;

class BbsDoorE2E : public ::testing::Test {
 protected:
  void SetUp() override { Lay(game, bbs); }

  // A game directory made from data/ whose configuration names the drop
  // file of node 2 of the BBS folder.
  static void Lay(const e2e::TempDir& gameDir, const e2e::TempDir& bbsDir) {
    gameDir.CopyFrom(test_paths::DataDir());
    gameDir.Write("spfort.cfg", bbsDir.path() +
                                    "/node%PCBNODE%/DOOR.SYS\r\nTest BBS\r\nThe\r\nSysop\r\n");
    mkdir(bbsDir.Path("node2").c_str(), 0755);
  }

  // The game's files are whole after any ending.
  void ExpectGameFilesWhole() { ExpectGameFilesWhole(game); }
  static void ExpectGameFilesWhole(const e2e::TempDir& game) {
    const std::string players = game.Read("players.dat");
    EXPECT_FALSE(players.empty());
    EXPECT_EQ(players.size() % 62, 0u);
    EXPECT_NE(game.Read("jackpot.dat").find("\r\n"), std::string::npos);
    EXPECT_EQ(game.Read("sfhigh.dat").back(), '\n');
    EXPECT_FALSE(game.Has("PORCHW.ERR")) << game.Read("PORCHW.ERR");
  }

  // Title screen passed, the first spin played.
  template <typename Line>
  void PlayASpin(Line& caller) {
    ASSERT_TRUE(caller.WaitForText("more time(s) today!", kWait)) << caller.ScreenText();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForText("$500", kWait)) << caller.ScreenText();
    caller.Send("1");
    ASSERT_TRUE(caller.WaitForText("Plays: 74", kWait)) << caller.ScreenText();
  }

  // To the end: Q, no other round, no top ten.
  template <typename Line>
  void Leave(Line& caller) {
    caller.Send("q");
    ASSERT_TRUE(caller.WaitForText("play another round??", kWait)) << caller.ScreenText();
    caller.Send("n");
    ASSERT_TRUE(caller.WaitForText("TOP TEN", kWait)) << caller.ScreenText();
    caller.Send("n");
  }

  const std::vector<std::string> env_ = {"SPFORT_CLOCK=01-08-2024 10:00:00", "PCBNODE=2"};
  e2e::TempDir game, bbs;
};

// True once the caller's screen shows `text`; both ends are read while it
// is waited for, as a caller's client and a sysop's terminal read all the
// time.
bool CallerSees(e2e::CallerLine& line, e2e::PtySession& sysop, const std::string& text) {
  for (int i = 0; i < kWait / 50; ++i) {
    if (line.WaitForText(text, 40)) return true;
    sysop.Pump(10);
  }
  return false;
}

// Nothing meant for the sysop ever reaches the caller.
void ExpectNothingOfTheSysop(const std::string& toCaller) {
  EXPECT_EQ(toCaller.find("\x1b[?1049h"), std::string::npos);  // alternate screen
  EXPECT_EQ(toCaller.find("HOME=Help"), std::string::npos);     // status rows
  EXPECT_EQ(toCaller.find("\x1b" "7"), std::string::npos);      // cursor saves
  EXPECT_EQ(toCaller.find("Carrier lost"), std::string::npos);
}

TEST_F(BbsDoorE2E, CallerOnASocketPairSysopOnATerminal) {
  // The configuration names the drop file with a placeholder and in
  // upper case; the BBS wrote it in lower case.
  bbs.Write("node2/door.sys", DoorSys());
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env_);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  PlayASpin(line);
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  EXPECT_TRUE(sysop.WaitForText("Plays: 74", kWait));
  // Nobody read the sysop's terminal while the caller played: it may have
  // been left behind and be drawn afresh now.
  EXPECT_TRUE(sysop.WaitForText(") JOHN DOE", kWait)) << sysop.Row(24);
  // The caller's bytes are never the sysop's keys (F8 would end the run)
  // and never reach the sysop's terminal as control sequences: a flood of
  // escapes, telnet commands and high bytes changes nothing.
  std::string flood = "\x1b[19~\x1b]0;PWNED\x07\x1b[2J\x1b[?1049l\xff\xfb\x01";
  for (int i = 0; i < 20000; ++i) flood += static_cast<char>(128 + i % 128);
  line.Send(flood);
  line.Pump(500);
  EXPECT_EQ(sysop.Output().find("PWNED"), std::string::npos);
  EXPECT_EQ(sysop.Output().find("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(sysop.WaitForText("HOME=Help", kWait));  // its letters were the caller's keys
  line.HangUp();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  EXPECT_NE(sysop.ScreenText().find("Carrier lost ... Loading Test BBS"), std::string::npos)
      << sysop.ScreenText();
  ExpectNothingOfTheSysop(line.Output());

  const std::vector<std::string> back = Lines(bbs.Read("node2/door.sys"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[0], "COM1:");
  EXPECT_EQ(back[9], "JOHN DOE");
  EXPECT_EQ(back[18], "60");  // minutes left
  EXPECT_FALSE(bbs.Has("node2/DOOR.SYS.tmp"));
  ExpectGameFilesWhole();
  EXPECT_NE(game.Read("spfort.log").find("JOHN DOE entered door at 10:00:0"), std::string::npos);
}

TEST_F(BbsDoorE2E, CallerOnTheBbsCookedTerminalAsStdio) {
  // As ENiGMA½ runs a door: argv [door, drop file, node], the caller on a
  // cooked pseudo-terminal that is also the controlling terminal, no
  // "/FD", DOOR32.SYS saying telnet with handle -1. The door plays
  // headless there and a hang-up sends SIGHUP.
  bbs.Write("node2/DOOR32.SYS", Door32Sys(2, -1));
  e2e::PtySession caller(test_paths::SpfortBin(), {bbs.Path("node2/DOOR32.SYS"), "1"},
                         game.path(), env_);
  PlayASpin(caller);  // keys act at once: the terminal is raw now
  EXPECT_EQ(caller.Output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(caller.ScreenText().find("HOME=Help"), std::string::npos);
  EXPECT_EQ(caller.ScreenText().find("1$"), std::string::npos);  // no echo of the key
  caller.Signal(SIGHUP);
  EXPECT_EQ(caller.WaitForExit(kWait), 0);
  ExpectNothingOfTheSysop(caller.Output());
  const std::vector<std::string> back = Lines(bbs.Read("node2/DOOR32.SYS"));
  ASSERT_GE(back.size(), 11u);
  EXPECT_EQ(back[0], "2");
  EXPECT_EQ(back[8], "60");
  ExpectGameFilesWhole();
}

// BBSes end a door whose caller hung up with a signal: SIGHUP (ENiGMA½,
// Synchronet first), SIGTERM (the Maximus fork at once, Synchronet five
// seconds later). Either ends the run as the hang-up it is: the drop file
// written back, exit code 0, the sysop's terminal given back.
TEST_F(BbsDoorE2E, TheBbsSignalAtAHangUpEndsTheRunInOrder) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    e2e::TempDir gameDir, bbsDir;
    Lay(gameDir, bbsDir);
    bbsDir.Write("node2/DOOR32.SYS", Door32Sys(0, -1));
    e2e::DoorCall call(gameDir.path(), {bbsDir.Path("node2/DOOR32.SYS"), "/FD"}, env_);
    e2e::PtySession& sysop = call.sysop;
    e2e::CallerLine& line = call.caller;
    PlayASpin(line);
    sysop.Signal(sig);
    EXPECT_EQ(sysop.WaitForExit(kWait), 0);
    // Written back (with CR LF, where the BBS wrote LF).
    EXPECT_EQ(bbsDir.Read("node2/DOOR32.SYS").substr(0, 3), "0\r\n");
    EXPECT_NE(sysop.Output().find("\x1b[?1049l"), std::string::npos);  // the screen given back
    ExpectGameFilesWhole(gameDir);
  }
}

// Each door entry of the README's "Installing under each BBS" table,
// started the same way: the command line as the BBS runs it, its drop file
// where and as it writes it, the caller on the BBS's cooked
// pseudo-terminal, and the BBS's hang-up.
TEST_F(BbsDoorE2E, EachBbsDoorEntryOfTheReadme) {
  struct Entry {
    const char* bbs;
    const char* dropName;   // in the node folder
    std::string drop;
    std::string command;    // argv split at blanks, or for the shell named
                            // first; GAME, NODE and BIN filled in
    bool sighup;            // the BBS signals; else it closes its side
  };
  const Entry entries[] = {
      {"Synchronet (Standard I/O)", "DOOR32.SYS", Door32Sys(0, -1), "BIN NODE/DOOR32.SYS /FD",
       true},
      {"Mystic (D3)", "door32.sys", Door32Sys(2, 0),
       "/bin/sh -c cd GAME && exec BIN NODE/door32.sys /FD", false},
      {"ENiGMA (abracadabra, stdio)", "DOOR.SYS", DoorSys(), "BIN NODE/DOOR.SYS /FD", true},
      // 1000 minutes left, in seconds: more than a 16-bit count of minutes.
      {"WWIV (STDIO)", "door32.sys", Door32Sys(0, 4, "WWIV 5.9.0", "60000"),
       "/bin/bash -c cd GAME && exec BIN NODE/door32.sys /FD", false},
      {"Talisman (RUNDOOR script)", "door.sys", DoorSys(), "NODE/spfort.sh 2", false},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.bbs);
    e2e::TempDir gameDir, bbsDir;
    Lay(gameDir, bbsDir);
    bbsDir.Write(std::string("node2/") + e.dropName, e.drop);
    auto fill = [&](std::string text) {
      for (auto [mark, value] : {std::pair<std::string, std::string>{"GAME", gameDir.path()},
                                 {"NODE", bbsDir.Path("node2")},
                                 {"BIN", test_paths::SpfortBin()}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, mark.size(), value);
      return text;
    };
    // Talisman's script gets the node number.
    bbsDir.Write("node2/spfort.sh",
                 fill("#!/bin/sh\ncd GAME && exec BIN " + bbsDir.path() + "/node$1/door.sys /FD\n"));
    chmod(bbsDir.Path("node2/spfort.sh").c_str(), 0755);
    std::vector<std::string> argv;
    const std::string command = fill(e.command);
    if (command.find(" -c ") != std::string::npos) {
      const size_t c = command.find(" -c ");
      argv = {command.substr(0, c), "-c", command.substr(c + 4)};
    } else {
      for (size_t at = 0; at < command.size();) {
        size_t end = command.find(' ', at);
        if (end == std::string::npos) end = command.size();
        argv.push_back(command.substr(at, end - at));
        at = end + 1;
      }
    }
    const std::string program = argv.front();
    argv.erase(argv.begin());
    e2e::PtySession caller(program, argv, gameDir.path(), env_);
    PlayASpin(caller);
    EXPECT_EQ(caller.ScreenText().find("HOME=Help"), std::string::npos);
    if (e.sighup) {
      caller.Signal(SIGHUP);
    } else {
      caller.CloseTerminal();
    }
    EXPECT_EQ(caller.WaitForExit(kWait), 0);
    ExpectNothingOfTheSysop(caller.Output());
    const std::vector<std::string> back = Lines(bbsDir.Read(std::string("node2/") + e.dropName));
    EXPECT_GE(back.size(), 11u);
    EXPECT_EQ(back[0], e.drop.substr(0, e.drop.find_first_of("\r\n")));
    // The time left comes back as it was read: no minute has passed.
    EXPECT_EQ(back[8], Lines(e.drop)[8]);
    ExpectGameFilesWhole(gameDir);
  }
}

TEST_F(BbsDoorE2E, CallerOnATcpSocketHandedOverInDoor32SysWithARealTelnetClient) {
  // A BBS that accepted a telnet caller and hands the socket over as
  // descriptor 3; the door's standard input and output are /dev/null.
  int port = 0;
  const int listener = e2e::ListenOnLoopback(&port);
  ASSERT_GE(listener, 0);
  // "-port": telnet negotiates its options at the start, as on port 23.
  e2e::PtySession telnet("/usr/bin/telnet", {"--", "127.0.0.1", "-" + std::to_string(port)});
  // A client that never connects (none installed, say) fails the test
  // instead of holding it.
  pollfd connecting{listener, POLLIN, 0};
  ASSERT_EQ(poll(&connecting, 1, kWait), 1) << "telnet never connected: " << telnet.ScreenText();
  const int bbsSide = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(bbsSide, 0);
  const int handed = dup(bbsSide);  // inherited by the door
  bbs.Write("node2/DOOR32.SYS", Door32Sys(2, 3));
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const std::unique_ptr<e2e::PtySession> door =
      e2e::StartDoor(handed, game.path(), {bbs.Path("node2/DOOR32.SYS")}, env_,
                     {.lineAs = {3}, .more = {{devNull, 0}, {devNull, 1}}});
  close(devNull);
  e2e::PtySession& sysop = *door;

  ASSERT_TRUE(telnet.WaitForText("more time(s) today!", kWait)) << telnet.ScreenText();
  telnet.Send("\r");  // in telnet's line mode: CR LF, one Enter
  ASSERT_TRUE(telnet.WaitForText("$500", kWait)) << telnet.ScreenText();
  // Character at a time from here; Enter is then CR NUL.
  telnet.Send("\x1d");
  ASSERT_TRUE(telnet.WaitForText("telnet>", kWait));
  telnet.Send("mode character\r");
  telnet.Pump(300);
  telnet.Send("1");
  ASSERT_TRUE(telnet.WaitForText("Plays: 74", kWait)) << telnet.ScreenText();
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  Leave(telnet);
  ASSERT_TRUE(telnet.WaitForText("Thank you for using Spinfortune!", kWait));
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  // The door left the socket open: the BBS takes its caller back.
  const char back[] = "\r\nBACK AT THE BBS MENU\r\n";
  EXPECT_EQ(send(bbsSide, back, sizeof back - 1, MSG_NOSIGNAL),
            static_cast<ssize_t>(sizeof back - 1));
  EXPECT_TRUE(telnet.WaitForText("BACK AT THE BBS MENU", kWait)) << telnet.ScreenText();
  close(bbsSide);
  ExpectNothingOfTheSysop(telnet.Output());
  EXPECT_EQ(Lines(bbs.Read("node2/DOOR32.SYS"))[8], "60");
  ExpectGameFilesWhole();
}

// WWIV in exec mode "none": the door inherits the caller's socket as
// DOOR32.SYS's handle with comm type 0, standard input is /dev/null and
// standard output WWIV's own log. The socket is the caller's line: the game
// reaches him there, and nothing of it goes into the log.
TEST_F(BbsDoorE2E, WwivExecModeNoneTheInheritedSocketIsTheCallersLine) {
  bbs.Write("node2/door32.sys", Door32Sys(0, 4, "WWIV 5.9.0", "2940"));
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string log = bbs.Path("wwivd.log");
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(logFd, 0);
  std::vector<std::string> env = env_;
  env.push_back("SPFORT_CONSOLE=none");
  e2e::DoorCall call(game.path(), {bbs.Path("node2/door32.sys"), "/FD"}, env,
                     {.lineAs = {4}, .more = {{devNull, 0}, {logFd, 1}}});
  close(devNull);
  close(logFd);
  e2e::PtySession& run = call.sysop;
  e2e::CallerLine& line = call.caller;
  PlayASpin(line);
  Leave(line);
  ASSERT_TRUE(line.WaitForText("Thank you for using Spinfortune!", kWait)) << line.ScreenText();
  EXPECT_EQ(run.WaitForExit(kWait), 0);
  EXPECT_EQ(bbs.Read("wwivd.log"), "");
  ExpectNothingOfTheSysop(line.Output());
  EXPECT_EQ(Lines(bbs.Read("node2/door32.sys"))[8].substr(0, 2), "29");  // seconds, as WWIV's
  ExpectGameFilesWhole();
}

TEST_F(BbsDoorE2E, CallerOnAPseudoTerminalNamedBySpfortCom1) {
  bbs.Write("node2/DOOR.SYS", DoorSys("COM1:"));
  // No "/FD": the door opens COM1 itself.
  e2e::DoorCall call(game.path(), {"spfort.cfg"}, env_, {.com1 = true});
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  PlayASpin(line);
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  line.HangUp();  // the line drops
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  EXPECT_NE(sysop.ScreenText().find("Carrier lost"), std::string::npos) << sysop.ScreenText();
  EXPECT_EQ(Lines(bbs.Read("node2/DOOR.SYS")).size(), 52u);
  ExpectGameFilesWhole();
}

// A daemon that answered the modem made the line its controlling terminal
// and starts the door with standard input and output on /dev/null: the line
// is the caller's all the same. The door runs headless -- no status rows,
// no alternate screen, no shell for the caller's F5 -- and `spfort WATCH`
// is the sysop's way in.
TEST_F(BbsDoorE2E, ASerialLineThatIsTheControllingTerminalIsNeverTheSysops) {
  bbs.Write("node2/DOOR.SYS", DoorSys("COM1:"));
  game.Write("shell.sh", "#!/bin/sh\ntouch shell.ran\n");
  chmod(game.Path("shell.sh").c_str(), 0700);
  const e2e::SerialLine com1 = e2e::PseudoTerminalLine();
  ASSERT_GE(com1.door, 0);
  std::vector<std::string> env = env_;
  env.push_back("SPFORT_COM1=" + com1.device);
  env.push_back("SHELL=" + game.Path("shell.sh"));
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  e2e::HeadlessDoor door(game.path(), {"spfort.cfg"}, env, devNull, com1.door);
  close(devNull);
  close(com1.door);
  e2e::CallerLine line(com1.caller);
  PlayASpin(line);
  // F5, the sysop's shell were he at this terminal, a few times: were the
  // line the console too, either reading of it might take the key.
  for (int i = 0; i < 5; ++i) {
    line.Send("\x1b[15~");
    line.Pump(300);
  }
  EXPECT_FALSE(game.Has("shell.ran"));
  ExpectNothingOfTheSysop(line.Output());
  e2e::PtySession watcher(test_paths::SpfortBin(), {"WATCH"}, game.path());
  ASSERT_TRUE(watcher.WaitForText("HOME=Help", kWait)) << watcher.ScreenText();
  line.Send("1");
  EXPECT_TRUE(line.WaitForText("Plays: 73", kWait)) << line.ScreenText();
  EXPECT_TRUE(watcher.WaitForText("Plays: 73", kWait)) << watcher.ScreenText();
  const std::string toCaller = line.Output();
  line.HangUp();  // the line drops
  EXPECT_EQ(door.WaitForExit(line, kWait), 0);
  EXPECT_EQ(watcher.WaitForExit(kWait), 0);
  ExpectNothingOfTheSysop(toCaller);
  EXPECT_FALSE(game.Has("shell.ran"));
  EXPECT_EQ(Lines(bbs.Read("node2/DOOR.SYS")).size(), 52u);
  ExpectGameFilesWhole();
}

// Until the drop file is read the door cannot know where its caller is. A
// caller on the BBS's pseudo-terminal (standard input and output, and the
// controlling terminal too) never gets a byte meant for the sysop's
// screen, not even at start-up: up to the title he receives exactly what
// a door without any sysop's screen sends him.
// A start-up that fails before the drop file is read, on a terminal that
// may be the caller's: nothing of the sysop's screen is drawn there, but
// the reason is printed as one plain line when the door ends, so a sysop
// trying his door entry by hand learns why it ended.
TEST_F(BbsDoorE2E, AStartUpThatFailsSaysWhyInOnePlainLine) {
  game.Write("nodrop.cfg", "/no/such/node/DOOR.SYS\r\nTest BBS\r\nThe\r\nSysop\r\n");
  game.Write("oddname.cfg", bbs.Path("node2/DOOR.TXT") + "\r\nTest BBS\r\nThe\r\nSysop\r\n");
  const struct {
    std::vector<std::string> args;
    const char* reason;
    int code;
  } cases[] = {
      {{}, "spfort: No Configuration file has been specified!", 2},
      {{"NOSUCH.CFG", "/FD"}, "spfort: error 53 (File not found) in line", 0},
      {{"nodrop.cfg", "/FD"}, "spfort: error 53 (File not found) in line", 0},
      {{"oddname.cfg"}, "spfort: Configuration error!  You must specify the path", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    e2e::PtySession door(test_paths::SpfortBin(), c.args, game.path(), env_);
    EXPECT_EQ(door.WaitForExit(kWait), c.code);
    const std::string out = door.Output();
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    ExpectNothingOfTheSysop(out);
  }
}

TEST_F(BbsDoorE2E, AStdioCallerGetsNothingOfTheSysopsScreenAtStartUp) {
  struct Start {
    const char* how;
    const char* dropName;  // in the node folder, named in spfort.cfg
    std::string drop;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Start starts[] = {
      {"DOOR32.SYS named in spfort.cfg, no /FD", "DOOR32.SYS", Door32Sys(0, -1),
       {"SPFORT.CFG"}, {}},
      {"COM1 that is the controlling terminal", "DOOR.SYS", DoorSys("COM1:"),
       {"SPFORT.CFG"}, {"SPFORT_COM1=/dev/tty"}},
      {"DOOR.SYS with /FD", "DOOR.SYS", DoorSys(), {"SPFORT.CFG", "/FD"}, {}},
  };
  // What the caller's terminal receives up to the end of the title.
  auto firstBytes = [&](const Start& start, bool headless) {
    e2e::TempDir gameDir, bbsDir;
    Lay(gameDir, bbsDir);
    const std::string drop = bbsDir.Path(std::string("node2/") + start.dropName);
    gameDir.Write("spfort.cfg", drop + "\r\nTest BBS\r\nThe\r\nSysop\r\n");
    bbsDir.Write(std::string("node2/") + start.dropName, start.drop);
    std::vector<std::string> env = env_;
    env.insert(env.end(), start.env.begin(), start.env.end());
    if (headless) env.push_back("SPFORT_CONSOLE=none");
    e2e::PtySession caller(test_paths::SpfortBin(), start.args, gameDir.path(), env);
    EXPECT_TRUE(caller.WaitForText("more time(s) today!", kWait)) << caller.ScreenText();
    const std::string bytes = caller.Output();
    caller.Signal(SIGHUP);
    EXPECT_EQ(caller.WaitForExit(kWait), 0);
    ExpectGameFilesWhole(gameDir);
    return bytes.substr(0, bytes.find("today!"));
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.how);
    const std::string bytes = firstBytes(start, false);
    ExpectNothingOfTheSysop(bytes);
    EXPECT_TRUE(bytes == firstBytes(start, true)) << bytes.substr(0, 80);
  }
}

TEST_F(BbsDoorE2E, HeadlessWithAUtf8Caller) {
  bbs.Write("node2/DOOR32.SYS", Door32Sys(0, -1));
  std::vector<std::string> env = env_;
  env.push_back("SPFORT_CONSOLE=none");
  env.push_back("SPFORT_CALLER=utf8");
  e2e::DoorCall call(game.path(), {bbs.Path("node2/DOOR32.SYS"), "/FD"}, env, {.utf8 = true});
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  PlayASpin(line);
  Leave(line);
  EXPECT_TRUE(line.WaitForText("Thank you for using Spinfortune!", kWait)) << line.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  // The reels' block characters as UTF-8, never as code page 437 bytes.
  EXPECT_NE(line.Output().find("\xe2\x96\x88"), std::string::npos);  // U+2588
  EXPECT_EQ(line.Output().find("\xdb\xdb"), std::string::npos);
  // Nothing at all on the terminal the door runs on.
  EXPECT_EQ(sysop.ScreenText().find_first_not_of("\n "), std::string::npos) << sysop.ScreenText();
  ExpectNothingOfTheSysop(line.Output());
  EXPECT_EQ(Lines(bbs.Read("node2/DOOR32.SYS"))[8], "60");
  ExpectGameFilesWhole();
}

TEST_F(BbsDoorE2E, AHangUpAtAnyMomentEndsTheRunInOrder) {
  struct Moment {
    const char* name;
    int keysBefore;  // 0 at the title, 1 after a spin, 2 at the questions, 3 leaving
    bool stopReading;  // the caller stops reading first (the door sends into a full buffer)
  };
  const Moment moments[] = {{"at the title", 0, false},
                            {"after a spin", 1, false},
                            {"while a screen is sent", 1, true},
                            {"at the end-of-session question", 2, false},
                            {"during the farewell", 3, false}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    e2e::TempDir gameDir, bbsDir;
    Lay(gameDir, bbsDir);
    bbsDir.Write("node2/door.sys", DoorSys());
    e2e::DoorCall call(gameDir.path(), {"SPFORT.CFG", "/FD"}, env_, {.bufferBytes = 4096});
    e2e::PtySession& sysop = call.sysop;
    e2e::CallerLine& line = call.caller;
    if (m.keysBefore == 0) {
      ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait));
    } else {
      PlayASpin(line);
    }
    if (m.keysBefore == 2) {
      line.Send("q");
      ASSERT_TRUE(line.WaitForText("play another round??", kWait));
    }
    if (m.keysBefore == 3) line.Send("qnn");
    if (m.stopReading) line.Send("?");  // the help screen, never read
    sysop.Pump(300);
    line.HangUp();
    EXPECT_EQ(sysop.WaitForExit(kWait), 0);
    EXPECT_EQ(Lines(bbsDir.Read("node2/door.sys")).size(), 52u);
    ExpectGameFilesWhole(gameDir);
  }
}

// ---- The sysop at the keyboard of a remote session ---------------------------

TEST_F(BbsDoorE2E, SysopKeysChangeTheWrittenBackDropFile) {
  bbs.Write("node2/door.sys", DoorSys());
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env_);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  // Ten minutes more, three levels up, printer on, page bell off, alarm on.
  sysop.Send("\x1b[A\x1b[A\x1b[C\x1b[C\x1b[C");
  ASSERT_TRUE(sysop.WaitForText("Sec(0)=103", kWait)) << sysop.Row(25);
  ASSERT_TRUE(sysop.WaitForText("HOME=Help   70", kWait)) << sysop.Row(25);
  sysop.Send("\x1bOR\x1bOS\x1b[18~");
  ASSERT_TRUE(sysop.WaitForText("F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]", kWait))
      << sysop.Row(25);
  sysop.Send("\x1b[19~");  // F8: back to the BBS
  ASSERT_TRUE(line.WaitForText("Thank you for using Spinfortune!", kWait)) << line.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  ExpectNothingOfTheSysop(line.Output());
  const std::vector<std::string> back = Lines(bbs.Read("node2/door.sys"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[6], "Y");    // printer
  EXPECT_EQ(back[7], "N");    // page bell
  EXPECT_EQ(back[8], "Y");    // caller alarm
  EXPECT_EQ(back[14], "103");  // security level
  EXPECT_EQ(back[18], "70");   // minutes left
}

TEST_F(BbsDoorE2E, ChatLinesReachBothSidesAndTheShellStaysOnTheSysopsTerminal) {
  bbs.Write("node2/door.sys", DoorSys());
  game.Write("shell.sh", "#!/bin/sh\necho 'in the sysop shell'\nread line\necho \"$line\" > shell.ran\n");
  chmod(game.Path("shell.sh").c_str(), 0700);
  std::vector<std::string> env = env_;
  env.push_back("SHELL=" + game.Path("shell.sh"));
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  // Both screens are read while either is waited for, as a sysop's
  // terminal and a caller's client read all the time.
  auto callerSees = [&](const std::string& text) { return CallerSees(line, sysop, text); };
  auto sysopSees = [&](const std::string& text) {
    for (int i = 0; i < kWait / 50; ++i) {
      if (sysop.WaitForText(text, 40)) return true;
      line.Pump(10);
    }
    return false;
  };
  ASSERT_TRUE(callerSees("more time(s) today!")) << line.ScreenText();
  ASSERT_TRUE(sysopSees("HOME=Help")) << sysop.ScreenText();

  sysop.Send("\x1b[21~");  // F10
  ASSERT_TRUE(callerSees("Sysop CHAT active at 10:00")) << line.ScreenText();
  sysop.Send("hello caller\r");
  ASSERT_TRUE(callerSees("hello caller")) << line.ScreenText();
  // His keys wait for the sysop's Enter: a key from each side in the same
  // moment keeps only the sysop's.
  for (int i = 0; i < kWait / 10 && sysop.Cursor() != std::make_pair(4, 1); ++i) sysop.Pump(10);
  line.Send("hi sysop\x1b\r");  // his Esc ends nothing
  ASSERT_TRUE(sysopSees("hi sysop")) << sysop.ScreenText();
  line.Send("still here\r");
  ASSERT_TRUE(sysopSees("still here")) << sysop.ScreenText();
  EXPECT_EQ(line.ScreenText().find("CHAT ended"), std::string::npos);
  sysop.Send("\x1b");
  ASSERT_TRUE(callerSees("Sysop CHAT ended at 10:0")) << line.ScreenText();
  line.Send("\r");  // the Enter prompt after the chat
  ASSERT_TRUE(callerSees("more time(s) today!")) << line.ScreenText();
  EXPECT_EQ(line.ScreenText().find("hello caller"), std::string::npos);  // his screen back

  // The shell: on the sysop's terminal, the caller told to wait; what he
  // types meanwhile never reaches it.
  sysop.Send("\x1b[15~");  // F5
  ASSERT_TRUE(callerSees("Sysop has exited to DOS ...")) << line.ScreenText();
  ASSERT_TRUE(sysopSees("in the sysop shell")) << sysop.ScreenText();
  line.Send("from the caller");
  line.Pump(300);
  sysop.Send("from the sysop\r");
  ASSERT_TRUE(callerSees("I'm back. Thanks for waiting!")) << line.ScreenText();
  EXPECT_EQ(game.Read("shell.ran"), "from the sysop\n");
  EXPECT_EQ(line.Output().find("in the sysop shell"), std::string::npos);
  line.Send("\r");
  ASSERT_TRUE(callerSees("more time(s) today!")) << line.ScreenText();
  line.HangUp();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  ExpectNothingOfTheSysop(line.Output());
  EXPECT_EQ(Lines(bbs.Read("node2/door.sys")).size(), 52u);
  ExpectGameFilesWhole();
}

// What a hostile caller sends: escape sequences for the sysop's terminal
// (window title, device attributes, reset, APC and PM strings, C1 CSI,
// mouse reports, colour), the sysop's own keys (F8, F10, Alt-X, Home,
// Ctrl-Left) and telnet commands of every shape. None holds a byte that
// acts at a prompt (see Noise), so the session goes where the test leads.
// (string views: some hold NUL bytes)
constexpr std::string_view kHostile[] = {
    "\x1b]0;**\x07"sv, "\x1b]2;**\x1b\\"sv, "\x1b[c"sv, "\x1b[>c"sv, "\x1b" "c"sv, "\x1b_**\x1b\\"sv,
    "\x1b^**\x1b\\"sv, "\x9b" "2J"sv, "\x1b[?1000;1006l"sv, "\x1b[31m**"sv, "\x1b[19~"sv, "\x1b[21~"sv,
    "\x1bx"sv, "\x1b[1~"sv, "\x1b[1;5D"sv, "\xff\xfb\x01"sv, "\xff\xfd\x22"sv,
    "\xff\xfa\x18\x00**\xff\xf0"sv, "\xff\xf6"sv, "\xff\xf1"sv, "\xff\xff"sv, "\x00\x00\x00"sv,
    "\x08\x08\x7f\x7f"sv};

// Random bytes that none of the prompts acts on (no Enter, no command
// letter, no digit or sign of a bet, no IAC, which would swallow what
// follows).
std::string Noise(std::mt19937& rng, size_t count) {
  const std::string acting = "\r\n0123456789.-+eEqQsShHpPrRvVyYnN";
  std::string out;
  while (out.size() < count) {
    const char c = static_cast<char>(rng() & 0xFF);
    if (static_cast<unsigned char>(c) != 0xFF && acting.find(c) == std::string::npos)
      out += c;
  }
  return out;
}

TEST_F(BbsDoorE2E, AHostileCallerAtEveryPromptCannotCrashHangOrReachTheSysop) {
  // CUSTOM play, so the bet entry is one of the prompts.
  const std::vector<std::string> cfg = Lines(game.Read("sysop.cfg"));
  std::string custom;
  for (size_t i = 0; i < cfg.size(); ++i) custom += (i == 3 ? "2" : cfg[i]) + "\r\n";
  game.Write("sysop.cfg", custom);
  bbs.Write("node2/door.sys", DoorSys());
  // A telnet line, as a BBS's telnet server hands it over.
  std::vector<std::string> env = env_;
  env.push_back("SPFORT_TELNET=1");
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  // A door that hangs up while the test still writes fails the checks
  // below rather than killing the test.
  signal(SIGPIPE, SIG_IGN);
  std::mt19937 rng(20261224);
  // Everything at once: each hostile sequence with noise between, then a
  // flood of noise in pieces as a fast line delivers it.
  // Both ends are read between pieces, as the caller's and the sysop's
  // terminals do, so the door never waits on either.
  auto send = [&](const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 512) {
      line.Send(std::string_view(bytes).substr(at, 512));
      line.Pump(0);
      sysop.Pump(1);
    }
  };
  auto attack = [&](size_t flood, bool sequences = true) {
    for (std::string_view h : kHostile)
      if (sequences) send(std::string(h) + Noise(rng, rng() % 40));
    send(Noise(rng, flood));
  };
  // The sysop's terminal is read all along, as a terminal does, so the
  // door never waits on it.
  auto expect = [&](const char* text) {
    for (int waited = 0; waited < 4 * kWait; waited += 50) {
      if (line.WaitForText(text, 25)) return true;
      sysop.Pump(25);
    }
    return false;
  };

  ASSERT_TRUE(expect("more time(s) today!")) << line.ScreenText();
  attack(64 * 1024);  // at the title's press-Enter prompt
  line.Send("\r");
  ASSERT_TRUE(expect("$500")) << line.ScreenText();
  attack(16 * 1024);  // at the command prompt
  line.Send("e");     // the bet entry: noise is no bet, so it asks again
  attack(4096, false);  // (the sequences hold digits, which would be one)
  line.Send("\r5\r");
  ASSERT_TRUE(expect("Plays: 74")) << line.ScreenText();
  for (const char* screen : {"h", "p", "v"}) {  // each ends in press-Enter
    line.Send(screen);
    attack(4096);
    line.Send("\r");
  }
  line.Send("q");
  ASSERT_TRUE(expect("play another round??")) << line.ScreenText();
  attack(4096);
  line.Send("n");
  ASSERT_TRUE(expect("TOP TEN")) << line.ScreenText();
  attack(4096);
  line.Send("y");  // the top ten, then press-Enter
  attack(4096);
  line.Send("\r");
  // No crash (a signal would give 128 and more) and no hang.
  EXPECT_EQ(sysop.WaitForExit(4 * kWait), 0) << line.ScreenText();

  // Not one of the caller's sequences reached the sysop's terminal as a
  // control sequence, nor a telnet command, nor a raw byte 255.
  const std::string& local = sysop.Output();
  for (std::string_view h : kHostile) {
    const std::string seq(h);
    if (seq[0] == '\x1b') {
      EXPECT_EQ(local.find(seq), std::string::npos) << "reached the sysop: " << seq.substr(1);
    }
  }
  EXPECT_EQ(local.find("\x1b]"), std::string::npos);  // no title was set
  EXPECT_EQ(local.find('\xff'), std::string::npos);
  EXPECT_TRUE(line.WaitForText("Thank you for using Spinfortune!", kWait)) << line.ScreenText();
  ExpectNothingOfTheSysop(line.Output());
  ExpectGameFilesWhole();
  EXPECT_EQ(Lines(game.Read("spfort.bul")).size(), 10u);
  EXPECT_NE(game.Read("spfort.bul").find("JOHN DOE"), std::string::npos);
}

// ---- The door keeps listening -------------------------------------------------

// Seconds of the test's own clock, for the moments the door must keep.
double SecondsNow() { return static_cast<double>(platform::MonotonicMs()) / 1000; }

// A telnet client on a slow link delivers Enter and the next key in one
// write; a terminal its arrow key and a letter. The byte the door drops
// (LF, NUL, the sequence) must not hold up the key behind it.
TEST_F(BbsDoorE2E, AKeyBehindADroppedByteInTheSameWriteActsAtOnce) {
  struct Case {
    const char* name;
    std::string_view atTitle;  // ends the title's prompt
    std::string_view atPrompt;  // then, at the command prompt
  };
  const Case cases[] = {{"CR LF and a key", "\r\n1"sv, ""sv},
                        {"CR NUL and a key", "\r\0" "1"sv, ""sv},
                        {"an arrow key and a key", "\r"sv, "\x1b[A1"sv}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir gameDir, bbsDir;
    Lay(gameDir, bbsDir);
    bbsDir.Write("node2/door.sys", DoorSys());
    std::vector<std::string> env = env_;
    env.push_back("SPFORT_CONSOLE=none");
    e2e::DoorCall call(gameDir.path(), {"SPFORT.CFG", "/FD"}, env);
    e2e::CallerLine& line = call.caller;
    ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
    line.Send(c.atTitle);
    if (!c.atPrompt.empty()) {
      ASSERT_TRUE(line.WaitForText("$500", kWait)) << line.ScreenText();
      line.Pump(200);  // at the command prompt now
      line.Send(c.atPrompt);
    }
    // Spun at once; nothing else came from the caller.
    EXPECT_TRUE(line.WaitForText("Plays: 74", kWait)) << line.ScreenText();
    line.HangUp();
    EXPECT_EQ(call.sysop.WaitForExit(kWait), 0);
    ExpectGameFilesWhole(gameDir);
  }
}

// F10 at every moment of a chat, its closing prompt included, gives one
// chat: the caller's Enter at the prompt takes him back to his screen.
TEST_F(BbsDoorE2E, FTenPressedAgainAndAgainDuringAChatGivesOneChat) {
  bbs.Write("node2/door.sys", DoorSys());
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env_);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  auto callerSees = [&](const std::string& text) { return CallerSees(line, sysop, text); };
  auto pumpBoth = [&](int ms) {
    for (int i = 0; i < ms / 20; ++i) {
      line.Pump(10);
      sysop.Pump(10);
    }
  };
  ASSERT_TRUE(callerSees("more time(s) today!")) << line.ScreenText();
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  const std::string f10 = "\x1b[21~";
  sysop.Send(f10);
  ASSERT_TRUE(callerSees("Sysop CHAT active at 10:00")) << line.ScreenText();
  sysop.Send(f10 + f10 + "in the chat\r" + f10);
  ASSERT_TRUE(callerSees("in the chat")) << line.ScreenText();
  sysop.Send("\x1b");  // the chat ends; its Enter prompt follows
  ASSERT_TRUE(callerSees("Sysop CHAT ended at 10:0")) << line.ScreenText();
  pumpBoth(200);
  for (int i = 0; i < 5; ++i) {
    sysop.Send(f10);
    pumpBoth(100);
  }
  line.Send("\r");
  ASSERT_TRUE(callerSees("more time(s) today!")) << line.ScreenText();
  pumpBoth(500);
  size_t chats = 0;
  for (size_t at = 0; (at = line.Output().find("Sysop CHAT active", at)) != std::string::npos; ++at)
    ++chats;
  EXPECT_EQ(chats, 1u);
  EXPECT_EQ(line.ScreenText().find("Sysop CHAT"), std::string::npos) << line.ScreenText();
  // The title's prompt takes his Enter: the game goes on.
  line.Send("\r");
  ASSERT_TRUE(callerSees("$500")) << line.ScreenText();
  line.HangUp();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  ExpectGameFilesWhole();
}

// A caller who stops reading (his client hung, a full socket) holds the
// node no longer than his time: the limit still bites, the sysop's keys
// still act, and the drop file comes back with what he changed.
TEST_F(BbsDoorE2E, ACallerWhoStopsReadingStillRunsOutOfTime) {
  bbs.Write("node2/door.sys", DoorSys("COM1:", "2"));
  // The two minutes are down to one at 10:01:00, ten seconds on.
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"},
                     {"SPFORT_CLOCK=01-08-2024 10:00:50", "PCBNODE=2"}, {.bufferBytes = 4096});
  const double start = SecondsNow();
  e2e::PtySession& sysop = call.sysop;
  // He types ahead and reads nothing: the title, the game screen, spins.
  for (char k : "\r1111111111hp"s) {
    (void)!write(call.caller.fd(), &k, 1);
    sysop.Pump(100);
  }
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  sysop.Send("\x1b[C");  // one level up, while his output waits
  EXPECT_TRUE(sysop.WaitForText("Sec(0)=101", kWait)) << sysop.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(30000), 0);
  EXPECT_LT(SecondsNow() - start, 25.0);
  const std::vector<std::string> back = Lines(bbs.Read("node2/door.sys"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[14], "101");  // security level
  EXPECT_EQ(back[18], "1");    // minutes left
  ExpectGameFilesWhole();
}

// A serial caller pauses his screen with XOFF for a while and lets it go
// on with XON: meanwhile the door goes on serving the sysop, and then
// every byte reaches the caller.
TEST_F(BbsDoorE2E, XoffForAWhileThenXonLosesNothing) {
  bbs.Write("node2/DOOR.SYS", DoorSys("COM1:"));
  e2e::DoorCall call(game.path(), {"spfort.cfg"}, env_, {.com1 = true});
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
  ASSERT_TRUE(sysop.WaitForText("HOME=Help", kWait)) << sysop.ScreenText();
  line.Send("\x13");  // XOFF
  line.Pump(300);
  const size_t before = line.Output().size();
  line.Send("\r111");
  sysop.Pump(1500);
  EXPECT_EQ(line.Output().size(), before);  // paused: nothing came
  // The game went on meanwhile, on the sysop's screen, and his keys act.
  EXPECT_TRUE(sysop.WaitForText("Plays: 72", kWait)) << sysop.ScreenText();
  sysop.Send("\x1b[C");
  EXPECT_TRUE(sysop.WaitForText("Sec(0)=101", kWait)) << sysop.ScreenText();
  sysop.Pump(1500);
  line.Send("\x11");  // XON
  ASSERT_TRUE(line.WaitForText("Plays: 72", kWait)) << line.ScreenText();
  line.Pump(500);
  sysop.Pump(200);
  // His screen is the sysop's, cell for cell (rows 1 to 23).
  for (int row = 1; row <= 23; ++row) {
    const std::string callerRow = e2e::Lines(line.ScreenText() + "\n")[row - 1];
    EXPECT_EQ(callerRow, sysop.Row(row)) << "row " << row;
  }
  line.HangUp();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  EXPECT_EQ(Lines(bbs.Read("node2/DOOR.SYS"))[14], "101");
  ExpectGameFilesWhole();
}

// The minutes run out at 10:01:00, eight seconds after the start: the
// message comes then, not at the next status refresh half a minute later.
TEST_F(BbsDoorE2E, TheTimeLimitBitesTheMomentTheMinutesRunOut) {
  bbs.Write("node2/door.sys", DoorSys("COM1:", "2"));
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"},
                     {"SPFORT_CLOCK=01-08-2024 10:00:52", "PCBNODE=2"});
  const double start = SecondsNow();
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& line = call.caller;
  ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
  line.Send("\r");
  ASSERT_TRUE(line.WaitForText("$500", kWait)) << line.ScreenText();
  EXPECT_TRUE(line.WaitForText("Sorry, but your time has expired!", 20000)) << line.ScreenText();
  const double at = SecondsNow() - start;
  EXPECT_GT(at, 6.0);   // not before the minute
  EXPECT_LT(at, 12.0);  // within moments of it (the refresh was at 38 s)
  EXPECT_TRUE(line.WaitForText("Thank you for using Spinfortune!", kWait)) << line.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  EXPECT_EQ(Lines(bbs.Read("node2/door.sys"))[18], "1");
  ExpectGameFilesWhole();
}

// WWIV stops reading its door's pseudo-terminal the moment the door has
// ended: the farewell must have been read by then.
TEST_F(BbsDoorE2E, TheFarewellReachesABbsThatStopsReadingWhenTheDoorEnds) {
  bbs.Write("node2/door32.sys", Door32Sys(0, 0));
  e2e::PtySession caller("/bin/bash",
                         {"-c", "cd " + game.path() + " && exec " + test_paths::SpfortBin() +
                                    " " + bbs.Path("node2/door32.sys") + " /FD"},
                         game.path(), env_);
  PlayASpin(caller);
  caller.Send("q");
  ASSERT_TRUE(caller.WaitForText("play another round??", kWait)) << caller.ScreenText();
  caller.Send("n");
  ASSERT_TRUE(caller.WaitForText("TOP TEN", kWait)) << caller.ScreenText();
  caller.Pump(200);
  caller.Send("n");
  EXPECT_EQ(caller.WaitForExitReadingWhileItRuns(250, kWait), 0);
  EXPECT_NE(caller.ScreenText().find("Thank you for using Spinfortune!"), std::string::npos)
      << caller.ScreenText();
  EXPECT_NE(caller.ScreenText().find("Please wait while Test BBS"), std::string::npos)
      << caller.ScreenText();
  ExpectGameFilesWhole();
}

}  // namespace
