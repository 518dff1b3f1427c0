// whole_session_e2e_test.cpp -- a whole local session of the real binary in
// a pseudo-terminal on a fixed date: log on, spin until the spins run out,
// read every spin's reels and fields back from the screen and check the
// money moved by the win table, then check what the session stored.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_session.h"
#include "gamedata/data_files.h"
#include "game/game.h"
#include "test_paths.h"

namespace {

using gamedata::Currency;
using gamedata::kDollar;
using gamedata::MoneyText;

class WholeSessionE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.CopyFrom(test_paths::DataDir());
    // Three spins a session, STANDARD bets, three sessions a day.
    dir.Write("sysop.cfg", "1000000\r\n3\r\n500\r\n1\r\nspfort.ans\r\nspfort.asc\r\n 3 \r\n");
  }

  // The characters of a field on the screen, blanks around it removed.
  std::string Field(const e2e::PtySession& s, int row, int col, int width) {
    std::string text;
    for (int c = col; c < col + width && c <= 80; ++c)
      text += static_cast<char>(s.Cell(row, c) & 0xFF);
    const size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    return b == std::string::npos ? "" : text.substr(b, e - b + 1);
  }

  // A stop showing the symbol painted in the window whose left column is x.
  int StopOnScreen(const e2e::PtySession& s, int x) {
    const std::string label = Field(s, 12, x, 11);
    if (label == "Cherry") return 1;
    if (label == "Lemon") return 6;
    if (label == "Jack Pot!") return 9;
    if (label == "Grape") return 17;
    if (label != "BAR") return 0;
    auto bar = [&](int row) { return (s.Cell(row, x + 1) & 0xFF) == 0xDB; };
    if (bar(7)) return 15;   // three bars
    if (bar(8)) return 13;   // two
    return 10;               // one
  }

  // Starts a session with `env`, spins three $5 bets and returns what the
  // reels showed, spin after spin.
  std::vector<int> ThreeSpins(const std::vector<std::string>& env) {
    e2e::TempDir game;
    game.CopyFrom(dir.path());
    e2e::PtySession door(test_paths::SpfortBin(), {"LOCAL"}, game.path(), env);
    std::vector<int> shown;
    if (!door.WaitForText("Logon Name (Real Name):", 10000)) return shown;
    door.Send("Reel Tester\r");
    if (!door.WaitForText("more time(s) today!", 10000)) return shown;
    door.Send("\r");
    // Each spin is over when the plays left are counted down and the
    // command prompt has its cursor back.
    auto spinDone = [&](int left) {
      for (int waited = 0; waited < 10000; waited += 50) {
        if (Field(door, 3, 12, 5) == std::to_string(left) &&
            door.Cursor() == std::make_pair(22, 34))
          return true;
        door.Pump(50);
      }
      return false;
    };
    if (!spinDone(3)) return shown;
    for (int left = 2; left >= 0; --left) {
      door.Send("2");
      if (!spinDone(left)) return shown;
      for (int x : {16, 28, 40, 52}) shown.push_back(StopOnScreen(door, x));
    }
    return shown;
  }

  e2e::TempDir dir;
};

// Two callers starting in the same second of the clock get reels of their
// own; only an explicit seed repeats them.
TEST_F(WholeSessionE2E, StartsInTheSameSecondSpinDifferentReels) {
  const std::string sameSecond = "SPFORT_CLOCK=01-08-2024 10:00:00";
  const std::vector<int> first = ThreeSpins({sameSecond});
  const std::vector<int> second = ThreeSpins({sameSecond});
  ASSERT_EQ(first.size(), 12u);
  ASSERT_EQ(second.size(), 12u);
  EXPECT_NE(first, second);

  const std::vector<int> seeded = ThreeSpins({sameSecond, "SPFORT_SEED=42"});
  ASSERT_EQ(seeded.size(), 12u);
  EXPECT_EQ(ThreeSpins({"SPFORT_SEED=42"}), seeded);
}

