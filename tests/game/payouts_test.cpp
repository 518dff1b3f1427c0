// payouts_test.cpp -- settling a spin, the jackpot's growth, ceiling and
// win, and the bets of both play modes.
#include <string>

#include "game_test_support.h"

namespace game_test {
namespace {

constexpr int C = 1, L = 6, J = 9, G = 17;
constexpr Currency kCeiling = Dollars(10'000'000'000);

class PayoutsTest : public GameTest {
 protected:
  void SetStops(int a, int b, int c, int d) {
    Game.ReelStop[0] = a;
    Game.ReelStop[1] = b;
    Game.ReelStop[2] = c;
    Game.ReelStop[3] = d;
  }
  int CountSent(const std::string& bytes) const {
    const std::string& sent = SentBytes();
    int n = 0;
    for (size_t at = sent.find(bytes); at != std::string::npos;
         at = sent.find(bytes, at + bytes.size()))
      ++n;
    return n;
  }
};

TEST_F(PayoutsTest, SpinPaysWholeDollarsOnTopOrTakesTheBet) {
  struct Case {
    const char* what;
    Currency bet, wallet;
    int stops[4];
    Currency win, walletAfter;
    const char* winText;  // nullptr: a loss shows nothing
    const char* walletText;
  };
  const Case cases[] = {
      {"$2.50 cherry cherry", Dollars(2, 50), Dollars(100), {C, C, L, G},
       Dollars(5), Dollars(105), "$5", "$105"},
      {"$2.50 lone cherry", Dollars(2, 50), Dollars(100), {C, L, C, C},
       Dollars(2), Dollars(102), "$2", "$102"},
      {"$0.50 lone cherry wins $0", Dollars(0, 50), Dollars(100),
       {C, G, G, G}, 0, Dollars(100), "$0", "$100"},
      {"$10 lost from $3", Dollars(10), Dollars(3), {L, C, C, C}, 0,
       Dollars(-7), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    game::ResetGame();
    Forget();
    Game.Bet = c.bet;
    Game.Wallet = c.wallet;
    SetStops(c.stops[0], c.stops[1], c.stops[2], c.stops[3]);
    game::EvaluateSpin();
    EXPECT_EQ(Game.Wallet, c.walletAfter) << c.what;
    if (c.winText == nullptr) {
      EXPECT_EQ(Game.TotalLost, c.bet) << c.what;
      EXPECT_EQ(Game.TotalWon, 0) << c.what;
      EXPECT_EQ(SentBytes(), "") << c.what;
      continue;
    }
    EXPECT_EQ(Game.SpinWin, c.win) << c.what;
    EXPECT_EQ(Game.TotalWon, c.win) << c.what;
    EXPECT_EQ(Game.TotalLost, 0) << c.what;
    const std::vector<std::string> shown = {
        PrintBytes(c.winText, 14, 0, 14, 34),
        PrintBytes(std::string(15, ' '), 14, 0, 16, 40),
        PrintBytes(c.walletText, 10, 0, 16, 40)};
    EXPECT_EQ(SentBytes(), Joined(shown)) << c.what;
  }
}

TEST_F(PayoutsTest, JackpotPaysItAllAndRestartsOneStepAboveTheStart) {
  for (float mode : {1.0f, 2.0f}) {
    Game.PlayMode = mode;
    Game.Bet = Dollars(1);
    Game.Wallet = Dollars(20);
    Game.TotalWon = 0;
    Game.JackpotStart = Dollars(1000);
    Game.Jackpot = Dollars(123'456);
    SetStops(J, 20, J, 20);
    game::EvaluateSpin();
    EXPECT_EQ(Game.SpinWin, Dollars(123'456));
    EXPECT_EQ(Game.Wallet, Dollars(123'476));
    EXPECT_EQ(Game.TotalWon, Dollars(123'456));
    EXPECT_EQ(Game.Jackpot, Dollars(1000));
    game::GrowJackpot();
    EXPECT_EQ(Game.Jackpot, mode == 1 ? Dollars(1005) : Dollars(2000));
  }
}

TEST_F(PayoutsTest, JackpotStopsAtTheCeiling) {
  Game.PlayMode = 2;
  Game.Jackpot = kCeiling - Dollars(1);
  game::GrowJackpot();
  EXPECT_EQ(Game.Jackpot, kCeiling);
  game::GrowJackpot();
  EXPECT_EQ(Game.Jackpot, kCeiling);
}

TEST_F(PayoutsTest, OtherPlayModesKeepTheLastStep) {
  Game.PlayMode = 3;
  game::GrowJackpot();
  EXPECT_EQ(Game.Jackpot, Dollars(1000));  // no step was ever set
  Game.PlayMode = 1;
  game::GrowJackpot();
  Game.PlayMode = 3;
  game::GrowJackpot();
  EXPECT_EQ(Game.Jackpot, Dollars(1010));
}

TEST_F(PayoutsTest, StandardKeysSetTheirBets) {
  const struct {
    const char* key;
    Currency bet;
  } cases[] = {{"1", Dollars(1)}, {"2", Dollars(5)}, {"3", Dollars(10)}};
  for (const auto& c : cases) {
    Game.Wallet = Dollars(3);  // not checked against the wallet
    game::TakeStandardBet(c.key);
    EXPECT_EQ(Game.Bet, c.bet) << c.key;
  }
}

TEST_F(PayoutsTest, CustomEntryAsksAgainUntilTheBetIsValid) {
  Game.Wallet = Dollars(100);
  // Zero, negative, not a number, a cent above the wallet, too large to
  // hold; then the whole wallet.
  Type("0\r-5\rabc\r100.01\r9E99\r100\r");
  game::EnterCustomBet();
  EXPECT_EQ(Game.Bet, Dollars(100));
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 6);
  EXPECT_EQ(CountSent(PrintBytes("  ", 12, 0, 22, 34)), 6);
  EXPECT_FALSE(Sent("not found"));
}

TEST_F(PayoutsTest, CustomEntryIdleAnswerStartsAgain) {
  Game.Wallet = Dollars(100);
  fake.port.Push("2.5\r", fake.clock.Now() + 200'000);
  game::EnterCustomBet();
  EXPECT_EQ(Game.Bet, Dollars(2, 50));
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 2);
}

// The entry asked again after its 180-second answer time-out keeps
// counting the caller's idle time, so the keyboard time-out ends the call.
TEST_F(PayoutsTest, IdleCallerAtTheCustomEntryMeetsTheKeyboardTimeout) {
  door::Door.IdleTimeout = 240;
  Game.Wallet = Dollars(100);
  fake.clock.giveUpAt = fake.clock.Now() + 3'600'000;
  EXPECT_THROW(game::EnterCustomBet(), door::ProgramExit);
  EXPECT_TRUE(Sent("Keyboard timeout after 4.0 minutes . . ."));
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 2);
}

TEST_F(PayoutsTest, RepeatBetShowsAValidBetInTheMoneyPicture) {
  Game.Wallet = Dollars(100);
  Game.Bet = Dollars(5);
  game::RepeatBet();
  const std::vector<std::string> expected = {
      PrintBytes("  ", 12, 0, 22, 34),
      PrintBytes(std::string(19, ' '), 12, 0, 21, 34),
      PrintBytes(gamedata::MoneyPicture(Dollars(5)).substr(1), 12, 0, 21, 34)};
  EXPECT_EQ(SentBytes(), Joined(expected));
  EXPECT_EQ(Game.Bet, Dollars(5));
}

// The bet shown by S lies inside the 19 columns the status refresh clears,
// so its last digit does not stay on the screen.
TEST_F(PayoutsTest, RepeatedBetIsClearedWholeByTheNextRefresh) {
  Game.Wallet = Dollars(100);
  Game.Bet = Dollars(5);
  game::RepeatBet();
  EXPECT_EQ(fake.console.RowText(21).substr(50), "$5");  // ends in column 52
  game::StatusRefresh();
  EXPECT_EQ(fake.console.RowText(21), "");
}

TEST_F(PayoutsTest, RepeatBetWithoutAUsableBetOpensTheEntry) {
  for (Currency bet : {Currency{0}, Dollars(100, 1)}) {
    Game.Wallet = Dollars(100);
    Game.Bet = bet;
    Type("7\r");
    game::RepeatBet();
    EXPECT_EQ(Game.Bet, Dollars(7));
  }
}

TEST_F(PayoutsTest, JackpotIsSavedInTheQuotedForm) {
  Game.Jackpot = Dollars(1500, 50);
  game::SaveJackpot();
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "1500.5\r\n");
}

TEST_F(PayoutsTest, JackpotSaveFailureIsThrown) {
  fake.disk.failWrite = 1;
  try {
    game::SaveJackpot();
    FAIL() << "no failure";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.code, platform::fileerr::kDiskFull);
    EXPECT_EQ(e.line, game::where::kJackpotWrite);
  }
}

}  // namespace
}  // namespace game_test
