// caller_terminal_test.cpp -- the caller's terminal measured at start-up on
// the fakes: the question sent in one write, answers in time, split, late
// and never, the caller's and the sysop's keys around them kept in order,
// BBSDEV.DRP instead of asking, the character set that follows, and the
// caller whose screen is too small.
#include <gtest/gtest.h>

#include <cstdlib>

#include "door_fixture.h"

namespace door {
namespace {

const std::string kProbe =
    "\x1b[s\x1b[999;999H\x1b[6n\x1b[999;1H\xc3\xa9\x1b[6n\x1b[999;1H  \x1b[u";

class CallerTerminalTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    unsetenv("BBSDEV_DRP");
    unsetenv("SPFORT_CALLER");
  }
  // A fresh start for the next case of a table: the door's records and
  // the caller's line.
  void Fresh() {
    platform::FakeClock* clock = fake.port.clock;
    fake.port = platform::FakePort{};
    fake.port.clock = clock;
    SetUp();
  }
  void TearDown() override {
    unsetenv("BBSDEV_DRP");
    unsetenv("SPFORT_CALLER");
  }
  std::string Answer() { return LineInput(s, {}).text; }
};

TEST_F(CallerTerminalTest, AnswersInTimeAndNever) {
  struct Case {
    const char* name;
    std::string answer;
    double after;  // seconds after the question
    bool answered;
    int rows, cols;
    bool utf8;
    int tookMs;    // the wait
  };
  const std::string e = "\x1b";
  const int bound = kCallerAnswerMs;
  const Case cases[] = {
      {"an 80x25 CP437 terminal", e + "[25;80R" + e + "[25;3R", 0.2, true, 25, 80, false, 200},
      {"a UTF-8 terminal of 50 rows", e + "[50;80R" + e + "[50;2R", 0.2, true, 50, 80, true, 200},
      {"132 columns, just in time", e + "[43;132R" + e + "[43;3R", 0.29, true, 43, 132, false,
       290},
      // The second answer never comes: the wait runs to its bound.
      {"only the size", e + "[30;90R", 0.1, true, 30, 90, false, bound},
      {"both answers twice", e + "[25;80R" + e + "[25;2R" + e + "[25;80R" + e + "[25;2R", 0.1,
       true, 25, 80, true, 100},
      {"late", e + "[50;80R" + e + "[50;2R", 0.31, false, 24, 80, false, bound},
      {"never", "", 0, false, 24, 80, false, bound},
      {"nonsense", e + "[0;0R" + e + "[0;2R", 0.1, false, 24, 80, false, 100},
      // A BBS that answers for its caller, from a cursor it keeps itself.
      {"a cursor that never moved", e + "[1;1R" + e + "[1;1R", 0.1, false, 24, 80, false, 100},
      {"too small to be a screen", e + "[5;15R" + e + "[5;2R", 0.1, false, 24, 80, false, 100},
      // Garbage is no answer: the first byte of it ends the wait, and it
      // reaches the prompt as the caller's, where it is no key.
      {"another report instead", e + "[?1;2c", 0.1, false, 24, 80, false, 100},
      {"a report cut short", e + "[25;80X", 0.1, false, 24, 80, false, 100},
      {"digits too many", e + "[25;800000R", 0.1, false, 24, 80, false, 100},
  };
  for (const Case& c : cases) {
    Fresh();
    if (!c.answer.empty()) fake.port.Push(c.answer, In(c.after));
    const platform::FakeMs start = fake.clock.Now();
    const CallerTerminal t = MeasureCallerTerminal(s);
    EXPECT_EQ(fake.port.sends.size(), 1u) << c.name;  // one write
    EXPECT_EQ(fake.port.sent, kProbe) << c.name;
    EXPECT_EQ(t.answered, c.answered) << c.name;
    EXPECT_EQ(t.source, c.answered ? "asked" : "no answer") << c.name;
    EXPECT_EQ(t.rows, c.rows) << c.name;
    EXPECT_EQ(t.cols, c.cols) << c.name;
    EXPECT_EQ(t.utf8, c.utf8) << c.name;
    // No longer than the answers take, never longer than the bound.
    EXPECT_EQ(fake.clock.Now() - start, c.tookMs) << c.name;
    // A late answer is dropped at the next prompt too: it is never keys.
    fake.port.Push("ok\r", In(1));
    EXPECT_EQ(Answer(), "ok") << c.name;
  }
}