TEST_F(WholeSessionE2E, SpinsPayByTheTableAndTheSessionIsStored) {
  e2e::PtySession door(test_paths::SpfortBin(), {"LOCAL"}, dir.path(),
                       {"SPFORT_CLOCK=01-08-2024 10:00:00"});  // a Monday
  ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000));
  door.Send("Reel Tester\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  EXPECT_NE(door.ScreenText().find("This round RESETS in 7 days!"), std::string::npos);
  EXPECT_NE(door.ScreenText().find("You may play 2 more time(s) today!"), std::string::npos);
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$1,000,005", 5000)) << door.ScreenText();
  EXPECT_EQ(Field(door, 16, 40, 19), "$500");
  EXPECT_EQ(Field(door, 3, 12, 5), "3");

  Currency wallet = 500 * kDollar, won = 0, lost = 0, jackpot = 1000005 * kDollar;
  for (int spin = 1; spin <= 3; ++spin) {
    const std::string before = door.Output();
    door.Send("2");  // $5
    jackpot += 5 * kDollar;
    ASSERT_TRUE(door.WaitForText(MoneyText(jackpot), 5000)) << door.ScreenText();
    door.Pump(200);
    const int stops[4] = {StopOnScreen(door, 16), StopOnScreen(door, 28),
                          StopOnScreen(door, 40), StopOnScreen(door, 52)};
    for (int stop : stops) ASSERT_NE(stop, 0) << door.ScreenText();
    const int m = game::WinMultiplier(stops);
    if (m == 0) {
      wallet -= 5 * kDollar;
      lost += 5 * kDollar;
    } else {
      const Currency win = m < 0 ? jackpot - 5 * kDollar : 5 * kDollar * m;
      wallet += win;
      won += win;
      EXPECT_EQ(Field(door, 14, 34, 15), MoneyText(win)) << "spin " << spin;
    }
    EXPECT_EQ(Field(door, 16, 40, 19), MoneyText(wallet)) << "spin " << spin;
    EXPECT_EQ(Field(door, 3, 26, 20), MoneyText(won)) << "spin " << spin;
    EXPECT_EQ(Field(door, 3, 53, 20), MoneyText(lost)) << "spin " << spin;
    EXPECT_EQ(Field(door, 3, 12, 5), std::to_string(3 - spin)) << "spin " << spin;
    if (m < 0) jackpot = 1000005 * kDollar;
  }

  door.Send("2");  // no spins left: the session ends
  ASSERT_TRUE(door.WaitForText("Your final score is " + MoneyText(wallet), 5000))
      << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("Would you like to play another round??", 5000));
  door.Send("n");
  ASSERT_TRUE(door.WaitForText("TOP TEN", 5000));
  door.Send("n");
  EXPECT_EQ(door.WaitForExit(5000), 0);

  const std::string players = dir.Read("players.dat");
  ASSERT_EQ(players.size(), 62u);
  gamedata::PlayerRecord me = gamedata::DecodePlayer(players);
  EXPECT_EQ(me.Name, "REEL TESTER" + std::string(29, ' '));
  EXPECT_EQ(me.PlayDate, "01-08-2024");
  EXPECT_EQ(me.Money, wallet);
  EXPECT_EQ(me.PlaysToday, 1);
  EXPECT_EQ(dir.Read("jackpot.dat"), gamedata::CurrencyText(jackpot) + "\r\n");
  EXPECT_EQ(dir.Read("sfhigh.dat").substr(0, 14), "\"REEL TESTER\",");
  EXPECT_NE(dir.Read("sfhigh.dat").find("\"01-08-2024\",\"Nobody\",0\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("spfort.bul").substr(0, 28),
            "\"REEL TESTER              \",");
  EXPECT_EQ(dir.Read("maint.dat"), "45306\r\n45299\r\n");
  EXPECT_EQ(dir.Read("spfort.log").substr(0, 35), "REEL TESTER entered door at 10:00:0");
  EXPECT_TRUE(dir.Has("spfort.ans"));
  EXPECT_TRUE(dir.Has("spfort.asc"));
  EXPECT_EQ(dir.Read("local.bul"), dir.Read("spfort.ans"));
}

}  // namespace
