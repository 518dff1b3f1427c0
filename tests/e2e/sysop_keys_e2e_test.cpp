// sysop_keys_e2e_test.cpp -- the sysop's keys as a real terminal sends
// them (xterm sequences on a pseudo-terminal) to a local game: minutes and
// switches on the status rows, the display off and back, a shell and a
// chat, each giving the screen back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

using test_paths::SpfortBin;

const std::string kUp = "\x1b[A", kDown = "\x1b[B", kF3 = "\x1bOR",
                  kF5 = "\x1b[15~", kF9 = "\x1b[20~", kF10 = "\x1b[21~";

class SysopKeysE2E : public ::testing::Test {
 protected:
  void SetUp() override { dir.CopyFrom(test_paths::DataDir()); }

  // A local game logged on and waiting at the title's Enter prompt.
  void LogOn(e2e::PtySession& door) {
    ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000)) << door.ScreenText();
    door.Send("sysop tester\r");
    ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  }

  e2e::TempDir dir;
};

TEST_F(SysopKeysE2E, TimeKeysSwitchesAndTheDisplay) {
  e2e::PtySession door(SpfortBin(), {"LOCAL"}, dir.path());
  LogOn(door);
  door.Send(kUp);
  ASSERT_TRUE(door.WaitForText("HOME=Help 1004", 5000)) << door.Row(25);
  door.Send(kDown + kDown);
  ASSERT_TRUE(door.WaitForText("HOME=Help  994", 5000)) << door.Row(25);
  door.Send(kF3);
  ASSERT_TRUE(door.WaitForText("F3=Print[Y]", 5000)) << door.Row(25);

  // F9: the terminal goes blank; F9 again brings the screen and the rows.
  door.Send(kF9);
  for (int i = 0; i < 50 && !door.Row(24).empty(); ++i) door.Pump(100);
  EXPECT_EQ(door.Row(24), "");
  EXPECT_EQ(door.ScreenText().find("more time(s) today!"), std::string::npos);
  door.Send(kF9);
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("HOME=Help", 5000)) << door.ScreenText();
  EXPECT_EQ(door.Row(24).substr(0, 17), "1 (LOCAL) SYSOP T");

  // The game goes on: keys still reach it.
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$500", 5000)) << door.ScreenText();
  door.Signal(15);
  door.WaitForExit(5000);
}

TEST_F(SysopKeysE2E, ShellAndChatGiveTheScreenBack) {
  // The sysop's shell: shows a line, waits for Enter, leaves a mark.
  dir.Write("shell.sh", "#!/bin/sh\necho 'in the sysop shell'\nread line\necho \"$line\" > shell.ran\n");
  std::filesystem::permissions(dir.Path("shell.sh"), std::filesystem::perms::owner_all);
  e2e::PtySession door(SpfortBin(), {"LOCAL"}, dir.path(), {"SHELL=" + dir.Path("shell.sh")});
  LogOn(door);

  door.Send(kF5);
  ASSERT_TRUE(door.WaitForText("in the sysop shell", 5000)) << door.ScreenText();
  door.Send("typed in the shell\r");  // the terminal is in its normal mode
  ASSERT_TRUE(door.WaitForText("I'm back. Thanks for waiting!", 5000)) << door.ScreenText();
  EXPECT_EQ(dir.Read("shell.ran"), "typed in the shell\n");
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  EXPECT_NE(door.Row(25).find("HOME=Help"), std::string::npos);

  door.Send(kF10);
  ASSERT_TRUE(door.WaitForText("Sysop CHAT active at", 5000)) << door.ScreenText();
  door.Send("hello from the sysop\r");
  ASSERT_TRUE(door.WaitForText("hello from the sysop", 5000));
  EXPECT_EQ(door.Row(3), "hello from the sysop");
  door.Send("\x1b");  // Esc alone ends the chat
  ASSERT_TRUE(door.WaitForText("Sysop CHAT ended at", 5000)) << door.ScreenText();
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  EXPECT_EQ(door.ScreenText().find("CHAT"), std::string::npos);
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$500", 5000)) << door.ScreenText();
  door.Signal(15);
  door.WaitForExit(5000);
}

}  // namespace
