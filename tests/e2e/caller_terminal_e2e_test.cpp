// caller_terminal_e2e_test.cpp -- the built door started as a BBS starts
// it, the caller on a socket pair driven by a scripted terminal: asked at
// start-up for the size of its screen and whether it takes UTF-8, it
// answers as an 80x25 code page 437 terminal, as a UTF-8 one of 50 rows,
// too late, or never, with keys typed around the answers or instead of
// them; the door sends what the answer says, or what SPFORT_CALLER says
// (then asking only the size). A screen too small is told so; BBSDEV.DRP is read
// instead of asking; Synchronet's relay socket gets no telnet handling.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/drop_files.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;  // generous: a loaded machine
const std::string kAsk = "\x1b[6n";

class CallerTerminalE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    game.CopyFrom(test_paths::DataDir());
    game.Write("spfort.cfg", bbs.Path("node1/DOOR32.SYS") + "\r\nTest BBS\r\nThe\r\nSysop\r\n");
    mkdir(bbs.Path("node1").c_str(), 0755);
    bbs.Write("node1/DOOR32.SYS", e2e::Door32Sys(0, -1, "Synchronet 3.22a"));
  }

  // The door on standard input and output, its caller's end returned.
  int Start(const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = {"SPFORT_CLOCK=01-08-2024 10:00:00", "SPFORT_CONSOLE=none"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const e2e::LineEnds line = e2e::SocketPairLine();
    door_ = e2e::StartDoor(line.door, game.path(), {"spfort.cfg", "/FD"}, env);
    return line.caller;
  }

  // Reads until the door has asked `questions` questions; true when it did.
  static bool Asked(e2e::CallerLine& line, int questions = 2) {
    for (int waited = 0; waited < kWait; waited += 50) {
      const std::string& out = line.Output();
      int asked = 0;
      for (size_t at = out.find(kAsk); at != std::string::npos; at = out.find(kAsk, at + 1))
        ++asked;
      if (asked >= questions) return true;
      line.Pump(50);
    }
    return false;
  }

  // The title passed and a spin played; `typedAhead`: Enter and "1" are
  // already on their way (the screens between may be gone by the time
  // they are looked at).
  static void PlayASpin(e2e::CallerLine& line, bool typedAhead) {
    if (!typedAhead) {
      ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
      line.Send("\r");
      ASSERT_TRUE(line.WaitForText("$500", kWait)) << line.ScreenText();
      line.Send("1");
    }
    ASSERT_TRUE(line.WaitForText("Plays: 74", kWait)) << line.ScreenText();
  }

  // The screens' double lines (code page 437 byte 205) as the door sent them.
  static bool SentUtf8(const std::string& out) {
    return out.find("\xe2\x95\x90") != std::string::npos;  // U+2550
  }
  static bool SentCp437(const std::string& out) {
    return out.find("\xcd\xcd") != std::string::npos;
  }

  e2e::TempDir game, bbs;
  std::unique_ptr<e2e::PtySession> door_;
};

