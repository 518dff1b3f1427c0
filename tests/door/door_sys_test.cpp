// door_sys_test.cpp -- DOOR.SYS as BBSes of today lay it out: the fields of
// a whole 52-line file, the short and long variants, the port lines, and
// the exact lines its write-back gives.
#include <gtest/gtest.h>

#include "drop_fixture.h"

namespace door {
namespace {

// A 52-line DOOR.SYS as Synchronet writes it for a native door (LF ends),
// with the log-on time as hh:mm:ss.
const std::vector<std::string> kDoorSys = {
    "COM1:", "38400", "8", "2", "115200", "Y", "N", "Y", "N",
    "John Doe", "Springfield, IL", "217-555-0100", "217-555-0199", "SECRET",
    "100", "42", "03/14/2026", "3600", "60", "gr", "24", "N", "1,2,3", "1",
    "12/31/2026", "7", "Z", "5", "12", "0", "9999", "01/01/1970",
    "/sbbs/data/", "/sbbs/data/file/", "The Sysop", "Johnny", "00:00", "Y",
    "N", "N", "7", "-3", "03/13/2026", "11:50:30", "10:00", "999", "0", "1",
    "2", "Likes slots", "0", "0"};

using DoorSysTest = DropTest;

TEST_F(DoorSysTest, AWholeFileFillsEveryField) {
  ASSERT_TRUE(ReadFile("/sbbs/node2/DOOR.SYS", Join(kDoorSys, "\n")));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kDoorSys;
  expected.PortText = "COM1:";
  expected.BaudText = "38400";
  expected.ComPort = 1;
  expected.NodeNumber = 2;
  expected.PortSpeedText = "115200";
  expected.PrinterOn = 0;
  expected.PageBell = -1;
  expected.CallerAlarm = 0;
  expected.CallerName = "John Doe";
  expected.City = "Springfield, IL";
  expected.HomePhone = "217-555-0100";
  expected.DataPhone = "217-555-0199";
  expected.Password = "SECRET";
  expected.SecurityLevel = 100;
  expected.TimesOn = 42;
  expected.LastCallDate = "03-14-26";
  expected.MinutesAllowed = 60;
  expected.GraphicsText = "GR";
  expected.PageLength = 24;
  expected.ExpertMode = "N";
  expected.ExpireDate = "12/31/2026";
  expected.UserRecord = 7;
  expected.Protocol = "Z";
  expected.Uploads = 5;
  expected.Downloads = 12;
  expected.BirthDate = "01/01/1970";
  expected.AliasName = "Johnny";
  expected.ErrorCorrected = 1;
  expected.ScanDate = "03/13/2026";
  expected.LogonTime = "11:50:30";
  expected.LogonMinute = 11 * 60 + 50;  // hours and minutes of hh:mm:ss
  expected.Comment = "Likes slots";
  expected.CommType = -1;
  EXPECT_TRUE(SameCaller(CallerInfo, expected));
  EXPECT_EQ(Door.LocalDisplay, -1);
  EXPECT_TRUE(Door.ColourMode);
}

TEST_F(DoorSysTest, WriteBackGivesTheLinesWithTheNewValues) {
  ASSERT_TRUE(ReadFile("/sbbs/node2/DOOR.SYS", Join(kDoorSys, "\n")));
  CallerInfo.SecurityLevel = 102;  // the sysop raised it
  CallerInfo.PageBell = 0;
  std::vector<std::string> want = kDoorSys;
  want[7] = "N";
  want[14] = "102";
  want[16] = "03-14-26";
  want[18] = "45";
  want[19] = "GR";
  ASSERT_TRUE(WriteBack(45));
  EXPECT_EQ(fake.disk.Get("/sbbs/node2/DOOR.SYS"), Join(want));  // CR LF ends
}

TEST_F(DoorSysTest, ShortAndLongFilesComeBackAsLongAsTheyShould) {
  struct Case { size_t lines, written; const char* logon; };
  const Case cases[] = {{31, 32, "12:00"}, {32, 32, "12:00"}, {33, 33, "12:00"},
                        {40, 52, "12:00"}, {52, 52, "11:50:30"}};
  for (const Case& k : cases) {
    CallerInfo = CallerInfoRecord{};
    ASSERT_TRUE(ReadFile("/bbs/door.sys", Join(First(kDoorSys, k.lines)))) << k.lines;
    EXPECT_EQ(CallerInfo.LogonTime, k.logon) << k.lines;  // from the clock when absent
    ASSERT_TRUE(WriteBack(30));
    std::vector<std::string> want = First(kDoorSys, k.lines);
    want.resize(k.written);
    want[16] = "03-14-26";
    want[18] = "30";
    want[19] = "GR";
    if (k.written == 52) {
      // What a short file lacks is written as empty texts and zeros, the
      // log-on time as the door took it.
      for (size_t n : {41, 42, 46, 47, 48, 49, 51, 52})
        if (want[n - 1].empty()) want[n - 1] = "0";
      want[37] = k.lines >= 38 ? "Y" : "N";
      want[43] = k.logon;
    }
    if (k.lines < 32) want[31] = "";
    EXPECT_EQ(fake.disk.Get("/bbs/door.sys"), Join(want)) << k.lines;
  }
}

// Its length, not what lines 33 and 34 hold, says how long it comes back:
// a BBS without DOS directories leaves them empty in a whole file.
TEST_F(DoorSysTest, EmptyDirectoryLinesNeverShortenTheWriteBack) {
  for (size_t count : {33, 34, 52}) {
    CallerInfo = CallerInfoRecord{};
    std::vector<std::string> lines = First(kDoorSys, count);
    lines[32] = "";
    if (count > 33) lines[33] = "";
    ASSERT_TRUE(ReadFile("/bbs/door.sys", Join(lines))) << count;
    ASSERT_TRUE(WriteBack(30));
    std::vector<std::string> want = lines;
    want.resize(count == 33 ? 33 : 52);
    want[16] = "03-14-26";
    want[18] = "30";
    want[19] = "GR";
    if (count == 34) {
      for (size_t n : {41, 42, 46, 47, 48, 49, 51, 52}) want[n - 1] = "0";
      want[37] = "N";
      want[43] = "12:00";
    }
    EXPECT_EQ(fake.disk.Get("/bbs/door.sys"), Join(want)) << count;
  }
}

TEST_F(DoorSysTest, PortLines) {
  struct Case { const char* port; const char* speed; int comPort; const char* baud; };
  const Case cases[] = {
      {"COM0:", "38400", 0, "LOCAL"},  {"COM16:", "38400", 0, "LOCAL"},
      {"COM15:", "2400", 15, "2400"},  {"COM1", "19200", 1, "19200"},
      {"1", "57600", 1, "57600"},      {"0", "57600", 0, "LOCAL"},
      {"COM10:", "9600", 10, "9600"},  {"", "9600", 0, "LOCAL"},
      {"COM1:", "LOCAL", 1, "LOCAL"},
  };
  for (const Case& k : cases) {
    CallerInfo = CallerInfoRecord{};
    ASSERT_TRUE(ReadFile("/bbs/DOOR.SYS", Join({k.port, k.speed}))) << k.port;
    EXPECT_EQ(CallerInfo.ComPort, k.comPort) << k.port;
    EXPECT_EQ(CallerInfo.BaudText, k.baud) << k.port;
    EXPECT_EQ(CallerInfo.PortText, k.port);
    ASSERT_TRUE(WriteBack(1));  // the speed line comes back as read
    EXPECT_EQ(fake.disk.Get("/bbs/DOOR.SYS").rfind(Join({k.port, k.speed}), 0), 0u);
  }
}

TEST_F(DoorSysTest, GraphicsAndDates) {
  struct Case { const char* graphics; bool colour; const char* date; const char* shown; };
  const Case cases[] = {{"GR", true, "03/14/88", "03-14-88"},
                        {"rip", true, "03/14/1988", "03-14-88"},
                        {"NG", false, "3/4/88", "3/-/8-88"},
                        {"", false, "", "--"}};
  for (const Case& k : cases) {
    std::vector<std::string> lines = First(kDoorSys, 31);
    lines[19] = k.graphics;
    lines[16] = k.date;
    ASSERT_TRUE(ReadFile("/bbs/DOOR.SYS", Join(lines)));
    EXPECT_EQ(Door.ColourMode, k.colour) << k.graphics;
    EXPECT_EQ(CallerInfo.LastCallDate, k.shown) << k.date;
  }
}

}  // namespace
}  // namespace door
