// screen_model_test.cpp -- cells, PC attributes and the scrolling region of
// the screen model after the kind of output the door writes.
#include "terminal/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

uint16_t CellOf(char ch, int attr) {
  return static_cast<uint16_t>(static_cast<unsigned char>(ch) | attr << 8);
}

TEST(ScreenModel, BlankScreenIsGreyOnBlack) {
  ScreenModel screen;
  EXPECT_EQ(screen.Cell(1, 1), 0x0720);
  EXPECT_EQ(screen.Cell(25, 80), 0x0720);
  EXPECT_EQ(screen.Cell(0, 1), 0x0720);   // outside
  EXPECT_EQ(screen.Cell(1, 81), 0x0720);  // outside
  EXPECT_EQ(screen.Cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen.RowText(1), "");
}

struct AttrCase {
  const char* ansi;
  int attr;
};

TEST(ScreenModel, AnsiColoursBecomePcAttributes) {
  const AttrCase cases[] = {
      {"\x1b[1;33;44m", 0x1E},  // yellow on blue
      {"\x1b[0;31;47m", 0x74},  // red on grey
      {"\x1b[1;37;40m", 0x0F},  // bright white on black
      {"\x1b[5;33;40m", 0x86},  // blinking brown on black
      {"\x1b[1;36;41m", 0x4B},  // light cyan on red
      {"\x1b[0;34;46m", 0x31},  // blue on cyan
      {"\x1b[0;32;45m", 0x52},  // green on magenta
      {"\x1b[1;30;43m", 0x68},  // dark grey on brown
      {"\x1b[0;37;40m\x1b[5;37;40m", 0x87},
      {"\x1b[1;33;40m\x1b[5;33;40m", 0x8E},  // bold stays, blink joins
      {"\x1b[1;31;44m\x1b[0m", 0x07},
  };
  for (const AttrCase& c : cases) {
    ScreenModel screen;
    screen.Feed(std::string(c.ansi) + "X");
    EXPECT_EQ(screen.Cell(1, 1), CellOf('X', c.attr)) << c.ansi + 1;
  }
}

TEST(ScreenModel, DoorOutputLandsWhereItWasPositioned) {
  ScreenModel screen;
  screen.FeedCp437("\x1b[1;33;44m\x1b[2J");  // cleared in blue, in the pen's colours
  EXPECT_EQ(screen.Cell(12, 40), CellOf(' ', 0x1E));
  screen.FeedCp437("\x1b[5;10f\x1b[1;37;40mWallet: \x9c" "5\x1b[0m");
  EXPECT_EQ(screen.RowText(5), std::string(9, ' ') + "Wallet: \x9c" "5");
  EXPECT_EQ(screen.Cell(5, 10), CellOf('W', 0x0F));
  EXPECT_EQ(screen.Cell(5, 18), CellOf('\x9c', 0x0F));
  EXPECT_EQ(screen.Cell(5, 9), CellOf(' ', 0x1E));
  EXPECT_EQ(screen.Cursor(), std::make_pair(5, 20));
  screen.FeedCp437("\x1b[23;80H\xdb");  // last column: the cursor stays
  EXPECT_EQ(screen.Cell(23, 80) & 0xFF, 0xDB);
  EXPECT_EQ(screen.Cursor(), std::make_pair(23, 80));
}

TEST(ScreenModel, TextRegionScrollsAndStatusRowsStay) {
  ScreenModel screen;
  screen.FeedCp437("\x1b[24;1HStatus one\x1b[25;1HStatus two");
  screen.FeedCp437("\x1b" "7\x1b[1;23r\x1b" "8");
  EXPECT_EQ(screen.Cursor(), std::make_pair(25, 11));  // not homed
  screen.FeedCp437("\x1b[1;1HTop line\x1b[23;1HBottom line\r\n");
  EXPECT_EQ(screen.RowText(1), "");
  EXPECT_EQ(screen.RowText(22), "Bottom line");
  EXPECT_EQ(screen.RowText(23), "");
  EXPECT_EQ(screen.RowText(24), "Status one");
  EXPECT_EQ(screen.RowText(25), "Status two");
  EXPECT_EQ(screen.Cursor(), std::make_pair(23, 1));
}

// A display file with a colour sequence of many sub-parameters once
// overran libvterm's parameter table (found by display_file_fuzz).
TEST(ScreenModel, ASequenceOfManyParametersIsHarmless) {
  ScreenModel screen;
  for (const std::string& separators : {std::string(40, ':'), std::string(40, ';')}) {
    // After an intermediate, '[' starts a CSI in libvterm as well.
    screen.FeedCp437("\x1b#[" + separators + "m");
    screen.FeedCp437("\x1b[2;1H\x1b[1" + separators + "1mAfter");
    // Split across two writes, as a sequence may come.
    screen.FeedCp437("\x1b[3;1H\x1b[" + separators);
    screen.FeedCp437(separators + "mNext");
    EXPECT_EQ(screen.RowText(2), "After");
    EXPECT_EQ(screen.RowText(3), "Next");
  }
  // REP with nothing to repeat once hung libvterm (display_file_fuzz).
  screen.FeedCp437("\x1b[1;1H\x1b[1b\x1b[4;1HStill here\x1b[");
  screen.FeedCp437("3bX");
  EXPECT_EQ(screen.RowText(4), "Still hereX");
  // A CSI cut off by another never leaves libvterm inside the first.
  screen.FeedCp437("\x1b[6;1H\x1b[\x1b[2bbbb");
  EXPECT_EQ(screen.RowText(6), "bbb");
  // Ordinary sequences are untouched.
  screen.FeedCp437("\x1b[1;33;44m\x1b[5;10HX");
  EXPECT_EQ(screen.Cell(5, 10), 0x1E00 | 'X');  // yellow on blue
}

TEST(ScreenModel, RedrawGivesAnotherTerminalTheSameCells) {
  ScreenModel screen;
  screen.FeedCp437("\x1b[2;5H\x1b[1;33;44mJackpot\x1b[5;31;40m!\x1b[0m\x1b[25;80H\xdb");
  screen.Feed("\x1b[1;23r\x1b[7;9H");
  ScreenModel copy;
  copy.FeedCp437("\x1b[2Jleft over");
  copy.Feed(screen.Redraw(1, 23, true));
  for (int row = 1; row <= ScreenModel::kRows; ++row)
    for (int col = 1; col <= ScreenModel::kCols; ++col)
      ASSERT_EQ(copy.Cell(row, col), screen.Cell(row, col)) << row << "," << col;
  EXPECT_EQ(copy.Cursor(), std::make_pair(7, 9));
  // The region is set again: a line feed on row 23 scrolls rows 1 to 23.
  copy.Feed("\x1b[23;1H\n");
  EXPECT_EQ(copy.RowText(1), "    Jackpot!");
  EXPECT_EQ(copy.RowText(25), std::string(79, ' ') + "\xdb");
}

}  // namespace
}  // namespace terminal
