// line_input_test.cpp -- answers from both sides, editing and word wrap,
// the answer and idle time-outs, the time limit, the carrier watch and the
// time accounting, on the fake clock.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"

namespace door {
namespace {

using platform::Key;

class LineInputTest : public DoorTest {
 protected:
  // An answer of at most maxLength characters, echoed in 15 on 0.
  std::string Answer(int maxLength, bool autoEnter = false, bool echo = true) {
    return LineInput(s, {.maxLength = maxLength, .autoEnter = autoEnter, .echo = echo}).text;
  }
  static constexpr platform::FakeMs kSecond = 1000;
};

TEST_F(LineInputTest, MaxLengthWithAndWithoutAutoEnter) {
  fake.port.Push("abcd\r");
  EXPECT_EQ(Answer(3), "abc");
  EXPECT_NE(TakeSent().find("\a"), std::string::npos);  // d only beeps
  fake.port.Push("xy\by\r");
  EXPECT_EQ(Answer(2), "xy");  // backspace still works at the limit
  fake.port.Push("qz");
  EXPECT_EQ(Answer(1, true, false), "q");
  TakeSent();
  fake.port.Push("\r");  // the z is still waiting; Enter ends it
  EXPECT_EQ(Answer(0), "z");
}

// Callers' terminals end a line with CR, CR LF, CR NUL or a lone LF
// (plain Unix clients): each is one Enter, and the LF of a CR LF split
// across two answers never answers the second.
TEST_F(LineInputTest, EveryLineEndIsOneEnter) {
  const std::string ends[] = {"\r", "\r\n", std::string("\r\0", 2), "\n"};
  for (const std::string& end : ends) {
    fake.port.Push("ab" + end + "c" + end);
    EXPECT_EQ(Answer(0), "ab") << end.size();
    EXPECT_EQ(Answer(0), "c") << end.size();
    fake.port.Push(end);
    EXPECT_EQ(Answer(0), "") << end.size();
  }
}

// The caller's arrows, Home and function keys, as his terminal sends them
// in normal and application cursor mode, mean nothing in an answer: none
// of their letters is typed (Home's "H" once called up the help).
TEST_F(LineInputTest, TheCallersKeySequencesAreDroppedWhole) {
  fake.port.Push("1\x1b[A2\x1bOB\x1b[1;5C\x1b[H\x1bOS\x1b[15~3\r");
  EXPECT_EQ(Answer(0), "123");
  fake.port.Push("\x1b[H\x1bOPh");
  EXPECT_EQ(Answer(1, true, false), "h");
  fake.port.Push("\x1b[1\r");  // cut off by Enter: Enter still counts
  EXPECT_EQ(Answer(0), "");
  fake.port.Push("\x1bq\r");  // Esc and a key: the key
  EXPECT_EQ(Answer(0), "q");
}

TEST_F(LineInputTest, EchoGoesToBothScreensAndEnterBreaksTheLine) {
  s.door.CurRow = 5;
  s.door.CurCol = 10;
  fake.console.Type("ok\r");
  EXPECT_EQ(Answer(10), "ok");
  EXPECT_EQ(fake.console.RowText(5), std::string(9, ' ') + "ok");
  EXPECT_NE(TakeSent().find(E + "[5;10f" + E + "[1;37;40mo" + E + "[0m"), std::string::npos);
  EXPECT_EQ(s.door.CurRow, 6);
  fake.port.Push("\r");
  LineInput(s, {.maxLength = 10, .lineBreak = false});
  EXPECT_EQ(s.door.CurRow, 6);
}

TEST_F(LineInputTest, NoiseNeverReachesTheAnswerOrTheScreens) {
  // Control bytes, bytes of 128 and up, a telnet negotiation, a zero byte.
  fake.port.Push(std::string("\x01\x1b[2J\xff\xfb\x01\xe9", 8) + std::string(1, '\0') + "ok\r");
  EXPECT_EQ(Answer(20), "ok");  // the escape sequence dropped whole
  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find('\xff'), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
  fake.console.PushKey(Key{0xe9, 0});   // a local key above 127
  fake.console.PushKey(Key{0, 72});     // an extended key adds nothing
  fake.console.Type("k\r");
  EXPECT_EQ(Answer(20), "k");
}

TEST_F(LineInputTest, LocalKeyWinsWhenBothSidesTypeAtOnce) {
  fake.port.Push("r\r");
  fake.console.Type("l");
  EXPECT_EQ(Answer(5), "l");
  // Something of 128 or more from either side in the same pass refuses both.
  fake.port.Push("\xe9\r");
  fake.console.Type("m");
  EXPECT_EQ(Answer(5), "");
}

// The caller's Enter and the sysop's hot key, both waiting when the door
// looks: the Enter ends this answer and the key acts at the next one.
TEST_F(LineInputTest, AHotKeyReadWithTheCallersEnterIsNotLost) {
  const int level = s.caller.SecurityLevel;
  fake.port.Push("\r1\r");
  fake.console.PushKey(platform::Key{0, platform::scan::kRight});
  EXPECT_EQ(Answer(5), "");
  EXPECT_EQ(Answer(5), "1");
  EXPECT_EQ(s.caller.SecurityLevel, level + 1);
}

TEST_F(LineInputTest, WordWrapMovesTheLastWordAndKeepsTheWholeAnswer) {
  s.door.CurRow = 10;
  s.door.CurCol = 1;
  const std::string text = std::string(70, 'a') + " hello world";
  fake.port.Push(text + "\r");
  EXPECT_EQ(Answer(0), text);
  EXPECT_EQ(fake.console.RowText(10), std::string(70, 'a') + " hello");
  EXPECT_EQ(fake.console.RowText(11), "world");
}

// A wrapped answer keeps at most 20 earlier lines: once the line after
// them is full, what more is typed only beeps, and Enter still ends it.
TEST_F(LineInputTest, AWrappedAnswerStopsAfterTwentyEarlierLines) {
  s.door.CurRow = 1;
  s.door.CurCol = 1;
  std::string typed;
  while (typed.size() < 30 * 80) typed += "word ";
  fake.port.Push(typed);
  fake.port.Push("\r", In(60));
  const std::string answer = Answer(0);
  ASSERT_LT(answer.size(), typed.size());
  EXPECT_EQ(typed.compare(0, answer.size(), answer), 0);  // what fit, in order
  EXPECT_GT(answer.size(), 20u * 75);
  EXPECT_EQ(fake.console.RowText(21).substr(0, 5), "word ");  // the 21st line is the last
  EXPECT_EQ(fake.console.RowText(22), "");
  EXPECT_EQ(s.door.CurRow, 22);  // Enter's line break
  EXPECT_NE(TakeSent().find('\a'), std::string::npos);
}

TEST_F(LineInputTest, BackspaceBringsBackTheEarlierLine) {
  s.door.CurRow = 10;
  s.door.CurCol = 1;
  const std::string first = std::string(75, 'a') + " ";
  fake.port.Push(first + "bcde");  // wraps "bcde" onto row 11
  fake.port.Push("\b\x7f\b\b\b", In(10));  // through bcde and back onto row 10
  fake.port.Push("Z\r", In(11));
  EXPECT_EQ(Answer(0), std::string(75, 'a') + "Z");
  EXPECT_EQ(fake.console.RowText(10), std::string(75, 'a') + "Z");
  fake.port.Push("\b\b\r");  // nothing to erase: nothing happens
  EXPECT_EQ(Answer(0), "");
}

TEST_F(LineInputTest, AnswerTimeOutEndsTheQuestionWithoutAnAnswer) {
  fake.port.Push("x", In(9));
  const door::Answer answer = LineInput(s, {.maxLength = 5, .timeout = 5});
  EXPECT_TRUE(answer.timedOut);
  EXPECT_EQ(answer.text, "");
  EXPECT_EQ(fake.clock.SecondOfDay(), 12 * 3600 + 6);
  EXPECT_EQ(s.door.CurRow, 1);  // no line break after a time-out
}

TEST_F(LineInputTest, IdleLimitIsExactAndCountsAcrossMidnight) {
  // Idle exactly 300 seconds does not end the session, 301 does.
  fake.port.Push("\r", In(300));
  EXPECT_EQ(Answer(5), "");
  fake.clock.SetTime(23, 58, 0);
  s.caller.MinutesAllowed = 3000;
  UpdateTime(s);
  EXPECT_EQ(ExitCodeOf([&] { Answer(5); }), 0);
  // Ended at 00:03:01 of the next day (and the three-second pause after
  // the message), neither at once nor never.
  EXPECT_GE(fake.clock.SecondOfDay(), 3 * 60 + 1);
  EXPECT_LE(fake.clock.SecondOfDay(), 3 * 60 + 5);
  EXPECT_NE(fake.port.sent.find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  EXPECT_NE(fake.port.sent.find("Thank you for using"), std::string::npos);
}

TEST_F(LineInputTest, IdleLimitTextAndFloor) {
  struct Case { int timeout; const char* text; };
  const Case cases[] = {{90, "Keyboard timeout after 1.50 minutes . . ."},
                        {30, "Keyboard timeout after 5.0 minutes . . ."}};
  for (const Case& c : cases) {
    s.door.IdleTimeout = c.timeout;
    TakeSent();
    s.door.LastKeyTime = fake.clock.SecondOfDay() - 400;
    EXPECT_EQ(ExitCodeOf([&] { TimeCheck(s, s.door.LastKeyTime); }), 0);
    EXPECT_NE(fake.port.sent.find(c.text), std::string::npos) << c.timeout;
  }
}

TEST_F(LineInputTest, TimeLimitEndsTheSessionBelowTwoMinutes) {
  s.door.MinutesLeft = 2;
  TimeCheck(s, s.door.LastKeyTime);
  s.door.MinutesLeft = 1;
  EXPECT_EQ(ExitCodeOf([&] { TimeCheck(s, s.door.LastKeyTime); }), 0);
  EXPECT_NE(fake.port.sent.find("Sorry, but your time has expired!"), std::string::npos);
}

TEST_F(LineInputTest, SysopTakingTimeBringsTheLimitNearer) {
  s.door.TimeAdjust = 25;
  s.caller.MinutesAllowed = 30;
  fake.clock.SetTime(12, 4, 0);
  UpdateTime(s);
  EXPECT_EQ(s.door.MinutesLeft, 1);
  s.door.TimeAdjust = -5;
  fake.clock.SetTime(12, 40, 0);
  UpdateTime(s);
  EXPECT_EQ(s.door.MinutesLeft, 0);  // never below zero
}

TEST_F(LineInputTest, MinutesAcrossMidnight) {
  s.door.DoorStartMinute = 23 * 60 + 58;
  s.caller.LogonMinute = 23 * 60 + 50;
  fake.clock.SetTime(0, 3, 0);
  UpdateTime(s);
  EXPECT_EQ(s.door.MinutesInDoor, 5);
  EXPECT_EQ(s.caller.MinutesUsed, 13);
}

TEST_F(LineInputTest, CarrierLossWhileWaitingEndsTheRun) {
  // The line drops during the third wait (and wakes it, as a hang-up does).
  int waits = 0;
  fake.clock.onWait = [&] {
    if (++waits == 3) fake.port.carrierLost = true;
  };
  EXPECT_EQ(ExitCodeOf([&] { Answer(5); }), 0);
  EXPECT_EQ(fake.console.RowText(10).substr(19), "Carrier lost ... Loading Test BBS");
  EXPECT_EQ(fake.port.sent.find("Thank you"), std::string::npos);  // no farewell
}

TEST_F(LineInputTest, AMinuteWithoutAKeyLeavesThePortOpenAndWatched) {
  // The port is never closed and reopened while the caller thinks: that
  // would hang up a serial line and wipe the caller's screen.
  fake.port.Push("\r", In(57));
  Answer(5);
  EXPECT_EQ(fake.port.closes, 0);
  EXPECT_EQ(fake.port.opens, 0);
  EXPECT_EQ(fake.console.RowText(10).find("Fossil"), std::string::npos);
  // The carrier watch goes on: a drop then ends the run.
  s.door.LastKeyTime = fake.clock.SecondOfDay() - 50;
  fake.port.carrierLost = true;
  EXPECT_EQ(ExitCodeOf([this] { Answer(5); }), 0);
  EXPECT_NE(fake.console.RowText(10).find("Carrier lost"), std::string::npos);
}

TEST_F(LineInputTest, StatusRefreshOncePerThirtySecondMarkAndNoSpinning) {
  s.door.LocalMode = true;
  fake.clock.SetTime(12, 0, 1);
  fake.console.Type("\r", In(95));
  Answer(5);
  // Marks at :30, 1:00 and 1:30: the clock text of the status row shows
  // each refresh. The door wakes only for them and for the key: four waits.
  EXPECT_EQ(fake.console.RowText(25).substr(74), "12:01");
  EXPECT_EQ(fake.clock.waits, 4);
  EXPECT_GE(fake.clock.waitedMs, 94 * kSecond);
}

// One read of the line brings a byte the door drops and a key behind it:
// the key is in the port's buffer, where no wait on the line sees it. It
// is acted on at once, with no more bytes to come.
TEST_F(LineInputTest, AKeyBehindADroppedByteOfTheSameReadIsTakenAtOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* first;  // the first answer (Enter), then "1"
  };
  const Case cases[] = {{"CR LF", "ab\r\n1", "ab"},
                        {"CR NUL", std::string("ab\r\0" "1", 6), "ab"},
                        {"an arrow", "\r\x1b[A1", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.port.Push(c.bytes);
    EXPECT_EQ(Answer(0), c.first);
    const platform::FakeMs waited = fake.clock.waitedMs;
    fake.clock.giveUpAt = fake.clock.Now() + 60 * kSecond;
    EXPECT_EQ(Answer(1, true, false), "1");
    EXPECT_EQ(fake.clock.waitedMs, waited);  // no wait at all
  }
}

// The minutes run out at 12:02:00 (three allowed from 12:00): the session
// ends then, not at the status refresh after it.
TEST_F(LineInputTest, TheTimeLimitBitesAtItsMinute) {
  s.caller.MinutesAllowed = 3;
  fake.clock.SetTime(12, 0, 40);
  UpdateTime(s);
  s.door.IdleTimeout = 600;
  s.door.LastKeyTime = fake.clock.SecondOfDay();
  EXPECT_EQ(ExitCodeOf([&] { Answer(5); }), 0);
  EXPECT_GE(fake.clock.MsOfDay(), (12 * 3600 + 2 * 60) * 1000);
  EXPECT_LE(fake.clock.MsOfDay(), (12 * 3600 + 2 * 60 + 1) * 1000);
  EXPECT_NE(fake.port.sent.find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_EQ(fake.port.drains, 1);  // the farewell waited for
}

// A caller whose line takes nothing (a client that stopped reading, XOFF
// never followed by XON) is gone once it has taken nothing for as long as
// the idle time-out, however many keys he types meanwhile.
TEST_F(LineInputTest, ALineThatTakesNothingForTheIdleTimeIsALostCarrier) {
  s.door.IdleTimeout = 240;
  fake.port.takesFrom = platform::kNever;
  for (int at = 50; at < 600; at += 50) fake.port.Push("x", In(at));
  const platform::FakeMs start = fake.clock.Now();
  EXPECT_EQ(ExitCodeOf([&] { Answer(0); }), 0);
  EXPECT_GE(fake.clock.Now() - start, 240 * kSecond);
  EXPECT_LE(fake.clock.Now() - start, 242 * kSecond);
  EXPECT_EQ(fake.console.RowText(10).substr(19), "Carrier lost ... Loading Test BBS");
  EXPECT_EQ(fake.port.sent, "");
  EXPECT_EQ(fake.port.drains, 0);  // a lost line is not waited for
}

// XOFF for two minutes, then XON: everything reaches him in order, the
// answer is whole and the session goes on.
TEST_F(LineInputTest, APauseOfTheLineLosesNothing) {
  fake.port.takesFrom = In(120);
  fake.port.Push("ab", In(10));
  fake.port.Push("c\r", In(150));
  EXPECT_EQ(Answer(0), "abc");
  EXPECT_EQ(fake.port.Unsent(), 0u);
  const std::string sent = TakeSent();
  const size_t a = sent.find("a" + E + "[0m"), b = sent.find("b" + E + "[0m"),
               c = sent.find("c" + E + "[0m");
  ASSERT_NE(c, std::string::npos) << sent;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// Output the line cannot take piles up only so far: past the cap the door
// waits for the line, its clocks going on, and memory stays bounded.
TEST_F(LineInputTest, OutputPastTheCapWaitsForTheLine) {
  struct Case {
    const char* name;
    platform::FakeMs takesFrom;  // from start
    bool ends;                   // the run ends as on a lost carrier
  };
  const Case cases[] = {{"the line takes again", 30 * kSecond, false},
                        {"the line never takes again", platform::kNever, true}};
  // Waits made with the session's own guard up (the one that keeps a
  // second wait for the line from starting inside the first).
  int guarded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Afresh(s);
    SetUp();
    fake.port.sent.clear();
    fake.port.takesFrom = c.takesFrom == platform::kNever ? c.takesFrom : In(30);
    size_t most = 0;
    fake.clock.onWait = [&] {
      most = std::max(most, fake.port.Unsent());
      if (s.door.InLineWait) ++guarded;
    };
    const std::string line(70, '#');
    auto flood = [&] {
      for (int i = 0; i < 4000; ++i) ColorPrint(s, line, {.fg = 15}, Place{5, 1});
      FlushOutput(s);
    };
    if (c.ends) {
      EXPECT_EQ(ExitCodeOf(flood), 0);
      EXPECT_NE(fake.console.RowText(10).find("Carrier lost"), std::string::npos);
    } else {
      flood();
      EXPECT_EQ(fake.port.Unsent(), 0u);
      EXPECT_GE(fake.port.sent.size(), 4000u * 70);
    }
    EXPECT_GT(fake.clock.lineWaits, 0);
    EXPECT_GE(guarded, fake.clock.lineWaits);
    EXPECT_LE(most, 64u * 1024 + 8192);
    fake.clock.onWait = nullptr;
  }
}

}  // namespace
}  // namespace door
