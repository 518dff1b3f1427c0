// play_loop_test.cpp -- the command keys in both play modes, the spins a
// session allows, running out of money, the idle caller, and the status
// refresh.
#include <algorithm>
#include <functional>
#include <string>

#include "game_test_support.h"
#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace game_test {
namespace {

class PlayLoopTest : public GameTest {
 protected:
  PlayLoopTest() { SeedFor([](const int s[4]) { return Loses(s); }); }
};

TEST_F(PlayLoopTest, CommandKeysActByPlayMode) {
  struct Case {
    float mode;
    const char* keys;  // the session's keys; each ends with q
    int spins;
    Currency bet;       // the bet of those spins
    int refreshes;      // status refreshes, one step of the jackpot each
    const char* shown;  // a screen file the keys show, or ""
  };
  const Case cases[] = {
      {1, "q", 0, 0, 1, ""},
      {1, "Q", 0, 0, 1, ""},
      {1, "1q", 1, Dollars(1), 2, ""},
      {1, "2q", 1, Dollars(5), 2, ""},
      {1, "3q", 1, Dollars(10), 2, ""},
      {1, "eq", 0, 0, 1, ""},
      {2, "e7\rq", 1, Dollars(7), 2, ""},
      {2, "E7.5\rq", 1, Dollars(7, 50), 2, ""},
      {2, "1q", 0, 0, 1, ""},
      {1, "s7\rq", 1, Dollars(7), 2, ""},
      {2, "s7\rq", 1, Dollars(7), 2, ""},
      {1, "h\rq", 0, 0, 2, "sf4.dat"},
      {2, "h\rq", 0, 0, 2, "sf10.dat"},
      {3, "hq", 0, 0, 2, ""},
      {1, "p\rq", 0, 0, 2, "sf6.dat"},
      {3, "p\rq", 0, 0, 2, "sf6.dat"},
      {2, "p\rq", 0, 0, 2, "sf7.dat"},
      {1, "rrq", 0, 0, 3, ""},
      {1, "v\rq", 0, 0, 2, "sf11.dat"},
      {1, "x9\r q", 0, 0, 1, ""},
  };
  for (const Case& c : cases) {
    g.game = game::GameState{};
    SeedFor([](const int s[4]) { return Loses(s); });
    Forget();
    fake.disk.Remove("jackpot.dat");
    g.game.PlayMode = c.mode;
    g.game.PlaysLeft = 75;
    g.game.Wallet = Dollars(500);
    g.game.Jackpot = Dollars(1000);
    Type(c.keys);
    game::PlaySession(g);
    const std::string what = std::string(c.keys) + " in mode " +
                             std::to_string(static_cast<int>(c.mode));
    EXPECT_EQ(g.game.PlaysLeft, 75 - c.spins) << what;
    EXPECT_EQ(g.game.Wallet, Dollars(500) - c.spins * c.bet) << what;
    const Currency step = c.mode == 1 ? Dollars(5)
                          : c.mode == 2 ? Dollars(1000)
                                        : 0;
    EXPECT_EQ(g.game.Jackpot, Dollars(1000) + c.refreshes * step) << what;
    const int frames = TimesShown("sf1.dat") + TimesShown("sf5.dat");
    EXPECT_EQ(frames, c.refreshes - c.spins) << what;
    for (const char* file : {"sf4.dat", "sf6.dat", "sf7.dat", "sf10.dat",
                             "sf11.dat", "sf9.dat"}) {
      EXPECT_EQ(Shown(file), std::string(c.shown) == file) << what << file;
    }
    EXPECT_TRUE(fake.disk.Has("jackpot.dat")) << what;
  }
}

TEST_F(PlayLoopTest, HighScoreViewPrintsTheStoredValues) {
  g.game.HighName = "ANN";
  g.game.HighScore = Dollars(9000);
  g.game.HighDate = "01-02-2024";
  g.game.LastWinnerName = "BOB                      ";
  g.game.LastWinnerScore = Dollars(1500);
  Type("v\rq");
  game::PlaySession(g);
  for (const std::string& bytes :
       {PrintBytes("ANN", 15, 0, 10, 44), PrintBytes("$9,000", 15, 0, 11, 44),
        PrintBytes("01-02-2024", 15, 0, 12, 44),
        PrintBytes("BOB                      ", 15, 0, 16, 44),
        PrintBytes("$1,500", 15, 0, 17, 44)}) {
    EXPECT_TRUE(Sent(bytes)) << bytes;
  }
}

TEST_F(PlayLoopTest, NoSpinsLeftEndsTheSessionAtTheNextBet) {
  // Plays per session 0: the first bet key ends it, unplayed.
  g.game.PlaysLeft = 0;
  Type("1");
  game::PlaySession(g);
  EXPECT_EQ(g.game.Wallet, Dollars(500));
  EXPECT_FALSE(Sent(PrintBytes(std::string(11, ' '), 12, 7, 7, 16)));
  EXPECT_TRUE(fake.disk.Has("jackpot.dat"));

  // Plays per session 1: one spin shows 0 left, other keys still work,
  // the next bet ends the session.
  Forget();
  g.game.PlaysLeft = 1;
  Type("2r2");
  game::PlaySession(g);
  EXPECT_TRUE(Sent(PrintBytes("0", 12, 0, 3, 12)));
  EXPECT_EQ(g.game.Wallet, Dollars(495));
  EXPECT_EQ(TimesShown("sf1.dat"), 2);
}

TEST_F(PlayLoopTest, EmptyWalletShowsTheOutOfMoneyScreenAndEnds) {
  const struct {
    const char* key;
    Currency wallet, after;
  } cases[] = {{"3", Dollars(3), Dollars(-7)},  // $10 bet, no wallet check
               {"2", Dollars(5), 0}};
  for (const auto& c : cases) {
    SeedFor([](const int s[4]) { return Loses(s); });
    Forget();
    g.game.Wallet = c.wallet;
    Type(c.key);
    Type("\r");  // the pause after the screen
    game::PlaySession(g);
    EXPECT_EQ(g.game.Wallet, c.after) << c.key;
    EXPECT_TRUE(Shown("sf9.dat")) << c.key;
  }
  // A session that starts without money ends before the first prompt.
  Forget();
  g.game.Wallet = 0;
  Type("\r");
  game::PlaySession(g);
  EXPECT_TRUE(Shown("sf9.dat"));
}

TEST_F(PlayLoopTest, IdleCallerAtThePromptLeavesWithoutSaving) {
  EXPECT_TRUE(Leaves([&] { game::PlaySession(g); }));
  EXPECT_FALSE(fake.disk.Has("jackpot.dat"));
}

TEST_F(PlayLoopTest, BetAndTotalsCarryIntoTheNextSession) {
  Type("2q");
  game::PlaySession(g);
  g.game.PlaysLeft = 75;
  g.game.Wallet = Dollars(500);
  Forget();
  Type("sq");  // S repeats the $5 bet without asking
  game::PlaySession(g);
  EXPECT_EQ(g.game.Bet, Dollars(5));
  EXPECT_EQ(g.game.TotalLost, Dollars(10));
  EXPECT_TRUE(Sent(PrintBytes(gamedata::MoneyPicture(Dollars(5)).substr(1), 12, 0, 21, 34)));
  EXPECT_TRUE(Sent(PrintBytes("$10", 12, 0, 3, 53)));
}

TEST_F(PlayLoopTest, StatusRefreshPrintsTheFiguresInOrder) {
  g.game.TotalWon = Dollars(20);
  g.game.TotalLost = Dollars(7);
  g.game.Wallet = Dollars(1513);
  g.game.Jackpot = Dollars(999'995);
  game::StatusRefresh(g);
  const std::vector<std::string> expected = {
      PrintBytes(std::string(19, ' '), 12, 0, 21, 34),
      PrintBytes(std::string(20, ' '), 12, 0, 3, 26),
      PrintBytes("$20", 12, 0, 3, 26),
      PrintBytes(std::string(20, ' '), 12, 0, 3, 53),
      PrintBytes("$7", 12, 0, 3, 53),
      PrintBytes(std::string(19, ' '), 12, 0, 16, 40),
      PrintBytes("$1,513", 10, 0, 16, 40),
      PrintBytes(std::string(15, ' '), 12, 0, 5, 44),
      PrintBytes("$1,000,000", 12, 0, 5, 44)};
  EXPECT_EQ(SentBytes(), Joined(expected));
  EXPECT_EQ(g.game.JackpotText, "$1,000,000");
}

// Two lost 50-cent bets, then whole dollars: the totals read back from the
// caller's and the sysop's screens show no cents left over from a wider
// figure, and neither does the jackpot after a win at its ceiling.
TEST_F(PlayLoopTest, FiguresPrintedOverLeaveNothingOfTheOldOnes) {
  constexpr int kLose[4] = {6, 1, 1, 1}, kJackpot[4] = {9, 20, 9, 20};
  struct Step {
    Currency bet;
    const int* stops;
  };
  const Step steps[] = {{Dollars(0, 50), kLose}, {Dollars(0, 50), kLose},
                        {Dollars(1), kLose},     {Dollars(1), kLose},
                        {Dollars(1), kJackpot}};
  g.game.PlayMode = 2;
  g.game.Wallet = Dollars(100);
  g.game.Jackpot = Dollars(10'000'000'000);
  g.game.JackpotStart = Dollars(1'000'000);
  game::DrawGameScreen(g);
  game::StatusRefresh(g);
  for (const Step& step : steps) {
    g.game.Bet = step.bet;
    std::copy(step.stops, step.stops + 4, g.game.ReelStop);
    game::EvaluateSpin(g);
    game::StatusRefresh(g);
  }
  // The caller's screen, replayed, and the sysop's.
  terminal::ScreenModel caller;
  caller.Feed(terminal::Cp437ToUtf8(SentBytes()));
  using CellOf = std::function<uint16_t(int, int)>;
  const CellOf screens[] = {
      [&](int row, int col) { return caller.Cell(row, col); },
      [&](int row, int col) { return fake.console.CellAt(row, col); }};
  for (const CellOf& cell : screens) {
    auto field = [&](int row, int first, int last) {
      std::string text;
      for (int col = first; col <= last; ++col) text += char(cell(row, col) & 0xFF);
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(field(3, 53, 72), "$3");
    EXPECT_EQ(field(3, 26, 45), "$10,000,000,000");
    EXPECT_EQ(field(5, 44, 58), "$1,001,000");
  }
}

}  // namespace
}  // namespace game_test
