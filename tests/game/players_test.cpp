// players_test.cpp -- finding or making the caller's record in players.dat,
// the daily allowance of sessions, the two refusals and the title screen.
#include <string>

#include "game_test_support.h"
#include "gamedata/file_error.h"

namespace game_test {
namespace {

class PlayersTest : public GameTest {
 protected:
  PlayersTest() { g.game.NextResetDay = Today() + 7; }

  double Today() { return gamedata::DayNumber(fake.clock.DateText()); }

  gamedata::PlayerRecord Record(const std::string& name, Currency money,
                            int plays = 1,
                            const std::string& date = "01-08-2024") {
    gamedata::PlayerRecord record;
    record.Name = name;
    record.PlayDate = date;
    record.Money = money;
    record.PlaysToday = plays;
    return record;
  }

  // A session start that gets through, then the write-back its end makes.
  void PlayOnce() {
    game::FindOrCreatePlayer(g);
    g.game.Player.Money = g.game.Wallet;
    gamedata::WritePlayer(fake.disk, g.game.RecordPosition, g.game.Player, 0);
  }

  size_t FileSize() const { return fake.disk.Get("players.dat").size(); }
};

TEST_F(PlayersTest, AllowanceCountsSessionsPerDay) {
  g.game.PlaysPerDay = 3;
  for (const char* left : {"2", "1", "0"}) {
    PlayOnce();
    EXPECT_EQ(g.game.PlaysLeftTodayText, left);
    EXPECT_EQ(g.game.PlaysLeftToday, std::stof(left));
  }
  EXPECT_EQ(FileSize(), 62u);  // one record, found again each time

  Forget();
  Type("\r");  // the pause after the screen
  EXPECT_TRUE(Leaves([&] { game::FindOrCreatePlayer(g); }));
  EXPECT_TRUE(Shown("sf8.dat"));
  EXPECT_EQ(StoredPlayer(1).PlaysToday, 3);

  fake.clock.SetDate(2024, 1, 9);
  PlayOnce();
  EXPECT_EQ(g.game.PlaysLeftTodayText, "2");
  EXPECT_EQ(StoredPlayer(1).PlayDate, "01-09-2024");
}

TEST_F(PlayersTest, KnownCallerPlaysWithHisMoney) {
  StorePlayers({Record("JOHN DOE", Dollars(1234, 50), 1, "01-01-2024")});
  game::FindOrCreatePlayer(g);
  EXPECT_EQ(g.game.Wallet, Dollars(1234, 50));
  EXPECT_EQ(g.game.RecordPosition, 1);
  EXPECT_EQ(g.game.RecordNumber, 1.0f);
  EXPECT_EQ(g.game.Player.PlaysToday, 1);  // a new day restarts the count
  EXPECT_EQ(g.game.Player.PlayDate, "01-08-2024");
  EXPECT_EQ(StoredPlayer(1).PlayDate, "01-01-2024");  // nothing written yet
}

TEST_F(PlayersTest, KnownCallerWithoutMoneyIsRefused) {
  for (Currency money : {Currency{0}, Dollars(-7)}) {
    StorePlayers({Record("JOHN DOE", money)});
    const std::string before = fake.disk.Get("players.dat");
    Forget();
    Type("\r");
    EXPECT_TRUE(Leaves([&] { game::FindOrCreatePlayer(g); }));
    EXPECT_TRUE(Shown("sf9.dat"));
    EXPECT_FALSE(Shown("sf2.dat"));
    EXPECT_EQ(fake.disk.Get("players.dat"), before);
  }
}

TEST_F(PlayersTest, NoSessionsADayStillLetsANewCallerPlayOnce) {
  g.game.PlaysPerDay = 0;
  PlayOnce();
  EXPECT_EQ(g.game.Wallet, Dollars(500));
  EXPECT_EQ(g.game.PlaysLeftTodayText, "-1");
  Type("\r");
  EXPECT_TRUE(Leaves([&] { game::FindOrCreatePlayer(g); }));
  EXPECT_TRUE(Shown("sf8.dat"));
}

TEST_F(PlayersTest, NewRecordGoesRightAfterTheWholeRecords) {
  const std::string zeros(62, '\0');
  const struct {
    const char* what;
    std::vector<gamedata::PlayerRecord> records;
    std::string tail;
    int position;
  } cases[] = {
      {"no file", {}, "", 1},
      {"placeholder only", {}, zeros, 2},
      {"two records and a partial tail",
       {Record("ANN", Dollars(1)), Record("BOB", Dollars(2))},
       "PARTIAL",
       3},
  };
  for (const auto& c : cases) {
    fake.disk.Remove("players.dat");
    if (!c.records.empty() || !c.tail.empty()) StorePlayers(c.records, c.tail);
    game::FindOrCreatePlayer(g);
    EXPECT_EQ(g.game.RecordPosition, c.position) << c.what;
    EXPECT_EQ(FileSize(), 62u * c.position) << c.what;
    const gamedata::PlayerRecord stored = StoredPlayer(c.position);
    EXPECT_EQ(stored.Name, "JOHN DOE" + std::string(32, ' ')) << c.what;
    EXPECT_EQ(stored.PlayDate, "01-08-2024") << c.what;
    EXPECT_EQ(stored.Money, Dollars(500)) << c.what;
    EXPECT_EQ(stored.PlaysToday, 1) << c.what;
    for (int i = 0; i < static_cast<int>(c.records.size()); ++i) {
      EXPECT_EQ(StoredPlayer(i + 1).Money, c.records[i].Money) << c.what;
    }
  }
}

TEST_F(PlayersTest, FirstOfTwoEqualNamesIsUsed) {
  StorePlayers({Record("ANN", Dollars(1)), Record("JOHN DOE", Dollars(10)),
                Record("JOHN DOE", Dollars(20))});
  game::FindOrCreatePlayer(g);
  EXPECT_EQ(g.game.RecordPosition, 2);
  EXPECT_EQ(g.game.Wallet, Dollars(10));
}

TEST_F(PlayersTest, NamesMatchExactlyWithoutTrailingBlanks) {
  StorePlayers({Record(" JOHN DOE", Dollars(1)), Record("JOHN DOE X", Dollars(2)),
                Record("JOHN DO", Dollars(3))});
  game::FindOrCreatePlayer(g);
  EXPECT_EQ(g.game.RecordPosition, 4);
}

TEST_F(PlayersTest, LongNameFindsItsRecordAgain) {
  // The second name is cut right after a blank.
  for (const std::string& name : {std::string(40, 'A') + "BCDEF",
                                  std::string(39, 'A') + " BCDEF"}) {
    fake.disk.Remove("players.dat");
    g.callerName = name;
    PlayOnce();
    EXPECT_EQ(StoredPlayer(1).Name, name.substr(0, 40));
    PlayOnce();
    EXPECT_EQ(g.game.RecordPosition, 1) << name;
    EXPECT_EQ(FileSize(), 62u) << name;
    EXPECT_EQ(StoredPlayer(1).PlaysToday, 2) << name;
  }
}

// players.dat is read in blocks of whole records: the caller is found
// wherever he stands against the blocks' edges, and the session's end
// finds him there again when his record has moved; a partial record at
// the end (a damaged tail) is never read as one, and a new record goes over
// it.
TEST_F(PlayersTest, RecordsAtTheEdgesOfTheReadsAreFound) {
  const int block = gamedata::kPlayerBlockRecords;
  const struct {
    int count;      // records in the file
    int position;   // the caller's, 0 for none
    std::string tail;
  } cases[] = {
      {1, 1, ""},
      {block - 1, block - 1, ""},
      {block, block, ""},
      {block + 1, block, ""},
      {block + 1, block + 1, ""},
      {2 * block + 1, block + 1, ""},
      {2 * block + 1, 2 * block + 1, "JOHN DOE"},
      {2 * block, 0, "JOHN DOE" + std::string(40, ' ')},  // only in the tail
      {block, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records, the caller at " << c.position);
    std::vector<gamedata::PlayerRecord> records;
    for (int i = 1; i <= c.count; ++i)
      records.push_back(Record(i == c.position ? "JOHN DOE" : "PLAYER " + std::to_string(i),
                               Dollars(i)));
    StorePlayers(records, c.tail);
    game::FindOrCreatePlayer(g);
    const int position = c.position != 0 ? c.position : c.count + 1;
    EXPECT_EQ(g.game.RecordPosition, position);
    EXPECT_EQ(g.game.Wallet, c.position != 0 ? Dollars(c.position) : Dollars(500));
    // Found, nothing is written yet; a new record is written at once.
    EXPECT_EQ(FileSize(), c.position != 0 ? 62u * c.count + c.tail.size() : 62u * position);

    // The end of the session, after the record moved one place on (an
    // older one before it was taken out): it is found and written there.
    std::string bytes = fake.disk.Get("players.dat");
    bytes.insert(0, gamedata::EncodePlayer(Record("SOMEONE ELSE", Dollars(1))));
    fake.disk.Put("players.dat", bytes);
    g.game.Wallet = Dollars(777);
    game::WritePlayerBack(g);
    EXPECT_EQ(g.game.RecordPosition, position + 1);
    EXPECT_EQ(StoredPlayer(position + 1).Money, Dollars(777));
    EXPECT_EQ(StoredPlayer(position).Money, position == 1 ? Dollars(1) : Dollars(position - 1));
    fake.disk.Remove("players.dat");
  }
}

TEST_F(PlayersTest, NewRecordWriteFailureIsThrown) {
  fake.disk.failWrite = 1;
  EXPECT_EQ(ExpectFileError([&] { game::FindOrCreatePlayer(g); }).line,
            game::where::kPlayersWrite);
}

TEST_F(PlayersTest, TitleScreenShowsCountdownAndSessionsLeft) {
  const struct {
    double daysAhead;
    const char* resetLine;
  } cases[] = {{7, "This round RESETS in 7 days!"},
               {1, "This round RESETS in 1 days!"}};
  for (const auto& c : cases) {
    fake.disk.Remove("players.dat");
    g.game.NextResetDay = Today() + c.daysAhead;
    game::FindOrCreatePlayer(g);
    Forget();
    Type("\r");
    game::TitleScreen(g);
    EXPECT_TRUE(Shown("sf2.dat"));
    const std::string row2 = fake.console.RowText(2);
    const std::string resetLine = c.resetLine;
    EXPECT_EQ(row2.substr(row2.find_first_not_of(' ')), resetLine);
    EXPECT_EQ(row2.find_first_not_of(' '), (80 - resetLine.size()) / 2 - 1);
    const std::string row14 = fake.console.RowText(14);
    EXPECT_EQ(row14.substr(row14.find_first_not_of(' ')),
              "You may play 2 more time(s) today!");
    // The markup colours the number.
    EXPECT_TRUE(Sent("\x1b[1;32;40m2"));
  }
}

}  // namespace
}  // namespace game_test
