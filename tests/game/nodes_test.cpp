// nodes_test.cpp -- several nodes in one game directory: every
// read-modify-write step of the data files holds the nodes' lock, none holds
// it while waiting for the caller, a lock not had ends in the error trap,
// and what other nodes wrote between this node's steps is kept.
#include <string>

#include "game_test_support.h"
#include "gamedata/file_error.h"

namespace game_test {
namespace {

class NodesTest : public GameTest {
 protected:
  NodesTest() {
    fake.clock.SetDate(2024, 1, 8);  // a Monday
    PutGameFiles(fake.disk);
    fake.disk.Put("maint.dat", gamedata::NumberText(gamedata::DayNumber("01-15-2024")) +
                                   "\r\n" +
                                   gamedata::NumberText(gamedata::DayNumber("01-08-2024")) +
                                   "\r\n");
  }

  // Another node's caller, as a record of players.dat.
  static gamedata::PlayerRecord Caller(const std::string& name, Currency money) {
    gamedata::PlayerRecord r;
    r.Name = name + std::string(40 - name.size(), ' ');
    r.PlayDate = "01-08-2024";
    r.Money = money;
    r.PlaysToday = 1;
    return r;
  }
  int RecordCount() const {
    return static_cast<int>(fake.disk.Get("players.dat").size() /
                            gamedata::kPlayerRecordSize);
  }
  // Runs one whole session; true when it ended through LeaveDoor.
  bool PlayOneSession(const std::string& keys) {
    Type(keys);
    return Leaves([&] { game::SessionStart(g); });
  }
};

TEST_F(NodesTest, EveryStepHoldsTheLockAndNoneWhileTheCallerIsAsked) {
  // Title, three $1 spins, Q, no replay, no top ten.
  ASSERT_TRUE(PlayOneSession("\r111QNN"));
  // Maintenance, the player's record, the jackpot, the write-back, the
  // high score and the top ten: each its own hold.
  EXPECT_EQ(fake.lock.acquires, 6);
  EXPECT_EQ(fake.lock.releases, fake.lock.acquires);
  EXPECT_FALSE(fake.lock.held);
  EXPECT_EQ(fake.lock.waitsWhileHeld, 0);
  EXPECT_EQ(fake.lock.name, "spfort.lck");
  EXPECT_GE(fake.lock.lastTimeoutMs, 1000);  // seconds, not a hang
  EXPECT_EQ(StoredPlayer(1).Name.substr(0, 8), "JOHN DOE");
}

TEST_F(NodesTest, RefusalScreensWaitWithTheLockLetGo) {
  StorePlayers({Caller("JOHN DOE", 0)});
  ASSERT_TRUE(PlayOneSession("\r"));
  EXPECT_TRUE(Shown("sf9.dat"));
  EXPECT_EQ(fake.lock.waitsWhileHeld, 0);
  EXPECT_FALSE(fake.lock.held);
}

TEST_F(NodesTest, ALockNotHadInTimeIsAFailureOfItsStep) {
  fake.lock.heldElsewhere = true;
  const struct {
    void (*step)(game::Session&);
    int line;
  } steps[] = {
      {game::WeeklyMaintenance, game::where::kMaintLock},
      {game::FindOrCreatePlayer, game::where::kPlayersLock},
      {game::WritePlayerBack, game::where::kPlayerBackLock},
      {game::SaveJackpot, game::where::kJackpotLock},
  };
  for (const auto& s : steps) {
    const std::string before = fake.disk.Get("players.dat") +
                               fake.disk.Get("jackpot.dat") +
                               fake.disk.Get("maint.dat");
    const platform::FileError e = ExpectFileError([&] { s.step(g); });
    EXPECT_EQ(e.code, platform::fileerr::kTimedOut);
    EXPECT_EQ(e.line, s.line);
    EXPECT_EQ(fake.disk.Get("players.dat") + fake.disk.Get("jackpot.dat") +
                  fake.disk.Get("maint.dat"),
              before);
  }
}

TEST_F(NodesTest, ALockNotHadEndsInTheErrorTrap) {
  fake.disk.Remove("maint.dat");
  fake.lock.heldElsewhere = true;
  fake.console.Type("JOHN DOE\r");
  int code = -1;
  try {
    g.door.door.CommandLine = "LOCAL";
    game::RunGame(g.door);
  } catch (const door::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  // A time-out (error 24, Device Timeout), not a refusal of the file.
  // The weekly maintenance is the first step; nothing was touched.
  EXPECT_NE(fake.disk.Get("PORCHW.ERR").find("#  24  in Line 140 "),
            std::string::npos)
      << fake.disk.Get("PORCHW.ERR");
  EXPECT_FALSE(fake.disk.Has("spfort.log"));
  EXPECT_FALSE(fake.disk.Has("maint.dat"));
}

TEST_F(NodesTest, NewCallersOnTwoNodesGetTwoRecords) {
  // Node 2 adds ANN just before this node's step takes the lock.
  StorePlayers({Caller("BOB", Dollars(10))});
  fake.lock.onAcquire = [this] {
    if (RecordCount() == 1) StorePlayers({Caller("BOB", Dollars(10)), Caller("ANN", Dollars(20))});
  };
  game::FindOrCreatePlayer(g);
  EXPECT_EQ(RecordCount(), 3);
  EXPECT_EQ(g.game.RecordPosition, 3);
  EXPECT_EQ(StoredPlayer(2).Name.substr(0, 3), "ANN");
  EXPECT_EQ(StoredPlayer(3).Name.substr(0, 8), "JOHN DOE");
}

TEST_F(NodesTest, WriteBackFindsTheRecordWhereverItIsNow) {
  const struct {
    const char* what;
    std::vector<gamedata::PlayerRecord> meanwhile;  // players.dat at write-back
    int position;                               // where the record lands
  } cases[] = {
      {"unchanged", {Caller("BOB", 1), Caller("JOHN DOE", 5)}, 2},
      {"others appended", {Caller("BOB", 1), Caller("JOHN DOE", 5), Caller("ANN", 2)}, 2},
      {"reset elsewhere", {gamedata::PlayerRecord{std::string(40, '\0'), std::string(10, '\0'), 0, 0}}, 2},
      {"reset and others", {Caller("ANN", 2), Caller("JOHN DOE", 7)}, 2},
      {"all gone", {}, 1},
  };
  for (const auto& c : cases) {
    g.game.Player = Caller("JOHN DOE", 5);
    g.game.RecordPosition = 2;
    g.game.Wallet = Dollars(640);
    StorePlayers(c.meanwhile);
    game::WritePlayerBack(g);
    EXPECT_EQ(StoredPlayer(c.position).Name.substr(0, 9), "JOHN DOE ") << c.what;
    EXPECT_EQ(StoredPlayer(c.position).Money, Dollars(640)) << c.what;
    EXPECT_EQ(g.game.RecordPosition, c.position) << c.what;
    const int others = static_cast<int>(c.meanwhile.size()) -
                       (c.position <= static_cast<int>(c.meanwhile.size()) ? 1 : 0);
    EXPECT_EQ(RecordCount(), others + 1) << c.what;
  }
}

TEST_F(NodesTest, JackpotKeepsEveryNodesGrowth) {
  const struct {
    const char* what;
    Currency loaded, mine, fileNow, want;
  } cases[] = {
      // This node grew it by $15 while another saved $40 of growth.
      {"both grew", Dollars(1000), Dollars(1015), Dollars(1040), Dollars(1055)},
      // Another node won it and saved; this node's growth counts on top.
      {"won there", Dollars(1000), Dollars(1020), Dollars(505), Dollars(525)},
      {"at the ceiling", Dollars(1000), Dollars(2000),
       Dollars(10'000'000'000) - Dollars(10), Dollars(10'000'000'000)},
  };
  for (const auto& c : cases) {
    g.game.JackpotLoaded = c.loaded;
    g.game.Jackpot = c.mine;
    fake.disk.Put("jackpot.dat", gamedata::CurrencyText(c.fileNow) + "\r\n");
    game::SaveJackpot(g);
    EXPECT_EQ(fake.disk.Get("jackpot.dat"), gamedata::CurrencyText(c.want) + "\r\n")
        << c.what;
    EXPECT_EQ(g.game.Jackpot, c.want) << c.what;
  }
}

TEST_F(NodesTest, AJackpotIsWonOnceAndAtOnce) {
  // This node read $1,000 and grew it by $15; another node has saved $40
  // of growth since. The win pays all of it and restarts the pot on disk.
  StorePlayers({Caller("BOB", 1), Caller("JOHN DOE", Dollars(500))});
  g.game.Player = Caller("JOHN DOE", Dollars(500));
  g.game.RecordPosition = 2;
  g.game.Wallet = Dollars(500);
  g.game.Bet = Dollars(1);
  g.game.JackpotStart = Dollars(500);
  g.game.JackpotLoaded = Dollars(1000);
  g.game.Jackpot = Dollars(1015);
  fake.disk.Put("jackpot.dat", "1040\r\n");
  g.game.ReelStop[0] = g.game.ReelStop[1] = g.game.ReelStop[2] = g.game.ReelStop[3] = 0;
  for (int stop = 1; stop <= 20; ++stop)
    if (game::SymbolOf(stop) == game::Symbol::JackPot)
      g.game.ReelStop[0] = g.game.ReelStop[1] = g.game.ReelStop[2] = g.game.ReelStop[3] = stop;
  ASSERT_EQ(game::WinMultiplier(g.game.ReelStop), -1);
  game::EvaluateSpin(g);
  EXPECT_EQ(g.game.SpinWin, Dollars(1055));
  EXPECT_EQ(g.game.Wallet, Dollars(1555));
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "500\r\n");
  // The winner's money is on disk before anything can drop the call.
  EXPECT_EQ(StoredPlayer(2).Money, Dollars(1555));
  EXPECT_EQ(fake.lock.waitsWhileHeld, 0);
  // Another node winning next pays what is left, not the same jackpot.
  g.game.JackpotLoaded = Dollars(1000);
  g.game.Jackpot = Dollars(1005);
  EXPECT_EQ(game::TakeJackpot(g), Dollars(505));
}

TEST_F(NodesTest, AHigherScoreSetElsewhereStands) {
  StorePlayers({Caller("JOHN DOE", Dollars(500))});
  g.game.Player = Caller("JOHN DOE", Dollars(500));
  g.game.RecordPosition = 1;
  g.game.HighScore = Dollars(900);  // as read at the session start
  g.game.Wallet = Dollars(1200);
  // Meanwhile ANN finished with $5,000 on another node.
  fake.disk.Put("sfhigh.dat", "\"ANN\",5000,\"01-08-2024\",\"Nobody\",0\r\n");
  Type("NN");
  EXPECT_TRUE(Leaves([&] { game::FinishSession(g); }));
  EXPECT_FALSE(Sent("A NEW HIGH SCORE!!"));
  EXPECT_EQ(fake.disk.Get("sfhigh.dat"),
            "\"ANN\",5000,\"01-08-2024\",\"Nobody\",0\r\n");
  // His score still reaches the top ten.
  const std::string bul = fake.disk.Get("spfort.bul");
  EXPECT_EQ(bul.find("\"JOHN DOE"), 0u) << bul;
}

TEST_F(NodesTest, TheTopTenKeepsAnEntryWrittenByAnotherNode) {
  StorePlayers({Caller("JOHN DOE", Dollars(500))});
  g.game.Player = Caller("JOHN DOE", Dollars(500));
  g.game.RecordPosition = 1;
  g.game.Wallet = Dollars(700);
  g.game.ColorBulletinPath = "color.ans";
  g.game.MonoBulletinPath = "mono.txt";
  std::string bul = "\"ANN                      \",800\r\n";
  for (int i = 0; i < 9; ++i) bul += "\"NOBODY\",0\r\n";
  fake.disk.Put("spfort.bul", bul);  // ANN finished elsewhere meanwhile
  Type("NN");
  EXPECT_TRUE(Leaves([&] { game::FinishSession(g); }));
  const std::string now = fake.disk.Get("spfort.bul");
  EXPECT_EQ(now.find("\"ANN"), 0u) << now;
  EXPECT_NE(now.find("\"JOHN DOE"), std::string::npos) << now;
}

TEST_F(NodesTest, OneNodeRunsTheWeeklyResetTheOthersSeeItDone) {
  // Node 1 starts on the reset day and resets; node 2 (this copy again,
  // a fresh run) starts the same day and finds it done.
  fake.clock.SetDate(2024, 1, 15);
  StorePlayers({Caller("BOB", Dollars(10))});
  game::WeeklyMaintenance(g);
  EXPECT_TRUE(g.game.ResetDone);
  StorePlayers({gamedata::DecodePlayer(std::string(62, '\0')),
                Caller("ANN", Dollars(20))});
  const std::string players = fake.disk.Get("players.dat");
  const std::string bul = fake.disk.Get("spfort.bul");
  game::Session node2(g.door);
  game::WeeklyMaintenance(node2);
  EXPECT_FALSE(node2.game.ResetDone);
  EXPECT_EQ(fake.disk.Get("players.dat"), players);  // ANN's record stays
  EXPECT_EQ(fake.disk.Get("spfort.bul"), bul);
}

}  // namespace
}  // namespace game_test
