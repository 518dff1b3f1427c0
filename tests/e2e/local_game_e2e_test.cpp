// local_game_e2e_test.cpp -- the real binary in a pseudo-terminal: a local
// game starts in a fresh game directory, logs a player on, keeps the
// sysop's status rows in place while the text above them scrolls, and ends
// with the terminal given back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

using test_paths::SpfortBin;

class LocalGameE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.CopyFrom(test_paths::DataDir());
  }
  e2e::TempDir dir;
};

TEST_F(LocalGameE2E, LogOnRunsMaintenanceLoadsSettingsAndLogs) {
  e2e::PtySession door(SpfortBin(), {"LOCAL"}, dir.path());
  ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000)) << door.ScreenText();
  door.Send("  e2e player \r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  EXPECT_NE(door.ScreenText().find("You may play 2 more time(s) today!"), std::string::npos);
  // The status rows: who is on, the product, the time left.
  EXPECT_EQ(door.Row(24).substr(0, 18), "1 (LOCAL) E2E PLAY");
  EXPECT_NE(door.Row(24).find("Spinfortune! v2.70"), std::string::npos);
  EXPECT_NE(door.Row(25).find("HOME=Help  999"), std::string::npos);
  EXPECT_TRUE(dir.Has("maint.dat"));
  EXPECT_NE(dir.Read("spfort.log").find("E2E PLAYER entered door at "), std::string::npos);
  EXPECT_EQ(dir.Read("players.dat").size(), 62u);

  door.Send("\r");  // past the title screen, onto the game screen
  ASSERT_TRUE(door.WaitForText("$500", 5000)) << door.ScreenText();
  door.Send("q");   // quit the session: score, bulletins, questions
  ASSERT_TRUE(door.WaitForText("Your final score is $500", 5000)) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("Would you like to play another round??", 5000));
  door.Send("n");
  ASSERT_TRUE(door.WaitForText("TOP TEN", 5000));
  door.Send("n");
  EXPECT_EQ(door.WaitForExit(5000), 0);
  EXPECT_NE(door.Output().rfind("\x1b[?25h"), std::string::npos);  // cursor given back
  // The last words are printed again on the normal screen, once the
  // alternate one is gone.
  const size_t restored = door.Output().rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  EXPECT_EQ(door.Output().substr(restored + 8), "Returning you to DOS\r\n");
  EXPECT_NE(dir.Read("spfort.bul").find("E2E PLAYER"), std::string::npos);
  EXPECT_TRUE(dir.Has("local.bul"));
}

TEST_F(LocalGameE2E, StatusRowsStayWhileTheTextScrolls) {
  // A plain help screen whose lines are longer than the screen is wide, so
  // the terminal wraps them and the text area scrolls many times.
  std::string help;
  for (int i = 1; i <= 21; ++i)
    help += "help line " + std::to_string(100 + i) + " " + std::string(90, '.') + "\r\n";
  dir.Write("sf4.dat", help);
  e2e::PtySession door(SpfortBin(), {"LOCAL"}, dir.path());
  ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000));
  door.Send("scroller\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000));
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$500", 5000));
  door.Send("h");
  ASSERT_TRUE(door.WaitForText("to Exit", 5000)) << door.ScreenText();
  EXPECT_EQ(door.ScreenText().find("help line 101"), std::string::npos);  // scrolled away
  EXPECT_NE(door.ScreenText().find("help line 121"), std::string::npos);
  EXPECT_EQ(door.Row(24).substr(0, 17), "1 (LOCAL) SCROLLE");
  EXPECT_NE(door.Row(25).find("HOME=Help"), std::string::npos);
  EXPECT_NE(door.Row(23).find("Press (ENTER) to Continue or (E) to Exit"), std::string::npos);
  door.Send("e");
  ASSERT_TRUE(door.WaitForText("Press (ENTER) to Continue ", 5000));
  door.Signal(15);  // SIGTERM: the terminal is still given back
  door.WaitForExit(5000);
  EXPECT_NE(door.Output().rfind("\x1b[?1049l"), std::string::npos);
}

}  // namespace