// The caller's first byte of his own ends the wait and is his first key;
// answers after it are late. Bytes he typed before the question left do
// not end it.
TEST_F(CallerTerminalTest, TheCallersKeyEndsTheWait) {
  const std::string e = "\x1b";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> line;  // bytes, seconds after the question
    bool answered;
    int tookMs;
  };
  const Case cases[] = {
      {"a key at once", {{"1", 0.01}}, false, 10},
      {"a key, then the answers", {{"1", 0.05}, {e + "[25;80R" + e + "[25;2R", 0.1}}, false, 50},
      {"an answer, then a key", {{e + "[25;80R", 0.05}, {"1", 0.1}, {e + "[25;2R", 0.2}}, true,
       100},
      {"both answers and a key in one read", {{e + "[25;80R1" + e + "[25;2R", 0.05}}, true, 50},
  };
  for (const Case& c : cases) {
    Fresh();
    for (const auto& [bytes, at] : c.line) fake.port.Push(bytes, In(at));
    fake.port.Push("\r", In(1));
    const platform::FakeMs start = fake.clock.Now();
    const CallerTerminal t = MeasureCallerTerminal(s);
    EXPECT_EQ(t.answered, c.answered) << c.name;
    EXPECT_EQ(fake.clock.Now() - start, c.tookMs) << c.name;
    EXPECT_EQ(Answer(), "1") << c.name;
  }

  // Typed before the question: kept, but the wait is for the answers.
  Fresh();
  fake.port.Push("1");
  fake.port.Push(e + "[25;80R" + e + "[25;2R", In(0.15));
  const platform::FakeMs start = fake.clock.Now();
  const CallerTerminal t = MeasureCallerTerminal(s);
  EXPECT_TRUE(t.utf8);
  EXPECT_EQ(fake.clock.Now() - start, 150);
  fake.port.Push("\r", In(1));
  EXPECT_EQ(Answer(), "1");
}

// The caller typed ahead and his terminal answers in pieces: every key
// arrives, in order; the sysop's key waits for the prompt and is handled
// there.
TEST_F(CallerTerminalTest, KeysAroundTheAnswersArriveInOrder) {
  fake.port.Push("a");  // before the question
  fake.port.Push("\x1b[2", In(0.05));
  fake.port.Push("5;80R", In(0.1));
  fake.port.Push("\x1b[25;", In(0.15));
  fake.port.Push("3Rb", In(0.2));
  fake.port.Push("c\r", In(0.5));
  fake.console.PushKey(platform::Key{0, platform::scan::kUp}, In(0.12));  // five minutes more
  const int adjust = s.door.TimeAdjust;
  const CallerTerminal t = MeasureCallerTerminal(s);
  EXPECT_TRUE(t.answered);
  EXPECT_EQ(t.rows, 25);
  EXPECT_EQ(t.cols, 80);
  EXPECT_FALSE(t.utf8);
  EXPECT_EQ(s.door.TimeAdjust, adjust);  // not yet: the door was asking
  EXPECT_EQ(Answer(), "abc");
  EXPECT_EQ(s.door.TimeAdjust, adjust - 5);
}

TEST_F(CallerTerminalTest, AHangUpOrAFloodEndsTheWaitEarly) {
  fake.port.Push("k", In(0.2));
  fake.port.dropCarrierOnRead = 2;  // the read after the question's
  platform::FakeMs start = fake.clock.Now();
  EXPECT_FALSE(MeasureCallerTerminal(s).answered);
  EXPECT_EQ(fake.clock.Now() - start, 200);

  Fresh();
  fake.port.Push(std::string(70000, 'x'), In(0.1));
  start = fake.clock.Now();
  EXPECT_FALSE(MeasureCallerTerminal(s).answered);
  EXPECT_EQ(fake.clock.Now() - start, 100);
}

