// status_line_test.cpp -- the sysop's status rows: their columns, the
// pictures of the numbers, the help display, and that none of it reaches
// the caller.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"

namespace door {
namespace {

class StatusLineTest : public DoorTest {
 protected:
  // Rows and columns count from 1, while offsets into the returned string count from 0, so screen
  // column 30 is substr(29). A row with nothing on it reads as an empty string.
  std::string Row(int row) { return fake.console.RowText(row); }
  // A cell holds its character in the low byte and its colours in the high byte: 0x4E is
  // background 4 (red) with foreground 14 (yellow).
  int Attr(int row, int col) { return fake.console.CellAt(row, col) >> 8; }
};

TEST_F(StatusLineTest, ColumnsOfBothRows) {
  s.caller.LastCallDate = "01-07-24";
  s.caller.SecurityLevel = 100;
  s.caller.TimesOn = 7;
  s.caller.Uploads = 3;
  s.caller.Downloads = 12;
  // The door was entered at 12:00 with 60 minutes allowed, so this time gives 34 minutes used on
  // row 24 and 26 left on row 25.
  fake.clock.SetTime(12, 34, 56);
  StatusLine(s);
  const std::string r24 = Row(24), r25 = Row(25);
  EXPECT_EQ(r24.substr(0, 18), "1 (38400) JOHN DOE");
  EXPECT_EQ(r24.substr(29, 18), "Spinfortune! v2.70");  // column (79 - 18) / 2
  EXPECT_EQ(r24.substr(70, 3), " 34");                 // minutes used, ending in column 73
  EXPECT_EQ(r24.substr(74, 5), "12:00");
  EXPECT_EQ(r25.substr(0, 14), "G (01-07-24)  ");
  EXPECT_EQ(r25.substr(14, 10), "Sec(0)=100");
  EXPECT_EQ(r25.substr(26, 24), "Times On= 7   Up:Dn=3:12");
  EXPECT_EQ(r25.substr(59, 9), "HOME=Help");
  EXPECT_EQ(r25.substr(70, 3), " 26");                 // minutes left
  EXPECT_EQ(r25.substr(74, 5), "12:34");
  EXPECT_EQ(Attr(24, 1), 0x4E);   // node: yellow on red
  EXPECT_EQ(Attr(24, 5), 0x70);   // black on grey
  EXPECT_EQ(Attr(25, 80), 0x70);  // the whole row
  EXPECT_EQ(fake.port.sent, "");  // never sent to the caller
  // Scrolling stops at row 23, so the game's output cannot push the two status rows away.
  EXPECT_EQ(fake.console.regionBottom, 23);
}

TEST_F(StatusLineTest, NoRowsOnATerminalSmallerThanTheScreen) {
  // Each size falls short in one dimension only, so both the height and the width check are needed
  // to pass.
  for (std::pair<int, int> size : {std::pair{24, 80}, std::pair{25, 79}}) {
    // Wiped first, so that text found below can only come from this pass.
    fake.console.Write("\x1b[2J");
    fake.console.size = size;
    StatusLine(s);
    StatusHelp(s);
    EXPECT_EQ(Row(24), "") << size.first << "x" << size.second;
    EXPECT_EQ(Row(25), "");
  }
  // On a larger terminal the rows stay at 24 and 25 instead of moving to its bottom.
  fake.console.size = {50, 132};
  StatusLine(s);
  EXPECT_EQ(Row(24).substr(0, 9), "1 (38400)");
}

// The count is padded to two columns and widens beyond that, with a comma from 1,000 on. The blank
// ending each picture proves that no further digit follows.
TEST_F(StatusLineTest, TimesOnPictures) {
  struct Case { int times; const char* shown; };
  const Case cases[] = {{7, "Times On= 7 "}, {42, "Times On=42 "}, {999, "Times On=999 "},
                        {1234, "Times On=1,234 "}, {12345, "Times On=12,345 "}};
  for (const Case& c : cases) {
    s.caller.TimesOn = c.times;
    StatusLine(s);
    EXPECT_EQ(Row(25).substr(26, std::string(c.shown).size()), c.shown) << c.times;
  }
}

// The name fills columns 11 to 49, past the title's usual column 30, so the title starts at column
// 52 instead.
TEST_F(StatusLineTest, LongNameMovesTheTitle) {
  s.caller.CallerName = "BARTHOLOMEW JONATHAN LONGNAME-SMITH III";
  StatusLine(s);
  const std::string r24 = Row(24);
  const size_t end = r24.find("III") + 3;  // 0-based: where the cursor stands
  EXPECT_EQ(r24.substr(end + 2, 12), "Spinfortune!");  // two columns on
}

TEST_F(StatusLineTest, HiddenRowsStillKeepTime) {
  s.door.StatusOff = true;
  fake.clock.SetTime(12, 10, 0);
  StatusLine(s);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(s.door.MinutesInDoor, 10);
  // Cleared so that the switched-off local display alone must keep the rows away.
  s.door.StatusOff = false;
  s.door.LocalDisplay = 0;
  StatusLine(s);
  EXPECT_EQ(Row(24), "");
}

TEST_F(StatusLineTest, HelpToggles) {
  StatusHelp(s);
  // 0x18 and 0x1B are the up and left arrows of code page 437, held in cells as pictures, not
  // acting as control codes.
  EXPECT_EQ(Row(24).substr(0, 18), "1  \x18 = Add Time   ");
  EXPECT_EQ(Row(24).substr(60), "\x1b = Subtract Level");  // ends in column 78
  EXPECT_EQ(Row(25), "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
  StatusHelp(s);
  EXPECT_EQ(Row(24).substr(0, 10), "1 (38400) ");
  s.caller.DropFileType = DropFormat::kPcboardSys;
  s.caller.PageBell = -1;
  // The second call brought the status rows back, so this third one draws the help anew, with the
  // PCBoard keys and the page switch, where -1 means on.
  StatusHelp(s);
  EXPECT_EQ(Row(24).substr(2, 30), "ALT-N = NEXT   ALT-X = DOS    ");
  EXPECT_EQ(Row(25).substr(23, 1), "Y");
}

TEST_F(StatusLineTest, HomeKeyWhileWaitingShowsTheHelp) {
  // Character 0 marks an extended key, told apart by its scan code. It is queued before Enter, so
  // the wait handles it first and the answer stays empty.
  fake.console.PushKey(platform::Key{0, platform::scan::kHome});
  fake.console.Type("\r");
  const Answer answer = LineInput(s, {.maxLength = 5});
  EXPECT_EQ(Row(25).substr(0, 12), "  F3=Print[N");
  EXPECT_EQ(answer.text, "");
}

}  // namespace
}  // namespace door
