// utility_e2e_test.cpp -- the built program started as "spfort UTILITY" under
// a pseudo-terminal: the menu comes up, the all-time high score is reset,
// web.cfg is written and the web bulletins follow the reset, and the utility
// quits with exit code 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}

std::string SfhighOf(const std::string& date) {
  return "\"Nobody\",0,\"" + date + "\",\"Nobody\",0\r\n";
}

TEST(UtilityEndToEnd, ResetsTheHighScoreAndQuits) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  dir.Write("sfhigh.dat", "\"ACE\",900,\"01-01-2024\",\"BOB\",50\r\n");

  std::string before = TodayText();
  e2e::PtySession session(test_paths::SpfortBin(), {"UTILITY"}, dir.path());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("Selection --->", 10000))
      << session.ScreenText();
  EXPECT_EQ(session.Row(1), "Spinfortune! Utility Program Version 1.10");
  session.Send("4\r");
  ASSERT_TRUE(session.WaitForText("PRESS [ENTER] TO CONTINUE", 10000))
      << session.ScreenText();
  session.Send("\r8\r");
  EXPECT_EQ(session.WaitForExit(10000), 0) << session.ScreenText();
  std::string after = TodayText();

  std::string sfhigh = dir.Read("sfhigh.dat");
  EXPECT_TRUE(sfhigh == SfhighOf(before) || sfhigh == SfhighOf(after))
      << sfhigh;
}

// Option 9 writes web.cfg; the next reset then rewrites the web bulletins.
TEST(UtilityEndToEnd, WritesWebCfgAndTheResetFillsTheWebFiles) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  e2e::PtySession session(test_paths::SpfortBin(), {"UTILITY"}, dir.path());
  ASSERT_TRUE(session.WaitForText("9.] Make your WEB.CFG file.", 10000))
      << session.ScreenText();
  EXPECT_EQ(session.Row(11), "10.] Make your LEAGUE.CFG file.");
  EXPECT_EQ(session.Row(12), "8.] QUIT!");
  session.Send("9\r");
  ASSERT_TRUE(session.WaitForText("to your web page:", 10000)) << session.ScreenText();
  session.Send(dir.Path("top.html") + "\r");
  ASSERT_TRUE(session.WaitForText("to your web data file:", 10000))
      << session.ScreenText();
  session.Send("none\r");
  ASSERT_TRUE(session.WaitForText("LINK --->", 10000)) << session.ScreenText();
  session.Send("telnet://bbs.example.org:2323\r");
  ASSERT_TRUE(session.WaitForText("Selection --->", 10000)) << session.ScreenText();
  EXPECT_EQ(dir.Read("web.cfg"),
            dir.Path("top.html") + "\r\nnone\r\ntelnet://bbs.example.org:2323\r\n");
  EXPECT_FALSE(dir.Has("top.html"));  // not before the next update

  session.Send("4\r");
  ASSERT_TRUE(session.WaitForText("PRESS [ENTER] TO CONTINUE", 10000))
      << session.ScreenText();
  session.Send("\r8\r");
  EXPECT_EQ(session.WaitForExit(10000), 0) << session.ScreenText();
  const std::string page = dir.Read("top.html");
  EXPECT_NE(page.find("<span class=\"label\">set by</span> <b>Nobody</b>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>NOBODY</td>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"telnet://bbs.example.org:2323\">"), std::string::npos);
  // The shipped spfort.cfg still names its placeholder: no BBS in the title.
  EXPECT_NE(page.find("<title>Spinfortune! Top Ten</title>"), std::string::npos);
  EXPECT_FALSE(dir.Has("none"));
  EXPECT_FALSE(dir.Has("NONE"));
}

// A failing file operation ends the utility with exit code 1 and its
// message on standard error, where it stays once the terminal is back.
TEST(UtilityEndToEnd, FailureIsToldOnStandardErrorAfterTheScreenIsGone) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  std::remove(dir.Path("display.dat").c_str());
  const std::string errors = dir.Path("errors.txt");
  e2e::PtySession session(
      "/bin/sh",
      {"-c", "exec \"$0\" UTILITY 2>\"$1\"", test_paths::SpfortBin(), errors},
      dir.path());
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitForText("Selection --->", 10000)) << session.ScreenText();
  session.Send("5\r");
  EXPECT_EQ(session.WaitForExit(10000), 1) << session.ScreenText();
  EXPECT_EQ(dir.Read("errors.txt"), "Cannot read display.dat: File not found\n");
  // The alternate screen was left, and nothing of the menu was printed again.
  const std::string& out = session.Output();
  const size_t restored = out.rfind("\x1b[?1049l");
  ASSERT_NE(restored, std::string::npos);
  EXPECT_EQ(out.find("Selection", restored), std::string::npos);
}

}  // namespace
