// keys_e2e_test.cpp -- the real binary in a pseudo-terminal: escape
// sequences that are no key, typed at the game's command prompt, are
// dropped, and the session goes on and ends as usual.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

TEST(KeysE2E, SequencesThatAreNoKeyLeaveTheGamePlaying) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  e2e::PtySession door(test_paths::SpfortBin(), {"LOCAL"}, dir.path());
  ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000)) << door.ScreenText();
  door.Send("key tester\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$500", 5000)) << door.ScreenText();
  door.Send("\x1b[(S");  // once enough to crash the door
  door.Pump(300);
  // A mouse report, a CSI u without a key code, an overlong sequence and
  // one broken off by the end of the input.
  door.Send("\x1b[<0;1;1M\x1b[;2u\x1b[" + std::string(300, '1') + "~\x1b[?");
  door.Pump(300);
  door.Send("Q");
  ASSERT_TRUE(door.WaitForText("Your final score is $500", 5000)) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("Would you like to play another round??", 5000));
  door.Send("n");
  ASSERT_TRUE(door.WaitForText("TOP TEN", 5000)) << door.ScreenText();
  door.Send("n");
  EXPECT_EQ(door.WaitForExit(5000), 0);
  EXPECT_NE(door.Output().find("Returning you to DOS"), std::string::npos);
  EXPECT_NE(dir.Read("spfort.bul").find("KEY TESTER"), std::string::npos);
}

}  // namespace
