// pcboard_e2e_test.cpp -- the built door started by a PCBoard-style BBS:
// PCBOARD.SYS with the speed "Local" (the sysop plays at the BBS's own
// screen), PCBOARD.DAT naming the user file, all in the BBS's upper case
// while the configuration names them in lower case. After a session the
// records are written back in place, changing their own fields only.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;  // generous: a loaded machine

std::string Fixture(const std::string& name) {
  std::ifstream in(test_paths::TestDataDir() + "/door/pcboard/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PcboardE2E, ALocalSessionWritesTheRecordsBackInPlace) {
  e2e::TempDir game, bbs;
  game.CopyFrom(test_paths::DataDir());
  mkdir(bbs.Path("PCB").c_str(), 0755);
  mkdir(bbs.Path("MAIN").c_str(), 0755);
  // John Doe logged on at 10:00 with 60 minutes, at the sysop's screen.
  std::string pcb = Fixture("PCBOARD.SYS");
  pcb.replace(18, 5, "Local");
  pcb[52] = static_cast<char>(600 & 0xFF);
  pcb[53] = static_cast<char>(600 >> 8);
  pcb.replace(56, 5, "10:00");
  std::string dat = Fixture("PCBOARD.DAT");
  dat.replace(dat.find("/PCB/MAIN/USERS"), 15, bbs.Path("MAIN/USERS"));
  bbs.Write("PCB/PCBOARD.SYS", pcb);
  bbs.Write("PCB/PCBOARD.DAT", dat);
  bbs.Write("MAIN/USERS", Fixture("USERS"));
  game.Write("spfort.cfg", bbs.Path("pcb/pcboard.sys") + "\r\nTest BBS\r\nThe\r\nSysop\r\n");

  e2e::PtySession sysop(test_paths::SpfortBin(), {"SPFORT.CFG"}, game.path(),
                        {"SPFORT_CLOCK=01-08-2024 10:00:00"});
  ASSERT_TRUE(sysop.WaitForText("more time(s) today!", kWait)) << sysop.ScreenText();
  sysop.Send("\r");
  ASSERT_TRUE(sysop.WaitForText("$500", kWait)) << sysop.ScreenText();
  sysop.Send("q");
  ASSERT_TRUE(sysop.WaitForText("play another round??", kWait)) << sysop.ScreenText();
  sysop.Send("n");
  ASSERT_TRUE(sysop.WaitForText("TOP TEN", kWait)) << sysop.ScreenText();
  sysop.Send("n");
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  EXPECT_NE(sysop.ScreenText().find("Thank you for using"), std::string::npos)
      << sysop.ScreenText();
  EXPECT_FALSE(game.Has("PORCHW.ERR")) << game.Read("PORCHW.ERR");

  // PCBOARD.SYS: the switches, the sysop flag ("X": PCBOARD.DAT line 78),
  // the minutes used and left; every other byte as the BBS wrote it.
  const std::string back = bbs.Read("PCB/PCBOARD.SYS");
  ASSERT_EQ(back.size(), 128u);
  std::string want = pcb;
  want.replace(0, 9, "-1 0-1 0X");
  const int used = static_cast<unsigned char>(back[54]);
  EXPECT_LE(used, 1);  // at most a minute went by
  want[54] = static_cast<char>(used);
  want[55] = 0;
  want[109] = static_cast<char>(60 - used);
  want[110] = 0;
  EXPECT_EQ(back, want);
  // The user file: nothing of the caller changed, so not a byte.
  EXPECT_EQ(bbs.Read("MAIN/USERS"), Fixture("USERS"));
  EXPECT_FALSE(bbs.Has("pcb/pcboard.sys"));  // no second file in another case
}

}  // namespace
