// output_test.cpp -- colour sequences, ColorPrint's markup, positions and
// modes, and the screen primitives, as the caller and the sysop see them.
#include <gtest/gtest.h>

#include <climits>

#include "door/door.h"
#include "door/door_internal.h"
#include "door_fixture.h"
#include "terminal/screen_model.h"

namespace door {
namespace {

using OutputTest = DoorTest;

TEST_F(OutputTest, AnsiColorParts) {
  struct Case { int fg, bg; const char* fore; const char* back; };
  const Case cases[] = {
      {0, 0, "[0;30;", "40m"},  {1, 1, "[0;34;", "44m"},  {6, 6, "[0;33;", "43m"},
      {8, 7, "[1;30;", "47m"},  {14, 1, "[1;33;", "44m"}, {15, 4, "[1;37;", "41m"},
      {16, 8, "[1;37;", "40m"}, {-1, -3, "[1;37;", "40m"}};
  for (const Case& c : cases) {
    AnsiPair p = AnsiColor(s, c.fg, c.bg);
    EXPECT_EQ(p.fore, E + c.fore) << c.fg;
    EXPECT_EQ(p.back, c.back) << c.bg;
  }
  s.door.ColourMode = false;
  EXPECT_EQ(AnsiColor(s, 4, 2).fore + AnsiColor(s, 4, 2).back, E + "[1;37;40m");
}

TEST_F(OutputTest, PositionColourAndResetReachTheCaller) {
  ColorPrint(s, "Hi", {.fg = 14, .bg = 1, .beep = true}, Place{3, 12});
  EXPECT_EQ(TakeSent(), E + "[3;12f" + E + "[1;33;44mHi" + E + "[0m\a");
  EXPECT_EQ(s.door.CurCol, 14);
  ColorPrint(s, "", {.fg = 0});  // continues where it ended
  EXPECT_EQ(TakeSent(), E + "[3;14f" + E + "[0;30;40m" + E + "[0m");
}

// The cursor move spells its numbers as the decimal they are, of any size.
TEST(DoorPositions, EveryNumberIsSpelledWhole) {
  const int numbers[] = {1, 9, 10, 23, 80, 99, 100, 999, 1000, 123456, 0, -7, INT_MAX, INT_MIN};
  for (int row : numbers)
    for (int col : numbers)
      EXPECT_EQ(At(row, col), "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

// A print of any length reaches both screens whole, in plain colour and
// in markup, in one piece to the caller.
TEST_F(OutputTest, ALongPrintArrivesWhole) {
  const std::string text(1000, 'x');
  struct Case {
    Style style;
    std::string colour;
  } cases[] = {{{.fg = 10}, "[1;32;40m"}, {{.fg = 10, .markup = true}, "[1;32;40m"}};
  for (const Case& c : cases) {
    fake.console.written.clear();
    ColorPrint(s, text, c.style, Place{2, 1});
    const std::string expected = E + "[2;1f" + E + c.colour + text + E + "[0m";
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_EQ(fake.console.written, expected);
  }
  ColorPrint(s, "@" + text + "@", {.fg = 10, .markup = true}, Place{2, 1});
  EXPECT_EQ(TakeSent(), E + "[2;1f" + E + "[1;32;40m" + E + "[0m" + E + "[1;36;40m" + text + E +
                            "[0m" + E + "[1;32;40m" + E + "[0m");
}

TEST_F(OutputTest, WholeTextBlink) {
  ColorPrint(s, "x", {.fg = 14, .blink = true}, Place{1, 1});
  EXPECT_EQ(TakeSent(), E + "[1;1f" + E + "[1;33;40m" + E + "[5;33;40mx" + E + "[0m");
  ColorPrint(s, "x", {.fg = 6, .blink = true}, Place{1, 1});
  EXPECT_EQ(TakeSent(), E + "[1;1f" + E + "[5;33;40mx" + E + "[0m");
}

// The plain form (what a caller without colour gets) of markup.
TEST_F(OutputTest, MarkupPlainForms) {
  struct Case {
    const char* text;
    bool markup;
    const char* plain;
  };
  const Case cases[] = {
      {"50% @ 9", false, "50% @ 9"},
      {"cost @ 5", true, "cost @ 5"},
      {"@a ^b^ c@", true, "a b c"},
      {"*@x@", true, "x"},
      {"%*@x@ y", true, "x y"},
      {"*@abc", true, "abc"},
      {"@abc*@", true, "abc"},
      {" Press (%}ENTER}) to Continue ", true, " Press (ENTER) to Continue "},
  };
  s.door.ColourMode = false;
  for (const Case& c : cases) {
    ColorPrint(s, c.text, {.fg = 15, .markup = c.markup}, Place{5, 1});
    EXPECT_EQ(TakeSent(), E + "[5;1f" + c.plain + E + "[0m") << c.text;
  }
}

// Colours of the markup as they land on the (mirrored) screen.
TEST_F(OutputTest, MarkupColours) {
  auto fgAt = [&](int col) { return fake.console.CellAt(5, col) >> 8 & 0x0F; };
  auto blinkAt = [&](int col) { return (fake.console.CellAt(5, col) >> 15) & 1; };
  ColorPrint(s, "@a ^b^ c@", {.fg = 15, .markup = true}, Place{5, 1});
  EXPECT_EQ(fake.console.RowText(5), "a b c");
  EXPECT_EQ(fgAt(1), 11);  // a: light cyan
  EXPECT_EQ(fgAt(3), 12);  // b: light red
  EXPECT_EQ(fgAt(5), 15);  // c: the call's own colour, not the outer one
  struct Case { const char* text; int fg; int blink; };
  const Case cases[] = {{"*@x@", 3, 0}, {"%@x@", 11, 1}, {"%*@x@", 3, 1}, {"*%@x@", 3, 1}};
  for (const Case& c : cases) {
    ColorPrint(s, c.text, {.fg = 15, .markup = true}, Place{5, 1});
    EXPECT_EQ(fake.console.RowText(5).substr(0, 1), "x") << c.text;
    EXPECT_EQ(fgAt(1), c.fg) << c.text;
    EXPECT_EQ(blinkAt(1), c.blink) << c.text;
  }
  ColorPrint(s, "*@abc  ", {.fg = 15, .markup = true}, Place{5, 1});  // no partner: kept
  EXPECT_EQ(fake.console.RowText(5), "*@abc");
  ColorPrint(s, "@abc*@", {.fg = 15, .markup = true}, Place{5, 1});
  EXPECT_EQ(fake.console.RowText(5).substr(0, 4), "abc*");
}

TEST_F(OutputTest, PositionsAreClampedAndCentred) {
  ColorPrint(s, "x", {.fg = 15}, Place{30, 100});
  EXPECT_EQ(TakeSent().substr(0, 8), E + "[23;80f");
  EXPECT_EQ(s.door.CurCol, 80);
  ColorPrint(s, "1234", {.fg = 15, .centre = true}, Place{2, 5});
  EXPECT_EQ(TakeSent().substr(0, 7), E + "[2;38f");
  ColorPrint(s, std::string(79, 'a'), {.fg = 15, .centre = true}, Place{2, 5});
  EXPECT_EQ(TakeSent().substr(0, 6), E + "[2;1f");
  ColorPrint(s, std::string(81, 'a'), {.fg = 15, .centre = true},
             Place{2, 5});  // too long: not centred
  EXPECT_EQ(TakeSent().substr(0, 6), E + "[2;5f");
  EXPECT_EQ(s.door.CurCol, 80);
}

TEST_F(OutputTest, CallersWithoutAnsiOrWithoutColour) {
  s.door.ColourMode = false;
  ColorPrint(s, "@hi@", {.fg = 12, .bg = 4, .markup = true}, Place{2, 3});
  EXPECT_EQ(TakeSent(), E + "[2;3fhi" + E + "[0m");
  s.door.AnsiMode = false;
  ColorPrint(s, "hi", {.fg = 12, .bg = 4, .beep = true}, Place{2, 3});
  EXPECT_EQ(TakeSent(), "hi\a");
  ClearScreen(s, 0);
  EXPECT_EQ(TakeSent(), "\f");
}

TEST_F(OutputTest, LocalModeSendsNothingButShowsEverything) {
  s.door.LocalMode = true;
  ColorPrint(s, "local", {.fg = 15, .beep = true, .newline = true}, Place{4, 1});
  ClearToEol(s, 4, 3, 0);
  EXPECT_EQ(fake.port.sent, "");
  ColorPrint(s, "local", {.fg = 15}, Place{4, 1});
  EXPECT_EQ(fake.console.RowText(4), "local");
  s.door.LocalDisplay = 0;
  ColorPrint(s, "hidden", {.fg = 15}, Place{6, 1});
  EXPECT_EQ(fake.console.RowText(6), "");
}

TEST_F(OutputTest, ClearScreenFoldsTheColour) {
  ClearScreen(s, 9);
  EXPECT_EQ(TakeSent(), E + "[1;37;44m" + E + "[2J");
  ClearScreen(s, 40);
  EXPECT_EQ(TakeSent(), E + "[1;37;40m" + E + "[2J");
  EXPECT_EQ(s.door.CurRow, 1);
  EXPECT_EQ(s.door.CurCol, 1);
  EXPECT_EQ(fake.console.CursorPosition(), std::make_pair(1, 1));
}

TEST_F(OutputTest, NewLinesAtTheBottomSendExtraLineBreaks) {
  s.door.CurRow = 22;
  NewLines(s, 3);
  EXPECT_EQ(s.door.CurRow, 23);
  EXPECT_EQ(s.door.CurCol, 1);
  // Past row 23 the caller's screen scrolls one line from its bottom row,
  // whatever his terminal's height; without ANSI a plain line break.
  const std::string scroll = E + "[255B\r\n";
  EXPECT_EQ(TakeSent(), "\r\n\r\n" + scroll + "\r\n" + scroll);
  NewLines(s, 0);
  EXPECT_EQ(TakeSent(), "");
  s.door.AnsiMode = false;
  NewLines(s, 1);
  EXPECT_EQ(TakeSent(), "\r\n\r\n");
}

// Lines printed one under the other past row 23 (a chat, the farewell
// after "time has expired") scroll on the caller's 80x25 screen as on the
// sysop's text area: the last two stay readable on rows 22 and 23.
TEST_F(OutputTest, LinesPastTheBottomScrollTheCallersScreenOf25Rows) {
  for (int i = 1; i <= 30; ++i) {
    ColorPrint(s, "line " + std::to_string(i), {.fg = 15});
    NewLines(s, 1);
  }
  terminal::ScreenModel caller;
  caller.FeedCp437(TakeSent());
  EXPECT_EQ(caller.RowText(21), "line 29");
  EXPECT_EQ(caller.RowText(22), "line 30");
  EXPECT_EQ(caller.RowText(23), "");
  EXPECT_EQ(caller.RowText(24), "");
}

TEST_F(OutputTest, ClearToEolMovesTheCallersCursorAndErases) {
  ClearToEol(s, 23, 1, 0);
  EXPECT_EQ(TakeSent(), E + "[23;1f" + E + "[0;30;40m" + E + "[0m" + E + "[1;37;40m" + E +
                            "[0K" + E + "[23;1f" + E + "[0;30;40m" + E + "[0m");
  ClearToEol(s, 24, 1, 0);
  ClearToEol(s, 5, 81, 0);
  EXPECT_EQ(TakeSent(), "");
}

// The prompts clear row 23 every time; the sysop's screen must not scroll
// under them, or it no longer shows what the caller sees.
TEST_F(OutputTest, ClearToEolOnTheLastRowDoesNotScrollTheLocalScreen) {
  fake.console.SetTextRegion(1, 23);
  ColorPrint(s, "row twenty-two", {.fg = 15}, Place{22, 1});
  ColorPrint(s, "row twenty-three", {.fg = 15}, Place{23, 1});
  ClearToEol(s, 23, 5, 0);
  EXPECT_EQ(fake.console.RowText(22), "row twenty-two");
  EXPECT_EQ(fake.console.RowText(23), "row");
}

// The carrier is found gone when what was gathered goes out.
TEST_F(OutputTest, CarrierDropWhileSendingEndsTheRun) {
  s.door.CarrierSignal = true;
  fake.port.dropCarrierOnSend = 1;
  EXPECT_EQ(ExitCodeOf([&] {
              ColorPrint(s, "bye", {.fg = 15}, Place{1, 1});
              FlushOutput(s);
            }),
            0);
  EXPECT_EQ(fake.console.RowText(10).substr(19), "Carrier lost ... Loading Test BBS");
}

}  // namespace
}  // namespace door
