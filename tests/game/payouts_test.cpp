// payouts_test.cpp -- settling a spin, the jackpot's growth, ceiling and
// win, and the bets of both play modes.
#include <string>

#include "game_test_support.h"
#include "gamedata/file_error.h"

namespace game_test {
namespace {

// The tests put money, play mode, reel stops or typed keys straight into the fixture's session,
// call one step of the game and check the state it leaves and, where the screen matters, the exact
// bytes sent to the caller. The fixture's constructor puts no jackpot.dat on the fake disk, so
// that file exists here only once a step has written it. Cases looped inside one test share the
// session, so each must set again whatever the case before it changed.
constexpr int C = 1, L = 6, J = 9, G = 17;
constexpr Currency kCeiling = Dollars(10'000'000'000);

class PayoutsTest : public GameTest {
 protected:
  void SetStops(int a, int b, int c, int d) {
    g.game.ReelStop[0] = a;
    g.game.ReelStop[1] = b;
    g.game.ReelStop[2] = c;
    g.game.ReelStop[3] = d;
  }
  // Counts matches that do not overlap, over everything sent since the last Forget(). SentBytes
  // flushes first, so output still gathered in the door is counted too. The search moves on by the
  // length of `bytes`, which therefore must not be empty.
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
  // A win is added without taking the bet off, and cents of the win are dropped: a lone cherry at
  // $2.50 pays $2, so $100 becomes $102. Cherries count only from the first reel onwards, so three
  // of them behind another symbol lose. A loss may take the wallet below zero: $3 - $10 = -$7.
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
    // TotalWon and TotalLost add up over spins, so a fresh state is needed for the per-case totals
    // below.
    g.game = game::GameState{};
    Forget();
    g.game.Bet = c.bet;
    g.game.Wallet = c.wallet;
    SetStops(c.stops[0], c.stops[1], c.stops[2], c.stops[3]);
    game::EvaluateSpin(g);
    EXPECT_EQ(g.game.Wallet, c.walletAfter) << c.what;
    if (c.winText == nullptr) {
      EXPECT_EQ(g.game.TotalLost, c.bet) << c.what;
      EXPECT_EQ(g.game.TotalWon, 0) << c.what;
      EXPECT_EQ(SentBytes(), "") << c.what;
      continue;
    }
    EXPECT_EQ(g.game.SpinWin, c.win) << c.what;
    EXPECT_EQ(g.game.TotalWon, c.win) << c.what;
    EXPECT_EQ(g.game.TotalLost, 0) << c.what;
    // The order matters: the old wallet figure is blanked before the new one is printed in the
    // same place, or digits of a longer amount would remain.
    const std::vector<std::string> shown = {
        PrintBytes(c.winText, 14, 0, 14, 34),
        PrintBytes(std::string(15, ' '), 14, 0, 16, 40),
        PrintBytes(c.walletText, 10, 0, 16, 40)};
    EXPECT_EQ(SentBytes(), Joined(shown)) << c.what;
  }
}

TEST_F(PayoutsTest, JackpotPaysItAllAndRestartsOneStepAboveTheStart) {
  for (float mode : {1.0f, 2.0f}) {
    g.game.PlayMode = mode;
    g.game.Bet = Dollars(1);
    g.game.Wallet = Dollars(20);
    g.game.TotalWon = 0;
    g.game.JackpotStart = Dollars(1000);
    g.game.Jackpot = Dollars(123'456);
    // Stops 9 and 20 mixed still make the jackpot line.
    SetStops(J, 20, J, 20);
    game::EvaluateSpin(g);
    EXPECT_EQ(g.game.SpinWin, Dollars(123'456));
    EXPECT_EQ(g.game.Wallet, Dollars(123'476));
    EXPECT_EQ(g.game.TotalWon, Dollars(123'456));
    EXPECT_EQ(g.game.Jackpot, Dollars(1000));
    game::GrowJackpot(g.game);
    // The first growth after a win starts from JackpotStart: $1,000 + $5 in mode 1, $1,000 +
    // $1,000 in mode 2.
    EXPECT_EQ(g.game.Jackpot, mode == 1 ? Dollars(1005) : Dollars(2000));
  }
}

TEST_F(PayoutsTest, JackpotStopsAtTheCeiling) {
  g.game.PlayMode = 2;
  // One mode 2 step would overshoot by $999, so the result must be cut to the ceiling, not
  // refused.
  g.game.Jackpot = kCeiling - Dollars(1);
  game::GrowJackpot(g.game);
  EXPECT_EQ(g.game.Jackpot, kCeiling);
  game::GrowJackpot(g.game);
  EXPECT_EQ(g.game.Jackpot, kCeiling);
}

TEST_F(PayoutsTest, OtherPlayModesKeepTheLastStep) {
  g.game.PlayMode = 3;
  game::GrowJackpot(g.game);
  EXPECT_EQ(g.game.Jackpot, Dollars(1000));  // no step was ever set
  g.game.PlayMode = 1;
  game::GrowJackpot(g.game);
  g.game.PlayMode = 3;
  game::GrowJackpot(g.game);
  // Mode 1 made it $1,005 and left its $5 step behind, which mode 3 then uses again.
  EXPECT_EQ(g.game.Jackpot, Dollars(1010));
}

TEST_F(PayoutsTest, StandardKeysSetTheirBets) {
  const struct {
    const char* key;
    Currency bet;
  } cases[] = {{"1", Dollars(1)}, {"2", Dollars(5)}, {"3", Dollars(10)}};
  for (const auto& c : cases) {
    g.game.Wallet = Dollars(3);  // not checked against the wallet
    game::TakeStandardBet(g.game, c.key);
    EXPECT_EQ(g.game.Bet, c.bet) << c.key;
  }
}

TEST_F(PayoutsTest, CustomEntryAsksAgainUntilTheBetIsValid) {
  g.game.Wallet = Dollars(100);
  // Zero, negative, not a number, a cent above the wallet, too large to
  // hold; then the whole wallet.
  Type("0\r-5\rabc\r100.01\r9E99\r100\r");
  game::EnterCustomBet(g);
  EXPECT_EQ(g.game.Bet, Dollars(100));
  // The entry field is cleared once per question: five refused answers and the accepted one.
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 6);
  EXPECT_EQ(CountSent(PrintBytes("  ", 12, 0, 22, 34)), 6);
  EXPECT_FALSE(Sent("not found"));
}

TEST_F(PayoutsTest, CustomEntryIdleAnswerStartsAgain) {
  g.game.Wallet = Dollars(100);
  // The answer comes after 200 seconds, past the first question's 180, so the second question
  // receives it.
  fake.port.Push("2.5\r", fake.clock.Now() + 200'000);
  game::EnterCustomBet(g);
  EXPECT_EQ(g.game.Bet, Dollars(2, 50));
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 2);
}

// The entry asked again after its 180-second answer time-out keeps
// counting the caller's idle time, so the keyboard time-out ends the call.
TEST_F(PayoutsTest, IdleCallerAtTheCustomEntryMeetsTheKeyboardTimeout) {
  g.door.door.IdleTimeout = 240;
  g.game.Wallet = Dollars(100);
  fake.clock.giveUpAt = fake.clock.Now() + 3'600'000;
  EXPECT_THROW(game::EnterCustomBet(g), door::ProgramExit);
  EXPECT_TRUE(Sent("Keyboard timeout after 4.0 minutes . . ."));
  // The first question takes 180 of the 240 idle seconds; the second is cut off after the
  // remaining 60.
  EXPECT_EQ(CountSent(PrintBytes(std::string(19, ' '), 12, 0, 21, 34)), 2);
}

TEST_F(PayoutsTest, RepeatBetShowsAValidBetInTheMoneyPicture) {
  g.game.Wallet = Dollars(100);
  g.game.Bet = Dollars(5);
  game::RepeatBet(g);
  const std::vector<std::string> expected = {
      PrintBytes("  ", 12, 0, 22, 34),
      PrintBytes(std::string(19, ' '), 12, 0, 21, 34),
      PrintBytes(gamedata::MoneyPicture(Dollars(5)).substr(1), 12, 0, 21, 34)};
  EXPECT_EQ(SentBytes(), Joined(expected));
  EXPECT_EQ(g.game.Bet, Dollars(5));
}

// The bet shown by S lies inside the 19 columns the status refresh clears,
// so its last digit does not stay on the screen.
TEST_F(PayoutsTest, RepeatedBetIsClearedWholeByTheNextRefresh) {
  g.game.Wallet = Dollars(100);
  g.game.Bet = Dollars(5);
  game::RepeatBet(g);
  EXPECT_EQ(fake.console.RowText(21).substr(50), "$5");  // ends in column 52
  game::StatusRefresh(g);
  EXPECT_EQ(fake.console.RowText(21), "");
}

TEST_F(PayoutsTest, RepeatBetWithoutAUsableBetOpensTheEntry) {
  // No bet yet, and a bet one cent above the wallet.
  for (Currency bet : {Currency{0}, Dollars(100, 1)}) {
    g.game.Wallet = Dollars(100);
    g.game.Bet = bet;
    Type("7\r");
    game::RepeatBet(g);
    EXPECT_EQ(g.game.Bet, Dollars(7));
  }
}

TEST_F(PayoutsTest, JackpotIsSavedInTheQuotedForm) {
  g.game.Jackpot = Dollars(1500, 50);
  game::SaveJackpot(g);
  // The cents lose their trailing zero, and with no earlier file to merge with, this session's own
  // amount is written.
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "1500.5\r\n");
}

TEST_F(PayoutsTest, JackpotSaveFailureIsThrown) {
  fake.disk.failWrite = 1;
  const platform::FileError e = ExpectFileError([&] { game::SaveJackpot(g); });
  EXPECT_EQ(e.code, platform::fileerr::kDiskFull);
  // The line names the write as the failed step; a lock not had would carry kJackpotLock instead.
  EXPECT_EQ(e.line, game::where::kJackpotWrite);
}

}  // namespace
}  // namespace game_test
