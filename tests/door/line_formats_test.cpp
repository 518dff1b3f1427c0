// line_formats_test.cpp -- CALLINFO.BBS, SFDOORS.DAT, USERINFO.DAT with its
// DOOR.SYS, TRIBBS.SYS and GTUSER.BBS: the fields each fixture gives and
// the exact lines its write-back produces.
#include <gtest/gtest.h>

#include "drop_fixture.h"

namespace door {
namespace {

using LineFormatsTest = DropTest;

// ---- CALLINFO.BBS -----------------------------------------------------------
const std::vector<std::string> kCallinfo = {
    "JOHN DOE", "3", "Springfield, IL", "100", "60", "COLOR", "SECRET", "7", "12",
    "kept10", "11:50 03/14/26", "kept12", "1", "2", "3", "4", "217-555-0100",
    "03/14/26 11:50", "N", "Z", "03/13/26", "42", "24", "kept24", "5", "12",
    "kept27", "REMOTE", "COM2", "01/01/70", "38400", "kept32", "V.42bis MNP",
    "kept34", "3", "kept36"};

// Reads the fixture, compares the whole caller's record, then writes back and compares the bytes.
// Fields missing from the expected record must still hold their start values, so a reader that
// fills one more field fails here.
TEST_F(LineFormatsTest, CallinfoFieldsAndWriteBack) {
  ASSERT_TRUE(ReadFile("/wc/CALLINFO.BBS", Join(kCallinfo)));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kCallinfoBbs;
  expected.CallerName = "JOHN DOE";
  expected.BaudText = "9600";
  expected.City = "Springfield, IL";
  expected.SecurityLevel = 100;
  expected.MinutesAllowed = 60;
  expected.GraphicsText = "COLOR";
  expected.Password = "SECRET";
  expected.UserRecord = 7;
  expected.MinutesUsed = 12;
  expected.LogonTime = "11:50";
  // Minutes after midnight: 11 * 60 + 50 = 710.
  expected.LogonMinute = 710;
  expected.HomePhone = "217-555-0100";
  // This date is kept with dashes, while the scan date below keeps the slashes it has in the file.
  expected.LastCallDate = "03-14-26";
  expected.ExpertMode = "N";
  expected.Protocol = "Z";
  expected.ScanDate = "03/13/26";
  expected.TimesOn = 42;
  expected.PageLength = 24;
  expected.Uploads = 5;
  expected.Downloads = 12;
  expected.PortText = "COM2";
  expected.ComPort = 2;
  expected.BirthDate = "01/01/70";
  expected.PortSpeedText = "38400";
  expected.ErrorCorrected = -1;
  expected.NodeNumber = 3;
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_TRUE(s.door.ColourMode);

  s.caller.MinutesUsed = 20;
  ASSERT_TRUE(WriteBack(40));
  std::vector<std::string> want = kCallinfo;
  want[4] = "40";
  want[8] = "20";
  EXPECT_EQ(fake.disk.Get("/wc/CALLINFO.BBS"), Join(want));
}

// Each case is a full read and write-back. Code "6" has no speed of its own and stays as text, and
// "14400" is taken as the speed itself. An empty node line and "0" both give node 1.
TEST_F(LineFormatsTest, CallinfoSpeedCodesAndNode) {
  struct Case { const char* code; const char* baud; const char* written; const char* node;
                int nodeNumber; };
  const Case cases[] = {{"0", "2400", "0", "", 1},       {"1", "300", "1", "0", 1},
                        {"2", "1200", "2", "2", 2},      {"4", "19200", "4", "", 1},
                        {"5", "LOCAL", "5", "", 1},      {"6", "6", "6", "", 1},
                        {"14400", "14400", "14400", "", 1}};
  for (const Case& k : cases) {
    std::vector<std::string> lines = kCallinfo;
    lines[1] = k.code;
    lines[34] = k.node;
    // Read with bare LF; WrittenLines fails on a line without CR LF, so this also checks that the
    // write-back changes the line ends.
    ASSERT_TRUE(ReadFile("/wc/CALLINFO.BBS", Join(lines, "\n")));
    EXPECT_EQ(s.caller.BaudText, k.baud) << k.code;
    EXPECT_EQ(s.caller.NodeNumber, k.nodeNumber) << k.node;
    ASSERT_TRUE(WriteBack(1));
    EXPECT_EQ(WrittenLines()[1], k.written) << k.code;
  }
  // "LOCAL" on line 28 and a port out of range both make a local session.
  std::vector<std::string> local = kCallinfo;
  local[27] = "local";
  ASSERT_TRUE(ReadFile("/wc/CALLINFO.BBS", Join(local)));
  EXPECT_EQ(s.caller.BaudText, "LOCAL");
  local = kCallinfo;
  local[28] = "COM0";
  ASSERT_TRUE(ReadFile("/wc/CALLINFO.BBS", Join(local)));
  EXPECT_EQ(s.caller.BaudText, "LOCAL");
  EXPECT_EQ(s.caller.ComPort, 0);
}

// ---- SFDOORS.DAT ------------------------------------------------------------
const std::vector<std::string> kSfdoors = {
    "7", "JOHN DOE", "SECRET", "JOHN", "38400", "1", "60", "100000", "kept9",
    "TRUE", "100", "5", "12", "3", "3900", "70000", "k17", "k18", "k19", "k20",
    "TRUE", "k22", "k23", "2", "1", "2", "3", "4", "5", "6", "217-555-0100",
    "Springfield, IL", "k33"};

TEST_F(LineFormatsTest, SfdoorsFieldsAndWriteBack) {
  // The file carries no date, so the last call date expected below is the clock's.
  fake.clock.SetDate(2026, 3, 14);
  // Both modes start off, so the checks after the read prove that the reader turned them on.
  s.door.AnsiMode = false;
  s.door.ColourMode = false;
  ASSERT_TRUE(ReadFile("/bbs/SFDOORS.DAT", Join(kSfdoors, "\n")));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kSfdoorsDat;
  expected.UserRecord = 7;
  expected.CallerName = "JOHN DOE";
  expected.Password = "SECRET";
  expected.FirstName = "JOHN";
  expected.BaudText = "38400";
  expected.ComPort = 1;
  expected.MinutesAllowed = 60;
  expected.SecurityLevel = 100;
  expected.Uploads = 5;
  expected.Downloads = 12;
  // 3900 = 1 * 3600 + 5 * 60, and neither part is padded with a zero.
  expected.LogonTime = "1:5";      // 3900 seconds after midnight
  // Noon, 12 * 60. It does not follow LogonTime, which would give 65.
  expected.LogonMinute = 720;      // the clock's
  expected.ErrorCorrected = 1;
  expected.NodeNumber = 2;
  expected.HomePhone = "217-555-0100";
  expected.City = "Springfield, IL";
  expected.LastCallDate = "03-14-26";
  expected.TimesOn = 1;
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_TRUE(s.door.AnsiMode);
  EXPECT_TRUE(s.door.ColourMode);

  s.caller.ErrorCorrected = 0;
  ASSERT_TRUE(WriteBack(33));
  std::vector<std::string> want = kSfdoors;
  want[6] = "33";
  want[20] = "FALSE";
  EXPECT_EQ(fake.disk.Get("/bbs/SFDOORS.DAT"), Join(want));

  // Speed 0 is local and comes back as 0; no line 33, no line 33 written.
  std::vector<std::string> local = First(kSfdoors, 32);
  local[4] = "0";
  local[5] = "0";
  ASSERT_TRUE(ReadFile("/bbs/SFDOORS.DAT", Join(local)));
  EXPECT_EQ(s.caller.BaudText, "LOCAL");
  EXPECT_EQ(s.caller.ComPort, 0);
  ASSERT_TRUE(WriteBack(33));
  want = local;
  want[6] = "33";
  EXPECT_EQ(fake.disk.Get("/bbs/SFDOORS.DAT"), Join(want));
}

// ---- USERINFO.DAT -----------------------------------------------------------
const std::vector<std::string> kUserinfo = {
    "JOHN Q DOE", "14400", "k3", "k4", "Y", "11:45 03/14/26", "k7", "55", "k9",
    "10", "11", "k12", "13", "k14", "Quincy", "k16", "100000", "200000", " 03/13/26"};

TEST_F(LineFormatsTest, UserinfoAfterTheDoorSysBesideIt) {
  // Only eleven lines, so what the DOOR.SYS reader takes from further down is empty.
  const std::string doorSys = Join({"COM2:", "38400", "8", "4", "38400", "Y", "N", "N", "N",
                                    "JOHN DOE", "Springfield"});
  fake.disk.Put("/bbs/door.sys", doorSys);
  ASSERT_TRUE(ReadFile("/bbs/USERINFO.DAT", Join(kUserinfo, "\n")));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kUserinfoDat;
  expected.CallerName = "JOHN Q DOE";  // over the DOOR.SYS name
  // From the DOOR.SYS.
  expected.City = "Springfield";
  expected.PortText = "COM2:";
  expected.PortSpeedText = "38400";
  expected.LastCallDate = "--";  // its line 17, empty
  expected.NodeNumber = 4;
  expected.ComPort = 2;
  expected.BaudText = "14400";
  expected.ErrorCorrected = 1;
  expected.LogonTime = "11:45";
  expected.LogonMinute = 705;
  expected.MinutesAllowed = 55;
  expected.AliasName = "Quincy";
  expected.ScanDate = "03/13/26";
  EXPECT_TRUE(SameCaller(s.caller, expected));

  ASSERT_TRUE(WriteBack(50));
  std::vector<std::string> want = kUserinfo;
  want[7] = "50";
  // The file has a space before the date; the read trims it and the write-back does not restore
  // it.
  want[18] = "03/13/26";
  EXPECT_EQ(fake.disk.Get("/bbs/USERINFO.DAT"), Join(want));
  EXPECT_EQ(fake.disk.Get("/bbs/door.sys"), doorSys);  // left as it was

  // Without the DOOR.SYS: the DOOR.SYS reader's missing-file message.
  fake.disk.Remove("/bbs/door.sys");
  // An error raised while the trap is already running is not logged, so the flag must be down for
  // the log check below.
  s.door.InErrorTrap = false;
  EXPECT_FALSE(ReadPath("/bbs/USERINFO.DAT"));
  EXPECT_TRUE(Logged(53, 30));
}

// ---- TRIBBS.SYS -------------------------------------------------------------
const std::vector<std::string> kTribbs = {
    "7", "John Doe", "SECRET", "100", " N ", "Y", "60", "217-555-0100",
    "Springfield, IL", "01/01/70", "2", "1", "38400", "0", "k15", " Y", "TriBBS Test",
    " Joe Sysop "};

TEST_F(LineFormatsTest, TribbsFieldsAndWriteBack) {
  s.door.SysopName = "From Config";
  ASSERT_TRUE(ReadFile("/tribbs/TRIBBS.SYS", Join(kTribbs)));
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kTribbsSys;
  expected.UserRecord = 7;
  expected.CallerName = "John Doe";
  // The file has no line for it: it is the first word of the caller's name. LastName stays empty.
  expected.FirstName = "John";
  expected.Password = "SECRET";
  expected.SecurityLevel = 100;
  expected.ExpertMode = "N";
  expected.MinutesAllowed = 60;
  expected.HomePhone = "217-555-0100";
  expected.City = "Springfield, IL";
  expected.BirthDate = "01/01/70";
  expected.NodeNumber = 2;
  expected.ComPort = 1;
  expected.BaudText = "38400";
  expected.PortSpeedText = "38400";  // "0": the same as the speed
  expected.ErrorCorrected = -1;
  expected.BbsName = "TriBBS Test";
  // A fixed date, neither the birth date in the file nor the clock's date.
  expected.LastCallDate = "01-01-80";
  expected.TimesOn = 1;
  expected.LogonTime = "12:00";
  expected.LogonMinute = 720;
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_TRUE(s.door.AnsiMode);
  EXPECT_EQ(s.door.SysopName, "Joe Sysop");
  EXPECT_EQ(s.door.SysopFirstName, "Joe");
  EXPECT_EQ(s.door.SysopLastName, "Sysop");

  ASSERT_TRUE(WriteBack(44));
  std::vector<std::string> want = kTribbs;
  want[4] = "N";
  want[6] = "44";
  // The "0" is not restored: the read turned it into the real speed, and that is what gets
  // written.
  want[13] = "38400";
  want[15] = "Y";
  want[17] = "Joe Sysop";
  EXPECT_EQ(fake.disk.Get("/tribbs/TRIBBS.SYS"), Join(want));

  // Speed 0 is local, and both speeds come back as 0.
  std::vector<std::string> local = kTribbs;
  local[12] = "0";
  ASSERT_TRUE(ReadFile("/tribbs/TRIBBS.SYS", Join(local, "\n")));
  EXPECT_EQ(s.caller.BaudText, "LOCAL");
  EXPECT_EQ(s.caller.PortSpeedText, "LOCAL");
  ASSERT_TRUE(WriteBack(44));
  EXPECT_EQ(WrittenLines()[12], "0");
  EXPECT_EQ(WrittenLines()[13], "0");
}

// ---- GTUSER.BBS -------------------------------------------------------------
TEST_F(LineFormatsTest, GtuserLevelsNamesSpeedAndMinutes) {
  // Twenty minutes after the 10:00 logon in the lines below, which is the time used that the
  // reader takes off.
  fake.clock.SetTime(10, 20, 0);
  struct Case { char letter; int level; };
  // The level falls through digits, capitals and small letters: "0" to "9" give 62 to 53, "A" to
  // "Z" 52 to 27, "a" to "z" 26 to 1. So "m", twelve after "a", is 26 - 12 = 14. The "#" is in
  // none of these ranges and gives 63.
  for (const Case& k : {Case{'0', 62}, Case{'9', 53}, Case{'A', 52}, Case{'Z', 27},
                        Case{'a', 26}, Case{'m', 14}, Case{'z', 1}, Case{'#', 63}}) {
    const std::string line = std::string(1, k.letter) +
                             " JOHN DOE X 38400,14400 ANSI 03-14-26 60 45 10:00";
    // Lowered before each read, so that the check after the loop shows the last read raising it.
    s.door.ColourMode = false;
    ASSERT_TRUE(ReadFile("/gt/GTUSER.BBS", line + "\r\n")) << k.letter;
    EXPECT_EQ(s.caller.SecurityLevel, k.level) << k.letter;
  }
  CallerInfoRecord expected;
  expected.SecurityLevel = 63;  // the last letter's, "#"
  expected.DropFileType = DropFormat::kGtuserBbs;
  expected.FirstName = "JOHN";
  expected.LastName = "DOE";
  expected.CallerName = "JOHN DOE";
  // The speed field is a pair, split at the comma: port speed first, then the caller's speed.
  expected.PortSpeedText = "38400";
  expected.BaudText = "14400";
  expected.LastCallDate = "03-14-26";
  expected.LogonTime = "10:00";
  expected.LogonMinute = 600;
  expected.MinutesAllowed = 25;  // the smaller of 60 and 45, less 20 used
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_TRUE(s.door.ColourMode);

  // A reference, not a copy, so the checks below see what each new read leaves in the record.
  const CallerInfoRecord& c = s.caller;

  // No last name, a local speed, the allowed minutes the smaller.
  ASSERT_TRUE(ReadFile("/gt/GTUSER.BBS", "a JOHN ; X LOCAL MONO 03-14-26 30 45 10:10\n"));
  // The semicolon in the last name's place leaves two spaces after the first name, and they are
  // not trimmed.
  EXPECT_EQ(c.CallerName, "JOHN  ");
  EXPECT_EQ(c.BaudText, "LOCAL");
  // The smaller of 30 and 45, less the 10 minutes since 10:10.
  EXPECT_EQ(c.MinutesAllowed, 20);
  // Logged on before midnight, read after it.
  fake.clock.SetTime(0, 5, 0);
  ASSERT_TRUE(ReadFile("/gt/GTUSER.BBS", "a JOHN DOE X 2400 ANSI 03-14-26 60 60 23:55\n"));
  // From 23:55 to 0:05 the plain difference is 5 - 1435 = -1430; a day of 1440 minutes added makes
  // it 10, and 60 - 10 = 50.
  EXPECT_EQ(c.MinutesAllowed, 50);
  EXPECT_EQ(c.BaudText, "2400");

  // Nothing is written back, and a line of fewer fields ends in the trap.
  const std::string before = fake.disk.Get("/gt/GTUSER.BBS");
  // Must return normally even though there is nothing to write for this format.
  ASSERT_TRUE(WriteBack(3));
  EXPECT_EQ(fake.disk.Get("/gt/GTUSER.BBS"), before);
  // Stops after the graphics field, so the date, both minute counts and the logon time are absent.
  EXPECT_FALSE(ReadFile("/gt/GTUSER.BBS", "a JOHN DOE X 2400 ANSI\n"));
  // Code 62 is "Input Past End" in the trap's table of texts.
  EXPECT_TRUE(Logged(62, 45));
}

}  // namespace
}  // namespace door
