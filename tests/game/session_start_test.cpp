// session_start_test.cpp -- the program's entry and the session start: the
// command line, the weekly maintenance cases, loading the settings, the log
// line, and failures of the settings files reaching the error trap.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door/session_afresh.h"
#include "gamedata/data_files.h"
#include "game/game.h"
#include "platform/fakes.h"

namespace game {
namespace {

class SessionStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door::Afresh(g.door);
    g.game = GameState{};
    g.callerName.clear();
    fake.clock.SetDate(2024, 1, 8);  // a Monday
    fake.clock.SetTime(14, 3, 22);
    fake.disk.Put("display.dat", "-1\r\n");
    fake.disk.Put("timeout.dat", "300\r\n");
    fake.disk.Put("nostatus.dat", "0\r\n");
    fake.disk.Put("sfhigh.dat", "\"ACE\",900,\"01-02-2024\",\"Nobody\",0\r\n");
    fake.disk.Put("jackpot.dat", "1000000\r\n");
    fake.disk.Put("sysop.cfg", "1000000\r\n75\r\n500\r\n1\r\nspfort.ans\r\nspfort.asc\r\n 3 \r\n");
    std::string bul = "\"LEADER                   \",1500.5\r\n";
    for (int i = 0; i < 9; ++i) bul += "\"NOBODY\",0\r\n";
    fake.disk.Put("spfort.bul", bul);
    fake.disk.Put("players.dat", std::string(62, 'x'));
    // The screen files: this game directory is whole.
    for (const char* screen : {"sf1.dat", "sf2.dat", "sf4.dat", "sf5.dat", "sf6.dat", "sf7.dat",
                               "sf8.dat", "sf9.dat", "sf10.dat", "sf11.dat"})
      fake.disk.Put(screen, "");
  }

  // maint.dat holding the two day numbers of these dates.
  void PutMaint(const char* nextReset, const char* lastCheck) {
    fake.disk.Put("maint.dat", NumberText(DayNumber(nextReset)) + "\r\n" +
                                   NumberText(DayNumber(lastCheck)) + "\r\n");
  }
  bool Wrote(const std::string& name) const {
    for (const std::string& entry : fake.disk.log)
      if (entry == "replace " + name) return true;
    return false;
  }
  // Runs the game with this command line; returns its exit code.
  int Run(const std::string& commandLine) {
    g.door.door.CommandLine = commandLine;
    try {
      RunGame(g.door);
    } catch (const door::ProgramExit& exit) {
      return exit.code;
    } catch (const platform::StuckWaiting&) {
      return -99;
    }
    return -1;
  }

  platform::FakePlatform fake;
  door::Session door{fake.services};  // the door's run, on the fakes
  Session g{door};
};

TEST_F(SessionStartTest, FirstStartEverOnAMondayResetsNothing) {
  WeeklyMaintenance(g);
  EXPECT_EQ(fake.disk.Get("maint.dat"), "45306\r\n45299\r\n");  // 01-15-2024, 01-08-2024
  EXPECT_FALSE(g.game.ResetDone);
  EXPECT_FALSE(fake.disk.Has("spfort.log"));
  EXPECT_EQ(fake.disk.Get("players.dat"), std::string(62, 'x'));
}

TEST_F(SessionStartTest, ResetDayPassedStartsANewRound) {
  fake.clock.SetDate(2024, 1, 10);     // Wednesday
  PutMaint("01-08-2024", "01-06-2024");  // last Monday, last Saturday
  WeeklyMaintenance(g);
  EXPECT_TRUE(g.game.ResetDone);
  EXPECT_EQ(fake.disk.Get("maint.dat"), "45306\r\n45301\r\n");
  const std::string rule(63, '=');
  EXPECT_EQ(fake.disk.Get("spfort.log"), rule + "\r\nMAINT CHECK: 01-10-2024  14:03:22\r\nRESET COMPLETE\r\n" +
                                             rule + "\r\n");
  std::string nobody;
  for (int i = 0; i < 10; ++i) nobody += "\"NOBODY\",0\r\n";
  EXPECT_EQ(fake.disk.Get("spfort.bul"), nobody);
  EXPECT_EQ(fake.disk.Get("players.dat"), std::string(62, '\0'));
  // The all-time high stays; the ending round's leader is remembered.
  EXPECT_EQ(fake.disk.Get("sfhigh.dat"),
            "\"ACE\",900,\"01-02-2024\",\"LEADER                   \",1500.5\r\n");
}

TEST_F(SessionStartTest, SecondStartOnTheSameDayLeavesTheFilesAlone) {
  PutMaint("01-15-2024", "01-08-2024");
  WeeklyMaintenance(g);
  EXPECT_FALSE(Wrote("maint.dat"));
  EXPECT_FALSE(Wrote("sfhigh.dat"));
}

TEST_F(SessionStartTest, DateSetBackNeverResets) {
  PutMaint("01-15-2024", "01-12-2024");  // the last check lies in the future
  WeeklyMaintenance(g);
  EXPECT_FALSE(g.game.ResetDone);
  EXPECT_EQ(fake.disk.Get("maint.dat"), "45306\r\n45299\r\n");
  EXPECT_EQ(fake.disk.Get("sfhigh.dat"), "\"ACE\",900,\"01-02-2024\",\"Nobody\",0\r\n");
}

