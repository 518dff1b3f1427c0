// dorinfo_def_test.cpp -- DORINFOx.DEF as ENiGMA and WWIV write it: the
// node from the name, the speed line, the port, and the write-back with
// sign positions.
#include <gtest/gtest.h>

#include "drop_fixture.h"

namespace door {
namespace {

// Thirteen lines with CR LF or LF added by Join. The tests index from zero, so [3] is the port,
// [4] the speed, [9] the graphics, [10] the security level and [11] the minutes. The blank in " 0"
// is there on purpose, to show what a kept line looks like after write-back.
const std::vector<std::string> kDorinfo = {
    "Test BBS", "Joe", "Sysop", "COM1", "38400 BAUD,N,8,1", " 0", "JOHN", "DOE",
    "Springfield, IL", "1", "100", "45", "-1"};

using DorinfoDefTest = DropTest;

TEST_F(DorinfoDefTest, FieldsAndWriteBack) {
  ASSERT_TRUE(ReadFile("/enigma/drop/node1/DORINFO1.DEF", Join(kDorinfo)));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kDorinfoDef;
  expected.BbsName = "Test BBS";
  expected.PortText = "COM1";
  expected.ComPort = 1;
  expected.BaudText = "38400";
  expected.PortSpeedText = "38400";
  expected.FirstName = "JOHN";
  expected.LastName = "DOE";
  // Joined from the two name lines with one blank between.
  expected.CallerName = "JOHN DOE";
  expected.City = "Springfield, IL";
  expected.GraphicsText = "1";
  expected.SecurityLevel = 100;
  expected.MinutesAllowed = 45;
  expected.NodeNumber = 1;
  // No line of the file carries the next four values. They are what the reader fills in by itself,
  // the log-on time being the fixture's noon: 12 * 60 = 720.
  expected.TimesOn = 1;
  expected.LastCallDate = "01-01-80";
  expected.LogonTime = "12:00";
  expected.LogonMinute = 720;
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_TRUE(s.door.ColourMode);
  EXPECT_EQ(s.door.LocalDisplay, -1);

  ASSERT_TRUE(WriteBack(45));
  std::vector<std::string> want = kDorinfo;
  want[5] = "0";  // kept lines come back trimmed
  // A number that is not negative gets a blank where the minus would stand, so 100 becomes " 100",
  // while the -5 further down fills that place itself.
  want[10] = " 100";
  want[11] = " 45";
  EXPECT_EQ(fake.disk.Get("/enigma/drop/node1/DORINFO1.DEF"), Join(want));

  // Twelve lines come back as twelve; a local session writes COM0.
  ASSERT_TRUE(ReadFile("/bbs/dorinfo1.def", Join(First(kDorinfo, 12), "\n")));
  s.door.LocalMode = true;
  s.caller.SecurityLevel = -5;
  ASSERT_TRUE(WriteBack(0));
  // Cut from the earlier expectation, so the trimmed "0" still holds. The input had LF ends, yet
  // CR LF is expected back.
  want = First(want, 12);
  want[3] = "COM0";
  want[10] = "-5";
  want[11] = " 0";
  EXPECT_EQ(fake.disk.Get("/bbs/dorinfo1.def"), Join(want));
}

TEST_F(DorinfoDefTest, NodeFromTheNameAndTheSpeedLine) {
  struct Case { const char* path; int node; const char* port; const char* speed;
                const char* baud; int comPort; };
  // The digit before ".DEF" is the node; no digit, or 0, gives node 1. The speed is the text up to
  // the first blank. A port outside the range, such as COM0 or COM16, gives port 0 and "LOCAL"
  // whatever the speed line says, while a bare "2" is port 2 and keeps even a speed of "0".
  const Case cases[] = {
      {"/bbs/DORINFO2.DEF", 2, "COM2", "2400 BAUD,N,8,1", "2400", 2},
      {"/bbs/DORINFO.DEF", 1, "COM1", "57600", "57600", 1},  // no blank: the whole line
      {"DORINFO.DEF", 1, "COM1", "9600 BAUD", "9600", 1},
      {"C:\\WC\\DORINFO3.DEF", 3, "COM0", "38400 BAUD,N,8,1", "LOCAL", 0},
      {"/bbs/dorinfo9.def", 9, "COM16", "38400 BAUD", "LOCAL", 0},
      {"/bbs/DORINFO0.DEF", 1, "2", "0 BAUD", "0", 2},
  };
  for (const Case& k : cases) {
    // A fresh record, so that no value of the case before can pass for one read now.
    s.caller = CallerInfoRecord{};
    std::vector<std::string> lines = kDorinfo;
    lines[3] = k.port;
    lines[4] = k.speed;
    ASSERT_TRUE(ReadFile(k.path, Join(lines, "\n"))) << k.path;
    EXPECT_EQ(s.caller.NodeNumber, k.node) << k.path;
    EXPECT_EQ(s.caller.BaudText, k.baud) << k.path;
    EXPECT_EQ(s.caller.ComPort, k.comPort) << k.path;
  }
  // Graphics "0" is plain text.
  std::vector<std::string> plain = kDorinfo;
  plain[9] = "0";
  ASSERT_TRUE(ReadFile("/bbs/DORINFO1.DEF", Join(plain)));
  EXPECT_FALSE(s.door.ColourMode);
}

}  // namespace
}  // namespace door