TEST_F(CallerTerminalTest, ALocalSessionIsNotAsked) {
  s.door.LocalMode = true;
  const CallerTerminal t = MeasureCallerTerminal(s);
  EXPECT_EQ(t.source, "no answer");
  EXPECT_EQ(fake.port.sent, "");
  EXPECT_EQ(fake.clock.waits, 0);
}

TEST_F(CallerTerminalTest, BbsdevDrpInsteadOfAsking) {
  struct Case {
    const char* name;
    std::string file;
    bool read;
    int rows, cols;
    bool utf8;
  };
  auto drp = [](const char* version, const char* cols, const char* rows, const char* charset) {
    std::string text;
    for (const char* l : {version, "stdio", "", "tester", "2", cols, rows, "Y", "N", "",
                          "", charset, "en-US", "ENiGMA 0.5.0", "RealBBS Test", "sysop",
                          "30", "1", "N"})
      text += std::string(l) + "\r\n";
    return text;
  };
  const Case cases[] = {
      {"ENiGMA, CP437", drp("1.0", "80", "25", "IBM437"), true, 25, 80, false},
      {"UTF-8, 120 x 40", drp("1.0", "120", "40", "UTF-8"), true, 40, 120, true},
      {"a small screen", drp("1.1", "40", "20", "US-ASCII"), true, 20, 40, false},
      {"another version", drp("2.0", "80", "25", "UTF-8"), false, 25, 80, true},
      {"no size", drp("1.0", "", "25", "UTF-8"), false, 25, 80, false},
      {"a size that is no number", drp("1.0", "80x", "25", "UTF-8"), false, 25, 80, false},
      {"zero rows", drp("1.0", "80", "0", "UTF-8"), false, 25, 80, false},
      {"too short", "1.0\r\nstdio\r\n", false, 25, 80, false},
      {"too big", drp("1.0", "80", "25", "UTF-8") + std::string(10000, 'x'), false, 25, 80,
       false},
  };
  for (const Case& c : cases) {
    Fresh();
    fake.disk.Put("/enigma/drop/node1/BBSDEV.DRP", c.file);
    setenv("BBSDEV_DRP", "/enigma/drop/node1/BBSDEV.DRP", 1);
    fake.port.Push("\x1b[25;80R\x1b[25;2R", In(0.1));
    const CallerTerminal t = MeasureCallerTerminal(s);
    if (c.read) {
      EXPECT_EQ(t.source, "BBSDEV.DRP") << c.name;
      EXPECT_EQ(fake.port.sent, "") << c.name;  // nothing asked
      EXPECT_EQ(t.rows, c.rows) << c.name;
      EXPECT_EQ(t.cols, c.cols) << c.name;
      EXPECT_EQ(t.utf8, c.utf8) << c.name;
    } else {
      EXPECT_EQ(t.source, "asked") << c.name;  // the terminal is asked instead
      EXPECT_EQ(fake.port.sent, kProbe) << c.name;
    }
  }
  // A variable naming no file: asked.
  Fresh();
  setenv("BBSDEV_DRP", "/nowhere/BBSDEV.DRP", 1);
  EXPECT_EQ(MeasureCallerTerminal(s).source, "no answer");
  EXPECT_EQ(fake.port.sent, kProbe);
}