TEST_F(CallerTerminalE2E, TheAnswerChoosesWhatTheCallerIsSent) {
  struct Case {
    const char* name;
    std::string answer;  // with the caller's keys around it
    int lateMs;          // the answer waits this long (-1: never comes)
    bool utf8;           // the caller's terminal, and what he must be sent
    bool typedAhead;
  };
  const std::string e = "\x1b";
  const Case cases[] = {
      {"an 80x25 CP437 terminal, keys around", e + "[25;80R\r" + e + "[25;3R1", 0, false, true},
      {"a UTF-8 terminal of 50 rows", e + "[50;80R" + e + "[50;2R", 0, true, false},
      {"a UTF-8 terminal, keys around", "\r" + e + "[50;80R" + e + "[50;2R1", 0, true, true},
      {"late: after the bound", e + "[50;80R" + e + "[50;2R", 800, false, false},
      {"never", "", -1, false, false},
      // His keys end the wait and are the title's and the first spin's.
      {"never, the caller typing at once", "\r1", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    e2e::CallerLine line(Start(), c.utf8);
    ASSERT_TRUE(Asked(line)) << line.Output();
    // The question drew nothing that stays: its character (one cell on a
    // UTF-8 terminal, two on a CP437 one) is blanked at once.
    EXPECT_EQ(line.ScreenText().find("\u00e9"), std::string::npos);
    EXPECT_EQ(line.ScreenText().find("\u251c\u2310"), std::string::npos);
    if (c.lateMs > 0) line.Pump(c.lateMs);
    if (c.lateMs >= 0) line.Send(c.answer);
    PlayASpin(line, c.typedAhead);
    const std::string out = line.Output();
    EXPECT_EQ(SentUtf8(out), c.utf8);
    EXPECT_EQ(SentCp437(out), !c.utf8);
    // A late answer is no key either: the game goes on as if it never came.
    line.Send("s");
    ASSERT_TRUE(line.WaitForText("Plays: 73", kWait)) << line.ScreenText();
    line.HangUp();
    EXPECT_EQ(door_->WaitForExit(kWait), 0);
    EXPECT_FALSE(game.Has("PORCHW.ERR"));
  }
}

TEST_F(CallerTerminalE2E, SpfortCallerHasTheLastWord) {
  e2e::CallerLine line(Start({"SPFORT_CALLER=cp437"}), false);
  ASSERT_TRUE(Asked(line, 1));
  line.Send("\x1b[25;80R");  // a UTF-8 terminal, asked only its size
  PlayASpin(line, false);
  const std::string& out = line.Output();
  EXPECT_EQ(out.find(kAsk, out.find(kAsk) + 1), std::string::npos);  // one question
  EXPECT_TRUE(SentCp437(line.Output()));
  EXPECT_FALSE(SentUtf8(line.Output()));
}

TEST_F(CallerTerminalE2E, ASmallScreenIsToldAndMayGoBackToTheBbs) {
  {
    e2e::CallerLine line(Start(), false);
    ASSERT_TRUE(Asked(line));
    line.Send("\x1b[20;40R\x1b[20;3R");
    ASSERT_TRUE(line.WaitForText("Your screen is 40 by 20.", kWait)) << line.ScreenText();
    ASSERT_TRUE(line.WaitForText("or Q to go back to the BBS:", kWait));
    EXPECT_EQ(line.Output().find("more time(s) today!"), std::string::npos);  // before the title
    line.Send("q");
    ASSERT_TRUE(line.WaitForText("Please wait while Test BBS reloads.", kWait)) << line.ScreenText();
    EXPECT_EQ(door_->WaitForExit(kWait), 0);
    EXPECT_EQ(e2e::Lines(bbs.Read("node1/DOOR32.SYS"))[8], "60");
  }
  // Enter plays on the small screen anyway.
  SetUp();
  e2e::CallerLine line(Start(), false);
  ASSERT_TRUE(Asked(line));
  line.Send("\x1b[24;79R\x1b[24;3R");
  ASSERT_TRUE(line.WaitForText("Your screen is 79 by 24.", kWait)) << line.ScreenText();
  line.Send("\r");
  PlayASpin(line, false);
}

TEST_F(CallerTerminalE2E, BbsdevDrpIsReadInsteadOfAsking) {
  // As ENiGMA½ writes it for a UTF-8 door of 120 x 40.
  std::string drp;
  for (const char* l : {"1.0", "stdio", "", "tester", "2", "120", "40", "Y", "N", "", "",
                        "UTF-8", "en-US", "ENiGMA 0.5.0", "RealBBS Test", "sysop", "30", "1",
                        "N"})
    drp += std::string(l) + "\r\n";
  bbs.Write("node1/BBSDEV.DRP", drp);
  e2e::CallerLine line(Start({"BBSDEV_DRP=" + bbs.Path("node1/BBSDEV.DRP")}), true);
  PlayASpin(line, false);
  EXPECT_EQ(line.Output().find(kAsk), std::string::npos);  // nothing asked
  EXPECT_TRUE(SentUtf8(line.Output()));
}

// Synchronet's socket mode: standard input and output on /dev/null, the
// caller on a loopback relay socket handed over in DOOR32.SYS, whose
// traffic Synchronet already took the telnet layer off. A byte 255 of the
// caller's is then a byte, not the start of a telnet command that would
// swallow his Enter.
TEST_F(CallerTerminalE2E, SynchronetsRelaySocketIsRaw) {
  int port = 0;
  const int listener = e2e::ListenOnLoopback(&port);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const int relay = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(relay, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const int doorSide = accept(listener, nullptr, nullptr);  // inherited as descriptor 3
  close(listener);
  ASSERT_GE(doorSide, 0);
  bbs.Write("node1/DOOR32.SYS", e2e::Door32Sys(2, 3, "Synchronet 3.22a"));
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  door_ = e2e::StartDoor(doorSide, game.path(), {bbs.Path("node1/DOOR32.SYS")},
                         {"SPFORT_CLOCK=01-08-2024 10:00:00", "SPFORT_CONSOLE=none",
                          "SBBSCTRL=/sbbs/ctrl", "SBBSNODE=/sbbs/node1/"},
                         {.lineAs = {3}, .more = {{devNull, 0}, {devNull, 1}}});
  close(devNull);
  e2e::CallerLine line(relay, false);  // a terminal that does not answer
  ASSERT_TRUE(line.WaitForText("more time(s) today!", kWait)) << line.ScreenText();
  line.Send("\xff\r");
  ASSERT_TRUE(line.WaitForText("$500", kWait)) << line.ScreenText();
  line.Send("1");
  ASSERT_TRUE(line.WaitForText("Plays: 74", kWait)) << line.ScreenText();
  line.HangUp();
  EXPECT_EQ(door_->WaitForExit(kWait), 0);
}

}  // namespace