TEST_F(SessionStartTest, SettingsFromTheFiles) {
  struct Case { const char* timeout; int idle; };
  for (const Case& c : {Case{"30", 240}, Case{"600", 600}}) {
    fake.disk.Put("timeout.dat", std::string(c.timeout) + "\r\n");
    LoadSettings(g);
    EXPECT_EQ(g.door.door.IdleTimeout, c.idle) << c.timeout;
  }
  EXPECT_EQ(g.game.JackpotStart, 1000000 * kDollar);
  EXPECT_EQ(g.game.PlaysLeft, 75.0f);
  EXPECT_EQ(g.game.Wallet, 500 * kDollar);
  EXPECT_EQ(g.game.PlayMode, 1.0f);
  EXPECT_EQ(g.game.MonoBulletinPath, "spfort.asc");
  EXPECT_EQ(g.game.PlaysPerDay, 3.0f);
  EXPECT_EQ(g.game.HighScore, 900 * kDollar);
}

TEST_F(SessionStartTest, LocalDisplayOffOnlyForRemoteSessions) {
  fake.disk.Put("display.dat", "0\r\n");
  g.door.door.LocalMode = true;
  LoadSettings(g);
  EXPECT_EQ(g.door.door.LocalDisplay, -1);
  EXPECT_EQ(fake.console.written.find("toggled off"), std::string::npos);
  g.door.door.LocalMode = false;
  g.callerName = "JOHN DOE";
  LoadSettings(g);
  EXPECT_EQ(g.door.door.LocalDisplay, 0);
  EXPECT_EQ(fake.console.RowText(1), "LOCAL display toggled off.");
  EXPECT_EQ(fake.console.RowText(2), "JOHN DOE is currently online.");
}

TEST_F(SessionStartTest, LocalLogOnTrimsAndUpperCasesTheName) {
  fake.console.Type("  john doe \r");
  fake.clock.giveUpAt = fake.clock.Now() + 10 * 60 * 1000;
  Run("LOCAL");  // plays on until the script runs dry
  EXPECT_NE(fake.console.written.find("Logon Name (Real Name): "), std::string::npos);
  EXPECT_EQ(fake.disk.Get("spfort.log"), "JOHN DOE entered door at 14:03:22 on 01-08-2024\r\n");
  EXPECT_EQ(g.door.door.DisplayName, "JOHN DOE");
}

// The game's name for the caller is its own: the door's record keeps the
// name as the BBS wrote it, and the status rows get the game's.
TEST_F(SessionStartTest, TheGameNamesTheCallerTheDoorKeepsTheBbsName) {
  g.door.door.CommandLine = "DOOR.SYS";
  g.door.caller.CallerName = "  John  Doe ";
  // The caller has no minutes: the run ends at the title screen's wait.
  EXPECT_THROW(SessionStart(g), door::ProgramExit);
  EXPECT_EQ(g.callerName, "JOHN  DOE");
  EXPECT_EQ(g.door.door.DisplayName, "JOHN  DOE");
  EXPECT_EQ(door::ShownName(g.door.caller, g.door.door), "JOHN  DOE");
  EXPECT_EQ(g.door.caller.CallerName, "  John  Doe ");
  EXPECT_NE(fake.console.RowText(24).find("() JOHN  DOE "), std::string::npos)
      << fake.console.RowText(24);
  EXPECT_EQ(fake.disk.Get("spfort.log"), "JOHN  DOE entered door at 14:03:22 on 01-08-2024\r\n");
}

// A settings file that does not read reaches the error trap with its code
// and line reference, and nothing after it is touched; one that is missing
// is found before the start, and the log says which and how to mend it.
TEST_F(SessionStartTest, SettingsFailuresReachTheErrorTrap) {
  struct Case { const char* file; const char* content; const char* logged; int code = 0; };
  const Case cases[] = {
      {"sysop.cfg", nullptr, "1 of 17 game files are missing from ", 1},
      {"timeout.dat", "abc\r\n", "#  13  in Line 111 "},
      {"display.dat", "99999\r\n", "#  6  in Line 110 "},
      {"sysop.cfg", "1000000\r\n75\r\n", "#  62  in Line 113 "},
      {"sfhigh.dat", nullptr, "1 of 17 game files are missing from ", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    door::Afresh(g.door);
    fake.disk.files.erase(c.file);
    if (c.content) fake.disk.Put(c.file, c.content);
    fake.disk.files.erase("porchw.err");
    fake.disk.files.erase("spfort.log");
    fake.console.Type("john\r");
    EXPECT_EQ(Run("LOCAL"), c.code) << c.file;
    EXPECT_NE(fake.disk.Get("porchw.err").find(c.logged), std::string::npos)
        << c.file << ": " << fake.disk.Get("porchw.err");
    if (c.code != 0) {
      EXPECT_NE(fake.disk.Get("porchw.err").find(std::string(": ") + c.file + ": cp -n "),
                std::string::npos)
          << fake.disk.Get("porchw.err");
    }
    EXPECT_FALSE(fake.disk.Has("spfort.log")) << c.file;
  }
}

}  // namespace
}  // namespace game
