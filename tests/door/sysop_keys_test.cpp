// sysop_keys_test.cpp -- the sysop's hot keys while the door waits, the
// local display switched off and on, the saved screen drawn again for the
// caller, the chat and the shell, on the fake console and clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "door/door.h"
#include "door_fixture.h"
#include "drop_fixture.h"

namespace door {
namespace {

using platform::FakeMs;
using platform::Key;
namespace scan = platform::scan;

constexpr FakeMs kMinute = 60 * 1000;

Key Ext(unsigned char code) { return Key{0, code}; }

class SysopKeysTest : public DoorTest {
 protected:
  // Waits for an answer of up to 20 characters, as the game's prompts do.
  // What the door gathered for the caller then goes out, as at its next
  // wait.
  std::string Answer() {
    const std::string answer = LineInput(s, {.maxLength = 20}).text;
    FlushOutput(s);
    return answer;
  }
  // The local keys, then Enter; the answer typed.
  std::string Press(const std::vector<Key>& keys) {
    for (Key k : keys) fake.console.PushKey(k);
    fake.console.Type("\r");
    return Answer();
  }
  static size_t Count(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
  }
};

// A shell the sysop spends some minutes in.
struct TimedShell : platform::FakeShell {
  int Run(const std::string& command) override {
    commands.push_back(command);
    clock->Advance(minutes * kMinute);
    return 0;
  }
  platform::FakeClock* clock = nullptr;
  int minutes = 0;
};

TEST_F(SysopKeysTest, KeysChangeTimeLevelSwitchesAndTheSysopFlag) {
  struct Case {
    const char* what;
    DropFormat dropFileType;
    std::vector<Key> keys;
    int timeAdjust, level, printer, bell, alarm;
    const char* flag;
  };
  const Key up = Ext(scan::kUp), down = Ext(scan::kDown), left = Ext(scan::kLeft),
            right = Ext(scan::kRight), f3 = Ext(scan::kF3), f4 = Ext(scan::kF4),
            f7 = Ext(scan::kF7), altX = Ext(scan::kAltX), altN = Ext(scan::kAltN);
  using enum DropFormat;
  const Case cases[] = {
      {"up x3, down", kDoorSys, {up, up, up, down}, -10, 0, 0, 0, 0, ""},
      {"left on level 0", kDoorSys, {left}, 0, -1, 0, 0, 0, ""},
      {"right twice", kDoorSys, {right, right}, 0, 2, 0, 0, 0, ""},
      {"F3", kDoorSys, {f3}, 0, 0, -1, 0, 0, ""},
      {"F3 twice", kDoorSys, {f3, f3}, 0, 0, 0, 0, 0, ""},
      {"F4, F7", kDoorSys, {f4, f7}, 0, 0, 0, -1, -1, ""},
      {"Alt-X, DOOR.SYS", kDoorSys, {altX, altN}, 0, 0, 0, 0, 0, ""},
      {"Alt-X, PCBOARD.SYS", kPcboardSys, {altX}, 0, 0, 0, 0, 0, "X"},
      {"Alt-X twice, PCBOARD.SYS", kPcboardSys, {altX, altX}, 0, 0, 0, 0, 0, " "},
      {"Alt-X, Alt-N, USERS.SYS", kUsersSys, {altX, altN}, 0, 0, 0, 0, 0, "N"},
      {"Alt-N twice, USERS.SYS", kUsersSys, {altN, altN}, 0, 0, 0, 0, 0, " "},
  };
  for (const Case& c : cases) {
    s.door.TimeAdjust = 0;
    s.caller.SecurityLevel = 0;
    s.caller.PrinterOn = s.caller.PageBell = s.caller.CallerAlarm = 0;
    s.caller.SysopFlag = "";
    s.caller.DropFileType = c.dropFileType;
    EXPECT_EQ(Press(c.keys), "") << c.what;
    EXPECT_EQ(s.door.TimeAdjust, c.timeAdjust) << c.what;
    EXPECT_EQ(s.caller.SecurityLevel, c.level) << c.what;
    EXPECT_EQ(s.caller.PrinterOn, c.printer) << c.what;
    EXPECT_EQ(s.caller.PageBell, c.bell) << c.what;
    EXPECT_EQ(s.caller.CallerAlarm, c.alarm) << c.what;
    EXPECT_EQ(s.caller.SysopFlag, c.flag) << c.what;
  }
  EXPECT_EQ(fake.port.sent.find("Sec("), std::string::npos);  // all local
}

TEST_F(SysopKeysTest, TheStatusRowsShowEachChangeAtOnce) {
  s.caller.SecurityLevel = 10;
  Press({Ext(scan::kUp), Ext(scan::kUp), Ext(scan::kRight)});
  EXPECT_EQ(s.door.MinutesLeft, 70);  // 60 allowed, ten more
  EXPECT_EQ(fake.console.RowText(25).substr(14, 10), "Sec(0)=11 ");
  EXPECT_EQ(fake.console.RowText(25).substr(70, 3), " 70");
  // F3 shows the help with the new switch, whatever was up before; a
  // switch holding neither -1 nor 0 turns on.
  s.caller.PrinterOn = 1;
  Press({Ext(scan::kF3)});
  EXPECT_EQ(s.caller.PrinterOn, -1);
  EXPECT_EQ(fake.console.RowText(25).substr(0, 13), "  F3=Print[Y]");
  Press({Ext(scan::kF4)});
  EXPECT_EQ(fake.console.RowText(25).substr(0, 25), "  F3=Print[Y]  F4=Page[Y]");
  // The PCBoard flag blinks at column 74.
  s.caller.DropFileType = DropFormat::kPcboardSys;
  Press({Ext(scan::kAltN)});
  EXPECT_EQ(fake.console.RowText(24).substr(73, 1), "N");
  EXPECT_EQ(fake.console.CellAt(24, 74) >> 8, 0xF0);  // blinking black on grey
}

TEST_F(SysopKeysTest, F8SendsTheCallerBackWithTheFarewell) {
  fake.console.PushKey(Ext(scan::kF8));
  EXPECT_EQ(ExitCodeOf([&] { Answer(); }), 0);
  EXPECT_NE(fake.port.sent.find("Thank you for using"), std::string::npos);
  EXPECT_GE(fake.port.closes, 1);
}

TEST_F(SysopKeysTest, TheCallersBytesNeverActAsHotKeys) {
  s.caller.DropFileType = DropFormat::kPcboardSys;
  s.caller.SysopFlag = " ";
  // xterm, VT220 and Linux-console F-keys and arrows, Alt-X and Alt-N as
  // Esc-prefixed letters, and the PC's own 0 + scan code pairs.
  fake.port.Push(std::string("\x1b[A\x1b[B\x1bOP\x1b[21~\x1b[[E\x1b[15~\x1bx\x1bn") +
                 std::string("\0\x48\0\x44\0\x3f\0\x42\0\x2d", 10) + "\r");
  Answer();
  EXPECT_EQ(s.door.TimeAdjust, 0);
  EXPECT_EQ(s.caller.SecurityLevel, 0);
  EXPECT_EQ(s.caller.SysopFlag, " ");
  EXPECT_EQ(s.door.LocalDisplay, -1);
  EXPECT_TRUE(fake.shell.commands.empty());
  EXPECT_EQ(fake.port.sent.find("CHAT"), std::string::npos);
}

TEST_F(SysopKeysTest, HeadlessSessionHasNoHotKeys) {
  fake.console.present = false;
  for (unsigned char k : {scan::kUp, scan::kLeft, scan::kF3, scan::kF5, scan::kF8,
                          scan::kF9, scan::kF10, scan::kAltX})
    fake.console.PushKey(Ext(k));
  fake.port.Push("ok\r", In(1));
  EXPECT_EQ(Answer(), "ok");
  EXPECT_EQ(s.door.TimeAdjust, 0);
  EXPECT_EQ(s.caller.SecurityLevel, 0);
  EXPECT_EQ(s.caller.PrinterOn, 0);
  EXPECT_EQ(s.door.LocalDisplay, -1);
  EXPECT_EQ(s.door.ChatActive, 0);
  EXPECT_TRUE(fake.shell.commands.empty());
}

TEST_F(SysopKeysTest, F9HidesTheDisplayAndBringsBackTheCallersScreen) {
  ColorPrint(s, "before", {.fg = 14}, Place{3, 1});
  s.door.CurRow = 5;
  s.door.CurCol = 1;
  Press({Ext(scan::kF9)});
  EXPECT_EQ(s.door.LocalDisplay, 0);
  EXPECT_EQ(fake.console.blanks, 1);
  EXPECT_EQ(fake.console.RowText(3), "");  // the terminal is blank
  const size_t written = fake.console.written.size();
  ClearScreen(s, 0);
  ColorPrint(s, "while hidden", {.fg = 11}, Place{4, 1});
  s.door.CurRow = 5;
  s.door.CurCol = 1;
  fake.console.Type("ok\r");
  Answer();
  // Nothing reached the terminal but the cursor; the caller got it all.
  EXPECT_EQ(fake.console.written.find("hidden", written), std::string::npos);
  EXPECT_NE(fake.port.sent.find("while hidden"), std::string::npos);
  EXPECT_EQ(fake.console.RowText(4), "");
  EXPECT_EQ(fake.console.RowText(24), "");
  // Back on: the caller's screen as it is now, and the status rows.
  Press({Ext(scan::kF9)});
  EXPECT_EQ(s.door.LocalDisplay, -1);
  EXPECT_EQ(fake.console.repaints, 1);
  EXPECT_EQ(fake.console.RowText(3), "");
  EXPECT_EQ(fake.console.RowText(4), "while hidden");
  EXPECT_EQ(fake.console.RowText(5), "ok");
  EXPECT_EQ(fake.console.RowText(24).substr(0, 18), "1 (38400) JOHN DOE");
  EXPECT_EQ(fake.console.regionBottom, 23);
  // The caller was sent nothing by either key.
  EXPECT_EQ(Count(fake.port.sent, "before"), 1u);
}

// A screen of a few colours, a blinking cell and an Esc's picture.
SavedScreen SampleScreen() {
  SavedScreen screen;
  screen.fill(0x0720);
  screen[0] = 0x1E00 | 'A';  // yellow on blue
  screen[1] = 0x1E00 | 'B';
  screen[2] = 0x8C00 | 'C';  // light red on black, blinking
  screen[80] = 0x071B;       // the picture of Esc, row 2
  screen[22 * 80 + 79] = 0x0F00 | 'Z';  // bright white, row 23, column 80
  screen[24 * 80] = 0x7000 | 'S';  // a status row: never sent
  return screen;
}

TEST_F(SysopKeysTest, RedrawScreenSendsRunsOfOneColour) {
  const SavedScreen screen = SampleScreen();
  TakeSent();
  RedrawScreen(s, screen);
  const std::string blanks80(80, ' ');
  std::string want = E + "[1;37;40m" + E + "[2J";
  want += E + "[1;1f" + E + "[1;33;44mAB" + E + "[0m";
  want += E + "[1;3f" + E + "[1;31;40m" + E + "[5;31;40mC" + E + "[0m";
  want += E + "[1;4f" + E + "[0;37;40m " + E + "[0m";
  want += E + "[1;5f" + E + "[0;37;40m" + std::string(76, ' ') + E + "[0m\r\n";
  for (int row = 2; row <= 22; ++row)
    want += E + "[" + std::to_string(row) + ";1f" + E + "[0;37;40m" + blanks80 + E + "[0m\r\n";
  want += E + "[23;1f" + E + "[0;37;40m" + std::string(79, ' ') + E + "[0m";
  want += E + "[23;80f" + E + "[1;37;40mZ" + E + "[0m";
  want += E + "[23;80f" + E + "[1;37;40m" + E + "[0m";
  EXPECT_EQ(TakeSent(), want);
  // The local screen shows the same cells again (rows 1 to 23).
  const SavedScreen back = SaveScreen(s);
  for (size_t i = 0; i < 23 * 80; ++i)
    EXPECT_EQ(back[i], i == 80 ? 0x0720 : screen[i]) << "cell " << i;
}

TEST_F(SysopKeysTest, ChatGivesBackItsMinutes) {
  struct Case {
    int hour, minute;
    int minutes;  // the chat's length
  };
  for (const Case& c : {Case{10, 5, 12}, Case{23, 58, 5}}) {
    SCOPED_TRACE(c.hour * 100 + c.minute);
    fake.clock.SetTime(c.hour, c.minute, 10);
    s.door.DoorStartMinute = c.hour * 60 + c.minute;
    s.caller.LogonMinute = s.door.DoorStartMinute;
    s.door.TimeAdjust = 0;
    UpdateTime(s);
    const int leftBefore = s.door.MinutesLeft;
    fake.console.PushKey(Ext(scan::kF10));
    // Someone types every minute, so no idle time-out; Esc at the end.
    for (int m = 1; m < c.minutes; ++m) fake.console.Type("x\r", In(m * 60.0));
    fake.console.Type("\x1b", In(c.minutes * 60.0 - 5));
    fake.console.Type("\r");  // the PressEnter after the chat
    fake.console.Type("\r");  // the answer that was waiting
    Answer();
    EXPECT_EQ(s.door.TimeAdjust, -c.minutes);
    EXPECT_EQ(s.door.MinutesLeft, leftBefore);  // the chat cost nothing
    EXPECT_EQ(s.door.ChatActive, 0);
  }
}

TEST_F(SysopKeysTest, ChatCarriesBothSidesAndRestoresTheCallersScreen) {
  fake.clock.SetTime(12, 30, 0);
  ColorPrint(s, "Your bet? ", {.fg = 14, .bg = 1}, Place{5, 1});
  fake.console.Type("5");                  // the answer begun
  fake.console.PushKey(Ext(scan::kF10));
  fake.console.Type("hello caller\r", In(1));
  fake.port.Push("hi \x1bsysop\r", In(3));  // his Esc ends nothing
  fake.console.PushKey(Ext(scan::kF10), In(4));  // no second chat
  fake.console.Type("\x1b", In(70));
  fake.console.Type("\r", In(71));         // PressEnter
  fake.console.Type("0\r", In(72));        // the answer goes on
  EXPECT_EQ(Answer(), "50");
  const std::string sent = fake.port.sent;
  EXPECT_EQ(Count(sent, "Sysop CHAT active at 12:30"), 1u);
  EXPECT_NE(sent.find(E + "[3;1f" + E + "[1;32;40mh"), std::string::npos);  // light green
  EXPECT_NE(sent.find("Sysop CHAT ended at 12:31"), std::string::npos);
  // The caller's line reached the sysop's screen on row 4, without his Esc.
  EXPECT_NE(fake.console.written.find(E + "[4;1f" + E + "[1;32;40mh"), std::string::npos);
  EXPECT_NE(fake.console.written.find(E + "[4;4f" + E + "[1;32;40ms"), std::string::npos);
  EXPECT_EQ(s.door.TimeAdjust, -1);
  // His screen and the answer come back: row 5 in its colours, the 5 kept.
  EXPECT_EQ(fake.console.RowText(5), "Your bet? 50");
  EXPECT_EQ(fake.console.CellAt(5, 1) >> 8, 0x1E);
  // The first cell of a new colour goes out alone, then the rest of its run.
  const size_t redraw = sent.rfind(E + "[5;1f" + E + "[1;33;44mY" + E + "[0m" + E +
                                   "[5;2f" + E + "[1;33;44mour bet? " + E + "[0m");
  EXPECT_NE(redraw, std::string::npos);
  EXPECT_GT(redraw, sent.find("Sysop CHAT ended"));
  EXPECT_EQ(s.door.CurRow, 6);
}

// F10 inside the chat's closing prompt opened a chat inside the chat
// (random keys stacked dozens of them): a chat never opens inside another
// or its prompts.
TEST_F(SysopKeysTest, FTenInsideAChatsClosingPromptOpensNoSecondChat) {
  fake.console.PushKey(Ext(scan::kF10));
  fake.console.PushKey(Ext(scan::kF10), In(1));
  fake.console.Type("\x1b", In(2));
  for (double at : {3.0, 4.0, 5.0}) fake.console.PushKey(Ext(scan::kF10), In(at));
  fake.port.Push("\r", In(6));  // the caller's Enter ends the prompt
  fake.port.Push("7\r", In(7));  // and his answer goes on
  EXPECT_EQ(Answer(), "7");
  EXPECT_EQ(Count(fake.port.sent, "Sysop CHAT active"), 1u);
  EXPECT_EQ(Count(fake.port.sent, "Sysop CHAT ended"), 1u);
  EXPECT_EQ(s.door.ChatActive, 0);
  EXPECT_EQ(s.door.ChatOpen, 0);
}

TEST_F(SysopKeysTest, ChatTypingWrapsAndLinesFollowEachOther) {
  fake.console.PushKey(Ext(scan::kF10));
  const std::string words = std::string(75, 'a') + " wrapped";
  fake.console.Type(words + "\rnext\r", In(1));
  fake.console.Type("\x1b", In(2));
  fake.console.Type("\r\r", In(3));
  Answer();
  // Seen during the chat: the sysop's screen kept each line.
  const std::string w = fake.console.written;
  EXPECT_NE(w.find(E + "[4;1f" + E + "[1;32;40mw"), std::string::npos);  // moved word
  EXPECT_NE(w.find(E + "[5;1f" + E + "[1;32;40mn"), std::string::npos);  // Enter: next line
}

TEST_F(SysopKeysTest, ChatAndShellInsideAPromptKeepItsOneShotSwitch) {
  // PressEnter's input ends without a line break; the inputs of the chat
  // and the shell do not take that from it.
  for (unsigned char key : {scan::kF10, scan::kF5}) {
    SCOPED_TRACE(key);
    s.door.CurRow = 5;
    s.door.CurCol = 30;
    TakeSent();
    fake.console.PushKey(Ext(key));
    if (key == scan::kF10) fake.console.Type("first\r\x1b", In(1));
    fake.console.Type("\r", In(2));  // the Enter prompt afterwards
    fake.console.Type("\r", In(3));  // the prompt that was waiting
    LineInput(s, {.maxLength = 80, .echo = false, .lineBreak = false});
    EXPECT_EQ(s.door.CurRow, 5);
    if (key == scan::kF10) {  // Enter in the chat started the next line
      EXPECT_NE(fake.port.sent.find(E + "[4;1f" + E + "[1;36;40m"), std::string::npos);
    }
  }
}

TEST_F(SysopKeysTest, ChatAndShellDoNotCountAsTheCallersAnswerTime) {
  // The game's command prompt gives up after 180 seconds, and the game
  // then sends the caller back to the BBS as idle.
  TimedShell shell;
  shell.clock = &fake.clock;
  shell.minutes = 5;
  fake.services.shell = &shell;
  for (unsigned char key : {scan::kF10, scan::kF5}) {
    SCOPED_TRACE(key);
    fake.console.PushKey(Ext(key), In(100));
    if (key == scan::kF10) {
      for (int m = 1; m <= 4; ++m) fake.console.Type("x\r", In(100 + m * 60.0));
      fake.console.Type("\x1b", In(100 + 4 * 60.0 + 10));
    }
    fake.console.Type("\r", In(100 + 5 * 60.0));  // the Enter prompt afterwards
    fake.port.Push("q", In(100 + 5 * 60.0 + 60));  // a minute after coming back
    const door::Answer answer =
        LineInput(s, {.maxLength = 1, .autoEnter = true, .timeout = 180, .echoFg = 7});
    EXPECT_EQ(answer.text, "q");
    EXPECT_FALSE(answer.timedOut);
  }
}

TEST_F(SysopKeysTest, ChatIsNotCutOffByTheTimeLimit) {
  s.caller.MinutesAllowed = 4;
  UpdateTime(s);
  fake.console.PushKey(Ext(scan::kF10));
  for (int m = 1; m <= 6; ++m) fake.console.Type("x\r", In(m * 60.0));
  fake.console.Type("\x1b", In(6 * 60.0 + 30));
  fake.console.Type("\r\r", In(6 * 60.0 + 31));
  Answer();
  EXPECT_EQ(fake.port.sent.find("time has expired"), std::string::npos);
  EXPECT_EQ(s.door.TimeAdjust, -6);
  EXPECT_EQ(s.door.MinutesLeft, 4);
}

TEST_F(SysopKeysTest, ChatWithTheDisplayOffRestoresTheCallersScreen) {
  ColorPrint(s, "reels", {.fg = 10}, Place{7, 1});
  Press({Ext(scan::kF9)});
  ColorPrint(s, "win!", {.fg = 12}, Place{8, 1});  // while hidden
  const size_t sent = fake.port.sent.size();
  fake.console.PushKey(Ext(scan::kF10));
  fake.console.Type("\x1b", In(1));
  fake.console.Type("\r\r", In(2));
  Answer();
  EXPECT_EQ(s.door.LocalDisplay, 0);
  EXPECT_EQ(fake.console.blanks, 2);  // F9 and the end of the chat
  const std::string after = fake.port.sent.substr(sent);
  EXPECT_NE(after.find(E + "[7;2f" + E + "[1;32;40meels"), std::string::npos);
  EXPECT_NE(after.find(E + "[8;2f" + E + "[1;31;40min!"), std::string::npos);
}

TEST_F(SysopKeysTest, HangUpDuringChatEndsTheRun) {
  fake.console.PushKey(Ext(scan::kF10));
  fake.console.Type("hi", In(1));
  // The line drops during the chat's third wait (and wakes it).
  int waits = 0;
  fake.clock.onWait = [&] {
    if (++waits == 3) fake.port.carrierLost = true;
  };
  EXPECT_EQ(ExitCodeOf([&] { Answer(); }), 0);
  EXPECT_NE(fake.console.written.find("Carrier lost"), std::string::npos);
}


TEST_F(SysopKeysTest, ShellTimeCountsAgainstTheLimitButNotAsIdleTime) {
  TimedShell shell;
  shell.clock = &fake.clock;
  shell.minutes = 10;
  fake.services.shell = &shell;
  ColorPrint(s, "Bet: ", {.fg = 15}, Place{10, 1});
  fake.console.Type("1");
  fake.console.PushKey(Ext(scan::kF5));
  fake.console.Type("\r", In(10 * 60.0 + 1));  // PressEnter
  fake.console.Type("0\r", In(10 * 60.0 + 2));
  EXPECT_EQ(Answer(), "10");
  ASSERT_EQ(shell.commands.size(), 1u);
  EXPECT_EQ(shell.commands[0], "");  // the sysop's own shell
  const std::string sent = fake.port.sent;
  EXPECT_NE(sent.find("Sysop has exited to DOS ..."), std::string::npos);
  EXPECT_NE(sent.find("I'm back. Thanks for waiting!"), std::string::npos);
  EXPECT_EQ(sent.find("Keyboard timeout"), std::string::npos);
  EXPECT_EQ(s.door.MinutesLeft, 50);
  EXPECT_EQ(fake.console.RowText(10), "Bet: 10");
  EXPECT_EQ(fake.console.regionBottom, 23);
}

TEST_F(SysopKeysTest, HangUpDuringTheShellIsActedOnWhenItReturns) {
  struct HangUpShell : platform::FakeShell {
    int Run(const std::string&) override {
      port->carrierLost = true;
      return 0;
    }
    platform::FakePort* port = nullptr;
  } shell;
  shell.port = &fake.port;
  fake.services.shell = &shell;
  s.door.CarrierSignal = true;
  fake.console.PushKey(Ext(scan::kF5));
  EXPECT_EQ(ExitCodeOf([&] { Answer(); }), 0);
  EXPECT_EQ(fake.port.sent.find("I'm back"), std::string::npos);
}

// What the sysop changed reaches the drop file the BBS reads back.
// A 52-line DOOR.SYS: John Doe on COM1, 60 minutes left.
std::vector<std::string> DoorSysLines() {
  return {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", "John Doe",
      "Springfield, IL", "217-555-0100", "217-555-0199", "SECRET", "100", "42",
      "03/14/26", "3600", "60", "GR", "24", "N", "", "", "12/31/26", "7", "Z",
      "5", "12", "0", "9999", "01/01/70", "/bbs/data/", "/bbs/files/", "The Sysop",
      "Johnny", "00:00",
      "Y", "N", "N", "7", "0", "03/13/26", "12:00", "10:00", "999", "0", "1",
      "2", "", "0", "0"};
}

TEST_F(DropTest, SysopKeysReachTheWrittenBackDoorSys) {
  const std::vector<std::string> lines = DoorSysLines();
  ASSERT_TRUE(ReadFile("/bbs/node1/DOOR.SYS", Join(lines)));
  UpdateTime(s);
  for (unsigned char k : {scan::kRight, scan::kRight, scan::kF3, scan::kF7,
                          scan::kDown, scan::kDown, scan::kAltX, scan::kF8})
    fake.console.PushKey(Ext(k));
  EXPECT_EQ(ExitCodeOf([&] { LineInput(s, {.maxLength = 1, .autoEnter = true}); }), 0);
  std::string back = fake.disk.Get("/bbs/node1/DOOR.SYS");
  std::vector<std::string> want = lines;
  want[6] = "Y";     // printer
  want[8] = "Y";     // caller alarm
  want[14] = "102";  // security level
  want[18] = "50";   // ten minutes taken
  want[16] = "03-14-26";
  for (size_t i = 0; i < want.size(); ++i) {
    const size_t at = back.find("\r\n");
    ASSERT_NE(at, std::string::npos) << "line " << i + 1;
    EXPECT_EQ(back.substr(0, at), want[i]) << "line " << i + 1;
    back.erase(0, at + 2);
  }
}

// A caller whose line takes nothing while he types on: the sysop's keys
// still act, and after the idle time the session ends as on a lost
// carrier, the drop file written back once with what the sysop changed.
TEST_F(DropTest, ALineThatTakesNothingEndsWithTheDropFileWrittenBackOnce) {
  ASSERT_TRUE(ReadFile("/bbs/node1/DOOR.SYS", Join(DoorSysLines())));
  UpdateTime(s);
  s.door.IdleTimeout = 240;
  fake.port.takesFrom = platform::kNever;
  fake.console.PushKey(Ext(scan::kRight), In(30));
  for (int at = 20; at < 600; at += 20) fake.port.Push("x", In(at));
  EXPECT_EQ(ExitCodeOf([&] { LineInput(s, {.autoEnter = true}); }), 0);
  EXPECT_EQ(std::count(fake.disk.log.begin(), fake.disk.log.end(), "replace /bbs/node1/DOOR.SYS"),
            1);
  const std::vector<std::string> back = WrittenLines();
  ASSERT_EQ(back.size(), 52u);
  EXPECT_EQ(back[14], "101");  // security level
  EXPECT_EQ(back[18], "56");   // four minutes in the door
  EXPECT_NE(fake.console.written.find("Carrier lost"), std::string::npos);
}

}  // namespace
}  // namespace door
