// reels_test.cpp -- the game screen's frame and fields, the order of a
// spin's prints, and the pictures of the seven symbols.
#include <string>
#include <vector>

#include "game_test_support.h"

namespace game_test {
namespace {

using game::Symbol;

// The tests check a spin in two ways: by the exact bytes sent, where the order matters, and by the
// cells left on the fake console, where only the final picture counts.
class ReelsTest : public GameTest {
 protected:
  // The 11 cells of the window of `reel` on `row`, a block shown as "#".
  std::string WindowRow(int reel, int row) const {
    // Windows are 11 columns wide with one column between them, so reels 1 to 4 start at columns
    // 16, 28, 40 and 52; reel 4 covers 52 to 62.
    const int left = 16 + 12 * (reel - 1);
    std::string cells;
    for (int col = left; col < left + 11; ++col) {
      // The low byte of a cell is its character. The mask drops the colour bits, so a picture in
      // the wrong colours still passes here; the byte comparisons cover colour.
      const char c = static_cast<char>(fake.console.CellAt(row, col) & 0xFF);
      cells += c == '\xDB' ? '#' : c;
    }
    return cells;
  }
};

TEST_F(ReelsTest, CherryIsPaintedPrintByPrintInItsColours) {
  game::DrawSymbol(g.door, 1, Symbol::Cherry);
  const std::string b1(1, '\xDB'), b5(5, '\xDB'), b7(7, '\xDB');
  // Each entry gives text, foreground, background, row and column. Reel 1 starts at column 16, so
  // the single block at column 21 is the window's sixth cell. Comparing the whole output makes an
  // extra or reordered print fail.
  const std::vector<std::string> expected = {
      PrintBytes(b1, 2, 7, 7, 21),      PrintBytes(b5, 4, 7, 8, 19),
      PrintBytes(b7, 4, 7, 9, 18),      PrintBytes(b7, 4, 7, 10, 18),
      PrintBytes(b5, 4, 7, 11, 19),     PrintBytes("Cherry", 4, 7, 12, 18)};
  EXPECT_EQ(SentBytes(), Joined(expected));
}

TEST_F(ReelsTest, EverySymbolHasItsPicture) {
  struct Case {
    Symbol symbol;
    // Trailing blanks are left out here; the loop pads each row to the window's 11 cells before
    // comparing.
    std::vector<std::string> rows;  // rows 7 to 12 of the window
  };
  const Case cases[] = {
      {Symbol::Cherry,
       {"     #", "   #####", "  #######", "  #######", "   #####",
        "  Cherry"}},
      {Symbol::Lemon,
       {"", "   #####", "  #######", "  #######", "   #####", "   Lemon"}},
      {Symbol::JackPot,
       {" Jack Pot!", " $       $", " $       $", " $       $", " $       $",
        " Jack Pot!"}},
      {Symbol::SingleBar, {"", "", " #########", "", "", "    BAR"}},
      {Symbol::DoubleBar, {"", " #########", "", " #########", "", "    BAR"}},
      {Symbol::TripleBar,
       {" #########", "", " #########", "", " #########", "    BAR"}},
      {Symbol::Grape,
       {"", "  #######", " #########", " #########", "  #######", "   Grape"}},
  };
  for (const Case& c : cases) {
    game::DrawSymbol(g.door, 4, c.symbol);
    for (int row = 7; row <= 12; ++row) {
      std::string want = c.rows[row - 7];
      want.resize(11, ' ');
      EXPECT_EQ(WindowRow(4, row), want)
          << "symbol " << static_cast<int>(c.symbol) << " row " << row;
    }
    // A symbol's prints cover only its own cells, as the cherry's do, so without clearing, blocks
    // of the last symbol would show up in the next picture.
    door::ClearScreen(g.door, 0);
  }
}

TEST_F(ReelsTest, SpinBlanksFieldsAndWindowsThenPaintsFourReels) {
  g.game.PlaysLeft = 0;  // the last spin of a session
  g.game.JackpotText = "$1,005";
  game::SpinReels(g);

  std::vector<std::string> expected = {
      PrintBytes("     ", 10, 0, 3, 12), PrintBytes("0", 12, 0, 3, 12),
      PrintBytes("$1,005", 12, 0, 5, 44),
      PrintBytes(std::string(15, ' '), 12, 0, 14, 34)};
  // The windows are blanked row by row across all four reels, not one window at a time: 6 rows by
  // 4 reels gives 24 prints.
  for (int row = 7; row <= 12; ++row) {
    for (int left : {16, 28, 40, 52}) {
      expected.push_back(PrintBytes(std::string(11, ' '), 12, 7, row, left));
    }
  }
  const std::string& sent = SentBytes();
  const std::string blanks = Joined(expected);
  // The symbols that follow depend on the random stops, so only the opening part is compared byte
  // for byte; the greater size shows that something was sent after the blanking.
  ASSERT_GT(sent.size(), blanks.size());
  EXPECT_EQ(sent.substr(0, blanks.size()), blanks);
  for (int reel = 1; reel <= 4; ++reel) {
    const int stop = g.game.ReelStop[reel - 1];
    EXPECT_GE(stop, 1);
    EXPECT_LE(stop, 20);
    // Every symbol has its label on row 12, whatever its picture, so a blank row here means the
    // reel was not painted.
    EXPECT_NE(WindowRow(reel, 12), std::string(11, ' '));  // a label
  }
}

TEST_F(ReelsTest, StopsComeFromTheGenerator) {
  g.game.Random.seed(42);
  int expected[4];
  // The conversion to int cuts the fraction off: a draw of 0.37 gives 8.4 and so stop 8.
  for (int& stop : expected) stop = int(game::NextRandom(g.game.Random) * 20 + 1);
  // Seeding again replays the same sequence. The spin must take its four stops first and in reel
  // order, since an extra draw before or between them would shift the rest.
  g.game.Random.seed(42);
  game::SpinReels(g);
  for (int reel = 0; reel < 4; ++reel) {
    EXPECT_EQ(g.game.ReelStop[reel], expected[reel]);
  }
}

TEST_F(ReelsTest, FourJackPotsRingTheCallerFourTimesAndNotTheSysop) {
  SeedFor([](const int s[4]) { return game::WinMultiplier(s) == -1; });
  game::SpinReels(g);
  const std::string& sent = SentBytes();
  // Bells for the caller are bytes 7 in the output sent to him, while the sysop's would be counted
  // by the fake console.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x07'), 4);
  EXPECT_EQ(fake.console.beeps, 0);
}

TEST_F(ReelsTest, GameScreenFrameFollowsThePlayMode) {
  const struct {
    float mode;
    const char* frame;
  } cases[] = {{1, "sf1.dat"}, {2, "sf5.dat"}, {3, "sf1.dat"}, {0, "sf1.dat"}};
  // Only mode 2 selects sf5.dat; modes 3 and 0 check that other values fall back to sf1.dat.
  for (const auto& c : cases) {
    Forget();
    g.game.PlayMode = c.mode;
    g.game.PlaysLeft = 12;
    g.game.Wallet = Dollars(1234);
    game::DrawGameScreen(g);
    EXPECT_TRUE(Shown(c.frame)) << "mode " << c.mode;
    EXPECT_EQ(TimesShown("sf1.dat") + TimesShown("sf5.dat"), 1);
    EXPECT_TRUE(Sent(PrintBytes("12", 12, 0, 3, 12)));
    EXPECT_TRUE(Sent(PrintBytes("$1,234", 10, 0, 16, 40)));
  }
}

// Without its frame file the game screen is drawn over the old one: the
// plays left going from 10 to 9 leave no 0 behind.
TEST_F(ReelsTest, AMissingFrameLeavesNoOldFigures) {
  g.game.PlaysLeft = 10;
  g.game.Wallet = Dollars(1000, 50);
  game::DrawGameScreen(g);
  fake.disk.Remove("sf1.dat");
  g.game.PlaysLeft = 9;
  g.game.Wallet = Dollars(7);
  game::DrawGameScreen(g);
  // Columns count from 1 and string positions from 0, so position 11 is column 12, where the plays
  // left are printed, and 39 below is column 40, the wallet's. Comparing to the end of the row
  // catches leftover digits, such as those of $1,000.50 behind $7.
  EXPECT_EQ(fake.console.RowText(3).substr(11), "9");
  EXPECT_EQ(fake.console.RowText(16).substr(39), "$7");
}

}  // namespace
}  // namespace game_test