// What the caller is sent follows the answer, unless SPFORT_CALLER says.
TEST_F(CallerTerminalTest, TheCharacterSetFollowsTheAnswer) {
  struct Case { const char* env; const char* second; bool utf8; };
  const Case cases[] = {{nullptr, "2", true},   {nullptr, "3", false},
                        {"utf8", "3", true},    {"UTF-8", "3", true},
                        {"cp437", "2", false},  {"", "2", true}};
  for (const Case& c : cases) {
    Fresh();
    if (c.env != nullptr) setenv("SPFORT_CALLER", c.env, 1);
    fake.port.Push(std::string("\x1b[25;80R\x1b[25;") + c.second + "R", In(0.1));
    SettleCallerTerminal(s);
    EXPECT_EQ(s.door.CallerUtf8, c.utf8) << (c.env ? c.env : "unset") << " " << c.second;
    TakeSent();
    ColorPrint(s, "\xdb\xcd", {.fg = 15}, Place{1, 1});
    const std::string sent = TakeSent();
    EXPECT_EQ(sent.find("\xe2\x96\x88\xe2\x95\x90") != std::string::npos, c.utf8) << sent;
    EXPECT_EQ(sent.find("\xdb\xcd") != std::string::npos, !c.utf8) << sent;
    unsetenv("SPFORT_CALLER");
  }
}

// With the character set settled, only the size is asked, and its one
// answer ends the wait; a value that settles nothing asks both.
TEST_F(CallerTerminalTest, SpfortCallerLeavesOnlyTheSizeToAsk) {
  const std::string sizeOnly = "\x1b[s\x1b[999;999H\x1b[6n\x1b[u";
  struct Case { const char* env; bool both; bool utf8; };
  const Case cases[] = {{"utf8", false, true}, {"CP437", false, false}, {" Utf-8 ", false, true},
                        {"latin1", true, true}};
  for (const Case& c : cases) {
    Fresh();
    setenv("SPFORT_CALLER", c.env, 1);
    fake.port.Push("\x1b[40;100R", In(0.05));
    fake.port.Push("\x1b[40;2R", In(0.1));
    const platform::FakeMs start = fake.clock.Now();
    SettleCallerTerminal(s);
    EXPECT_EQ(fake.port.sent, c.both ? kProbe : sizeOnly) << c.env;
    EXPECT_EQ(fake.clock.Now() - start, c.both ? 100 : 50) << c.env;
    EXPECT_EQ(s.door.CallerRows, 40) << c.env;
    EXPECT_EQ(s.door.CallerCols, 100) << c.env;
    EXPECT_EQ(s.door.CallerUtf8, c.utf8) << c.env;
    // The second answer, come after the wait, is no key.
    fake.port.Push("ok\r", In(1));
    EXPECT_EQ(Answer(), "ok") << c.env;
  }
}

TEST_F(CallerTerminalTest, ASmallScreenIsToldAndMayGoBack) {
  // Enter: the game goes on.
  fake.port.Push("\x1b[20;40R\x1b[20;3R", In(0.1));
  fake.port.Push("\r", In(1));
  SettleCallerTerminal(s);
  EXPECT_EQ(s.door.CallerRows, 20);
  EXPECT_EQ(s.door.CallerCols, 40);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find("Your screen is 40 by 20."), std::string::npos) << sent;
  EXPECT_NE(sent.find("The game needs 80 by 24."), std::string::npos);
  EXPECT_NE(sent.find("or Q to go back to the BBS: "), std::string::npos);

  // Q: back to the BBS, with the farewell.
  Fresh();
  fake.port.Push("\x1b[24;79R\x1b[24;3R", In(0.1));
  fake.port.Push("q", In(1));
  EXPECT_EQ(ExitCodeOf([&] { SettleCallerTerminal(s); }), 0);
  sent = TakeSent();
  EXPECT_NE(sent.find("Your screen is 79 by 24."), std::string::npos);
  EXPECT_NE(sent.find("Test BBS"), std::string::npos) << sent;  // the farewell

  // 80 x 24 and more: nothing is said.
  Fresh();
  fake.port.Push("\x1b[24;80R\x1b[24;3R", In(0.1));
  SettleCallerTerminal(s);
  EXPECT_EQ(TakeSent(), kProbe);
}

}  // namespace
}  // namespace door
