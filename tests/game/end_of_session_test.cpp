// end_of_session_test.cpp -- the final score stored, the all-time high
// score, the bulletins, the replay question and the top-ten view.
#include <string>

#include "game_test_support.h"
#include "gamedata/file_error.h"

namespace game_test {
namespace {

// Runs game::FinishSession against the fake disk, port and clock, and checks what it stores, sends
// and asks. The fixture puts the caller in record 2 of three with a wallet of $750 against a
// stored $500, so a saved score is told apart from the old one. Keys are queued before the call,
// in the order of the questions: the replay answer, then the top-ten answer. A yes to the replay
// makes FinishSession return true; the other finished runs are expected to leave the door.
class EndOfSessionTest : public GameTest {
 protected:
  EndOfSessionTest() {
    std::string top;
    for (int i = 0; i < 10; ++i) {
      top += gamedata::QuotedLine({gamedata::QuotedText("NOBODY"), "0"});
    }
    fake.disk.Put("spfort.bul", top);
    g.game.ColorBulletinPath = "color.ans";
    g.game.MonoBulletinPath = "mono.txt";
    g.game.Player.Name = "JOHN DOE" + std::string(32, ' ');
    g.game.Player.PlayDate = "01-08-2024";
    g.game.Player.PlaysToday = 2;
    g.game.Player.Money = Dollars(500);
    // Copied before the rename, so both neighbours differ from the caller's record by name alone;
    // a write to the wrong position would replace an ANN.
    gamedata::PlayerRecord other = g.game.Player;
    other.Name = "ANN";
    StorePlayers({other, g.game.Player, other});
    g.game.RecordPosition = 2;
    g.game.RecordNumber = 2;
    g.game.PlaysLeftToday = 1;
    g.game.Wallet = Dollars(750);
  }

  // Counts how often the text went to the caller; each search resumes one byte past the last hit,
  // so overlapping matches count too.
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = fake.port.sent.find(text); at != std::string::npos;
         at = fake.port.sent.find(text, at + 1)) {
      ++n;
    }
    return n;
  }

  static constexpr const char* kReplay = "another round";
  static constexpr const char* kTopTen = "Would you like to view the ";
};

TEST_F(EndOfSessionTest, ScoreIsStoredInTheCallersRecord) {
  Type("nn");
  EXPECT_TRUE(Leaves([&] { game::FinishSession(g); }));
  EXPECT_TRUE(Sent("Your final score is $750"));
  const gamedata::PlayerRecord stored = StoredPlayer(2);
  EXPECT_EQ(stored.Money, Dollars(750));
  EXPECT_EQ(stored.PlaysToday, 2);
  EXPECT_EQ(stored.PlayDate, "01-08-2024");
  EXPECT_EQ(StoredPlayer(1).Name.substr(0, 3), "ANN");
  EXPECT_EQ(StoredPlayer(3).Name.substr(0, 3), "ANN");
  // Three records of 62 bytes: the score replaced record 2 and nothing was appended.
  EXPECT_EQ(fake.disk.Get("players.dat").size(), 3u * 62);
  EXPECT_NE(fake.disk.Get("local.bul"), "[local.bul]\r\n");  // rewritten
}

TEST_F(EndOfSessionTest, OnlyAHigherScoreBecomesTheHighScore) {
  const struct {
    Currency high;
    // The wallet is $750, so a high score of $750 is a tie and stands, while $749 is beaten by one
    // dollar.
    bool replaced;
  } cases[] = {{Dollars(750), false}, {Dollars(749), true}};
  for (const auto& c : cases) {
    Forget();
    // The file is what counts: another node may have raised it.
    const std::string before = "\"ANN\"," + gamedata::CurrencyText(c.high) +
                               ",\"01-01-2024\",\"BOB\",12.5\r\n";
    fake.disk.Put("sfhigh.dat", before);
    g.game.HighName = "ANN";
    g.game.HighScore = c.high;
    g.game.HighDate = "01-01-2024";
    g.game.LastWinnerName = "BOB";
    g.game.LastWinnerScore = Dollars(12, 50);
    Type("nn");
    EXPECT_TRUE(Leaves([&] { game::FinishSession(g); }));
    EXPECT_EQ(Sent("A NEW HIGH SCORE!!"), c.replaced);
    EXPECT_EQ(fake.disk.Get("sfhigh.dat") != before, c.replaced);
    if (c.replaced) {
      // Only the first three fields change; the last winner, BOB with 12.5, must survive the
      // rewrite.
      EXPECT_EQ(fake.disk.Get("sfhigh.dat"),
                "\"JOHN DOE\",750,\"01-08-2024\",\"BOB\",12.5\r\n");
      EXPECT_EQ(g.game.HighName, "JOHN DOE");
      EXPECT_EQ(g.game.HighScore, Dollars(750));
    } else {
      EXPECT_EQ(g.game.HighName, "ANN");
    }
  }
}

TEST_F(EndOfSessionTest, ReplayQuestionWaitsForYOrN) {
  // Other keys and an idle answer only wait again; "y" asks for a replay.
  Type("x\r1");
  // The y comes 200 seconds later, so the question has to outlast the wrong keys and a long
  // silence without being sent again.
  fake.port.Push("y", fake.clock.Now() + 200'000);
  EXPECT_TRUE(game::FinishSession(g));
  EXPECT_EQ(Count(kReplay), 1);
  EXPECT_EQ(Count(kTopTen), 0);
}

TEST_F(EndOfSessionTest, IdleCallerAtTheReplayQuestionMeetsTheKeyboardTimeout) {
  g.door.door.IdleTimeout = 240;
  // The fake clock gives up after an hour, far beyond the 240 seconds of the idle limit, so the
  // door's own time-out comes first.
  fake.clock.giveUpAt = fake.clock.Now() + 3'600'000;
  EXPECT_THROW(game::FinishSession(g), door::ProgramExit);
  EXPECT_TRUE(Sent("Keyboard timeout after 4.0 minutes . . ."));
  EXPECT_EQ(Count(kTopTen), 0);
}

TEST_F(EndOfSessionTest, NoSessionsLeftSkipsTheReplayQuestion) {
  g.game.PlaysLeftToday = 0;
  // One key is enough here: with no plays left, it answers the top-ten question.
  Type("n");
  EXPECT_TRUE(Leaves([&] { game::FinishSession(g); }));
  EXPECT_EQ(Count(kReplay), 0);
  EXPECT_EQ(Count(kTopTen), 1);
}

TEST_F(EndOfSessionTest, TopTenIsShownOnlyForY) {
  for (const char* answer : {"y", "Y", "n", "x"}) {
    Forget();
    const bool yes = answer[0] == 'y' || answer[0] == 'Y';
    // The N declines the replay; the second key is the case tested, where x counts as no instead
    // of being waited out.
    Type(std::string("N") + answer + (yes ? "\r" : ""));  // \r: the pause
    EXPECT_TRUE(Leaves([&] { game::FinishSession(g); })) << answer;
    EXPECT_EQ(TimesShown("local.bul"), yes ? 1 : 0) << answer;
  }
}

TEST_F(EndOfSessionTest, WriteBackFailureIsThrown) {
  fake.disk.failWrite = 1;
  EXPECT_EQ(ExpectFileError([&] { game::FinishSession(g); }).line, game::where::kPlayerBack);
}

}  // namespace
}  // namespace game_test
