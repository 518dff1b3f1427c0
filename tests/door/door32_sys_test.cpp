// door32_sys_test.cpp -- DOOR32.SYS as Synchronet, Mystic, ENiGMA and WWIV
// write it: which sessions are local, the emulation, the BBS's name, files
// of 10 and of more lines, a write-back that changes line 9 only, and
// WWIV's line 9 in seconds.
#include <gtest/gtest.h>

#include "drop_fixture.h"

namespace door {
namespace {

using Door32SysTest = DropTest;

TEST_F(Door32SysTest, FieldsOfAnElevenLineFile) {
  ASSERT_TRUE(ReadFile("/sbbs/node1/DOOR32.SYS",
                       Join({"2", "1234", "38400", "Synchronet 3.20a", "17", "John Doe",
                             "Johnny", "110", "47", "1", "3"}, "\n")));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kDoor32Sys;
  expected.CommType = 2;
  expected.CommHandle = 1234;
  expected.BaudText = "38400";
  expected.PortSpeedText = "38400";
  expected.BbsName = "Synchronet 3.20a";
  expected.UserRecord = 17;
  expected.CallerName = "John Doe";
  expected.AliasName = "Johnny";
  expected.SecurityLevel = 110;
  expected.MinutesAllowed = 47;
  expected.NodeNumber = 3;
  // No calls, last call or log-on time in the file: 1, today and now.
  expected.TimesOn = 1;
  expected.LastCallDate = "01-08-24";
  expected.LogonTime = "12:00";
  expected.LogonMinute = 720;
  expected.ComPort = 1;  // not 0: the caller is on the line
  EXPECT_TRUE(SameCaller(CallerInfo, expected));
  EXPECT_TRUE(Door.AnsiMode);
  EXPECT_TRUE(Door.ColourMode);
}

TEST_F(Door32SysTest, OnlyCommTypeZeroAtRateZeroIsLocal) {
  // Synchronet and WWIV write comm type 0 for a remote caller on standard
  // input and output, with his rate on line 3.
  struct Case { const char* type; const char* handle; const char* rate; bool local; };
  const Case cases[] = {{"0", "0", "0", true},        {"0", "-1", "38400", false},
                        {"2", "-1", "0", false},      {"1", "3", "57600", false},
                        {"2", "7", "115200", false}};
  for (const Case& k : cases) {
    CallerInfo = CallerInfoRecord{};
    ASSERT_TRUE(ReadFile("/bbs/door32.sys", Join({k.type, k.handle, k.rate, "BBS", "1",
                                                   "A B", "AB", "10", "30", "1", "1"})));
    EXPECT_EQ(CallerInfo.BaudText == "LOCAL", k.local) << k.type << " " << k.rate;
    EXPECT_EQ(CallerInfo.ComPort == 0, k.local);
    EXPECT_EQ(CallerInfo.CommType, terminal::NumberOf(k.type));
    EXPECT_EQ(CallerInfo.CommHandle, terminal::NumberOf(k.handle));
  }
}

TEST_F(Door32SysTest, Emulation) {
  struct Case { const char* line; bool ansi; };
  const Case cases[] = {{"0", false}, {"1", true},      {"2", true},     {"3", true},
                        {"4", true},  {"ASCII", false}, {"ANSI", true}, {"", false}};
  for (const Case& k : cases) {
    Door.AnsiMode = !k.ansi;  // the reader sets it either way
    ASSERT_TRUE(ReadFile("/bbs/door32.sys", Join({"2", "5", "38400", "BBS", "1", "A B", "AB",
                                                   "10", "30", k.line, "1"})));
    EXPECT_EQ(Door.AnsiMode, k.ansi) << k.line;
    EXPECT_EQ(Door.ColourMode, k.ansi) << k.line;
  }
}

TEST_F(Door32SysTest, ShortAndLongFilesKeepTheirLines) {
  // Ten lines (no node) as some BBSes write, and a longer one with lines
  // of the BBS's own: line 9 changes, the rest comes back as read.
  const std::vector<std::string> ten = {"2", "9", "57600", "Mystic 1.12", "3",
                                        "Jane Roe", "jane", "20", "90", "1"};
  Door.AnsiMode = false;
  CallerInfo.NodeNumber = 1;
  ASSERT_TRUE(ReadFile("/mystic/temp1/door32.sys", Join(ten, "\n")));
  EXPECT_EQ(CallerInfo.NodeNumber, 1);
  EXPECT_TRUE(Door.AnsiMode);
  ASSERT_TRUE(WriteBack(77));
  std::vector<std::string> want = ten;
  want[8] = "77";
  EXPECT_EQ(fake.disk.Get("/mystic/temp1/door32.sys"), Join(want));

  std::vector<std::string> longer = ten;
  for (const char* extra : {"4", " x y ", "", "last"}) longer.push_back(extra);
  ASSERT_TRUE(ReadFile("/bbs/DOOR32.SYS", Join(longer, "\r\n")));
  EXPECT_EQ(CallerInfo.NodeNumber, 4);
  ASSERT_TRUE(WriteBack(0));
  longer[8] = "0";
  EXPECT_EQ(fake.disk.Get("/bbs/DOOR32.SYS"), Join(longer));

  // Three lines: read what is there, nothing else is touched.
  CallerInfo = CallerInfoRecord{};
  CallerInfo.CallerName = "kept";
  ASSERT_TRUE(ReadFile("/bbs/DOOR32.SYS", "0\n0\n0"));
  EXPECT_EQ(CallerInfo.BaudText, "LOCAL");
  EXPECT_EQ(CallerInfo.CallerName, "kept");
  ASSERT_TRUE(WriteBack(9));
  EXPECT_EQ(fake.disk.Get("/bbs/DOOR32.SYS"), Join({"0", "0", "0"}));
}

TEST_F(Door32SysTest, TheBbsNameOfLineFour) {
  struct Case { std::string line4; const char* name; };
  const Case cases[] = {{"Synchronet 3.22a", "Synchronet 3.22a"},  // name and version
                        {"RealBBS Test", "RealBBS Test"},          // ENiGMA's board name
                        {"  Mystic BBS  ", "Mystic BBS"},
                        // A control byte of the file never reaches a screen as one.
                        {"Evil\x1b[2J\aBBS", "Evil [2J BBS"},
                        {"", ""}};
  for (const Case& k : cases) {
    CallerInfo = CallerInfoRecord{};
    ASSERT_TRUE(ReadFile("/bbs/door32.sys", Join({"2", "5", "38400", k.line4, "1", "A B",
                                                   "AB", "10", "30", "1", "1"}, "\n")));
    EXPECT_EQ(CallerInfo.BbsName, k.name) << k.line4;
  }
}

// WWIV 5 writes the time left on line 9 in seconds (measured on 5.9: 2940
// for 49 minutes). Read as minutes, a caller got 60 times his time, and one
// with more than 546 minutes (32767 seconds) could not start the door.
TEST_F(Door32SysTest, WwivsSecondsAreReadAndWrittenBackAsSeconds) {
  struct Case { const char* line4; const char* line9; int minutes; int left; const char* written; };
  const Case cases[] = {
      {"WWIV 5.9.0", "2940", 49, 40, "2400"},
      {"WWIV 5.9.0", "2999", 49, 49, "2940"},      // whole minutes
      {"wwiv 5.8", "60000", 1000, 990, "59400"},   // over 546 minutes
      {"WWIV", "0", 0, 0, "0"},
      {"Synchronet 3.22a", "49", 49, 40, "40"},   // everyone else: minutes
      {"WWIVNet Gateway", "49", 49, 40, "40"},    // not WWIV by its name
  };
  for (const Case& k : cases) {
    CallerInfo = CallerInfoRecord{};
    const std::vector<std::string> lines = {"0", "4", "38400", k.line4, "1", "John Doe",
                                            "Johnny", "10", k.line9, "1", "1"};
    ASSERT_TRUE(ReadFile("/wwiv/e/1/temp/door32.sys", Join(lines, "\n"))) << k.line4;
    EXPECT_EQ(CallerInfo.MinutesAllowed, k.minutes) << k.line4 << " " << k.line9;
    ASSERT_TRUE(WriteBack(k.left));
    std::vector<std::string> want = lines;
    want[8] = k.written;
    EXPECT_EQ(fake.disk.Get("/wwiv/e/1/temp/door32.sys"), Join(want)) << k.line4;
  }
}

}  // namespace
}  // namespace door
