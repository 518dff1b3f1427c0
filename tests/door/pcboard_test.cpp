// pcboard_test.cpp -- PCBOARD.SYS and USERS.SYS with PCBOARD.DAT and the BBS
// user file: the fields read, the records written back in place against
// golden files (made by pcboard/make_fixtures.py), and every failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "door/dropfiles/dropfiles_internal.h"
#include "drop_fixture.h"
#include "test_paths.h"

namespace door {
namespace {

// Reads in binary so that CR LF pairs and NUL bytes reach the comparison unchanged. A file that
// cannot be opened only records a failure; the test goes on with an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(test_paths::TestDataDir() + "/door/pcboard/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test starts with a node directory holding both PCBOARD files and, apart from it, the user
// file. Tests that loop over cases call SetUp again, so a write-back in one case does not feed the
// next.
class PcboardTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    // An inherited PCBDAT would send the door to some other PCBOARD.DAT than the one put beside
    // the drop file here.
    unsetenv("PCBDAT");
    fake.disk.Put("/pcb/node1/PCBOARD.SYS", Fixture("PCBOARD.SYS"));
    fake.disk.Put("/pcb/node1/PCBOARD.DAT", Fixture("PCBOARD.DAT"));
    // The name on disk is lower case while PCBOARD.DAT spells it in capitals, so a read that
    // succeeds also shows that the lookup ignores case.
    fake.disk.Put("/pcb/main/users", Fixture("USERS"));  // PCBOARD.DAT says /PCB/MAIN/USERS
  }
  // The variable belongs to the whole process, so it is dropped here even when a test that set it
  // stops early at an ASSERT.
  void TearDown() override { unsetenv("PCBDAT"); }

  // The session of the golden files: the sysop raised the level to 300 and
  // switched the page bell off, 27 minutes used, 33 left, 5 taken.
  bool EndTheSession() {
    s.caller.SecurityLevel = 300;
    s.caller.PageBell = 0;
    s.caller.MinutesUsed = 27;
    s.door.TimeAdjust = -5;
    // The 33 minutes fit the fixture's limit: 60 allowed less 27 used.
    return WriteBack(33);
  }
  // Goes by the disk's log, where an entry beginning with "writeat" or "replace" counts as a
  // write. Clear the log first if earlier steps may have left such entries.
  bool NothingWritten() const {
    for (const std::string& entry : fake.disk.log)
      if (entry.rfind("writeat", 0) == 0 || entry.rfind("replace", 0) == 0) return false;
    return true;
  }
};

TEST_F(PcboardTest, PcboardSysFieldsAndWriteBack) {
  ASSERT_TRUE(ReadPath("/pcb/node1/PCBOARD.SYS"));
  // Starts from a default record, so a field not set below must still hold its default after the
  // read.
  CallerInfoRecord expected;
  expected.DropFileType = DropFormat::kPcboardSys;
  expected.PrinterOn = 0;
  expected.PageBell = -1;
  expected.CallerAlarm = 0;
  expected.SysopFlag = "X";  // blank, and PCBOARD.DAT line 78 is -1
  expected.ErrorCorrected = 1;
  expected.GraphicsText = "Y";
  expected.PortSpeedText = "38400";
  expected.BaudText = "28800";
  expected.UserRecord = 2;
  expected.FirstName = "JOHN";
  expected.Password = "SECRET";
  // Minutes since midnight: 11:50 is 11 * 60 + 50 = 710.
  expected.LogonMinute = 710;
  expected.MinutesUsed = 5;
  expected.LogonTime = "11:50";
  expected.CallerName = "JOHN DOE";
  expected.MinutesAllowed = 60;
  expected.NodeNumber = 2;
  expected.ComPort = 1;
  // From the user record.
  expected.City = "SPRINGFIELD, IL";
  expected.DataPhone = "217-555-0199";
  expected.HomePhone = "217-555-0100";
  expected.LastCallDate = "03-14-26";
  expected.ExpertMode = "N";
  expected.Protocol = "Z";
  expected.ScanDate = "260313";
  expected.SecurityLevel = 100;
  expected.TimesOn = 42;
  expected.PageLength = 24;
  expected.Uploads = 5;
  expected.Downloads = 12;
  // The user record's comment field is 30 bytes wide and its padding is kept: 11 characters and 19
  // blanks. Read from USERS.SYS, the same comment comes without them.
  expected.Comment = "Likes slots" + std::string(19, ' ');
  expected.ExpireDate = "991231";
  EXPECT_TRUE(SameCaller(s.caller, expected));
  EXPECT_EQ(s.door.LocalDisplay, -1);
  EXPECT_TRUE(s.door.ColourMode);

  ASSERT_TRUE(EndTheSession());
  EXPECT_EQ(fake.disk.Get("/pcb/node1/PCBOARD.SYS"), Fixture("pcboard_sys.golden"));
  EXPECT_EQ(fake.disk.Get("/pcb/main/users"), Fixture("users_type1.golden"));
}

TEST_F(PcboardTest, UsersSysOfEveryVersion) {
  struct Case { const char* fixture; const char* golden; const char* alias; };
  const Case cases[] = {
      {"USERS258.SYS", "users258.golden", ""},                 // version 1400
      {"USERS285.SYS", "users285.golden", "Johnny"},           // 1500 with the alias
      {"USERS285_NOALIAS.SYS", "users285_noalias.golden", ""},  // alias flag "0"
      {"USERS1500_SHORT.SYS", "users1500_short.golden", ""},   // 1500, short form
  };
  for (const Case& k : cases) {
    SetUp();
    // A leftover value, so that the three cases without an alias prove the reader clears the field
    // and does not just leave it alone.
    s.caller.AliasName = "before";
    ASSERT_TRUE(ReadFile("/pcb/node1/USERS.SYS", Fixture(k.fixture))) << k.fixture;
    CallerInfoRecord expected;
    expected.DropFileType = DropFormat::kUsersSys;
    expected.AliasName = k.alias;
    expected.CallerName = "JOHN DOE";
    expected.City = "SPRINGFIELD, IL";
    expected.Password = "SECRET";
    expected.DataPhone = "217-555-0199";
    expected.HomePhone = "217-555-0100";
    expected.ExpertMode = "Y";
    expected.Protocol = "Z";
    expected.SecurityLevel = 100;
    expected.TimesOn = 42;
    expected.PageLength = 24;
    expected.Uploads = 5;
    expected.Downloads = 12;
    expected.Comment = "Likes slots";
    // From PCBOARD.SYS all but the password, time used and name; from the
    // user record only the dates.
    expected.BaudText = "28800";
    expected.FirstName = "JOHN";
    expected.MinutesUsed = 0;
    expected.PortSpeedText = "38400";
    expected.UserRecord = 2;
    expected.ComPort = 1;
    expected.NodeNumber = 2;
    expected.LogonTime = "11:50";
    expected.LogonMinute = 710;
    expected.MinutesAllowed = 60;
    expected.GraphicsText = "Y";
    expected.ErrorCorrected = 1;
    expected.PageBell = -1;
    expected.SysopFlag = "X";
    expected.LastCallDate = "03-14-26";
    expected.ScanDate = "260313";
    expected.ExpireDate = "991231";
    EXPECT_TRUE(SameCaller(s.caller, expected)) << k.fixture;

    ASSERT_TRUE(EndTheSession());
    EXPECT_EQ(fake.disk.Get("/pcb/node1/USERS.SYS"), Fixture(k.golden)) << k.fixture;
    EXPECT_EQ(fake.disk.Get("/pcb/node1/PCBOARD.SYS"), Fixture("pcboard_sys.golden"));
    // A USERS.SYS session writes three files back. The version changes only the layout of
    // USERS.SYS, so one golden file each serves for the other two in all four cases.
    EXPECT_EQ(fake.disk.Get("/pcb/main/users"), Fixture("users_type2.golden"));
  }
}

TEST_F(PcboardTest, LocalSpeedSysopFlagAndPcbdat) {
  std::string pcb = Fixture("PCBOARD.SYS");
  // The replacement is as long as the field, five bytes, so the fields behind it keep their
  // offsets. The mixed case shows that the door turns the speed into capitals.
  pcb.replace(18, 5, "Local");
  pcb[8] = 'N';
  ASSERT_TRUE(ReadFile("/pcb/node1/PCBOARD.SYS", pcb));
  EXPECT_EQ(s.caller.BaudText, "LOCAL");
  EXPECT_EQ(s.caller.SysopFlag, "N");  // not blank: line 78 leaves it

  // Line 78 "0" leaves a blank flag blank; PCBDAT names another PCBOARD.DAT.
  std::string dat = Fixture("PCBOARD.DAT");
  // Takes the first line that is exactly -1, so the fixture must have no such line ahead of the
  // one meant. If there were none at all, replace would throw.
  dat.replace(dat.find("\r\n-1\r\n"), 6, "\r\n0\r\n");
  fake.disk.Put("/etc/pcb/pcboard.dat", dat);
  setenv("PCBDAT", "/etc/pcb/pcboard.dat", 1);
  // With the copy beside the drop file gone, the read can succeed only through PCBDAT.
  fake.disk.Remove("/pcb/node1/PCBOARD.DAT");
  ASSERT_TRUE(ReadFile("/pcb/node1/PCBOARD.SYS", Fixture("PCBOARD.SYS")));
  EXPECT_EQ(s.caller.SysopFlag, "");

  // The level byte holds 0 to 255: a level taken below 0 is written as 0.
  s.caller.SecurityLevel = -3;
  ASSERT_TRUE(WriteBack(1));
  // Records are 400 bytes and numbered from 1, so record 2 starts at offset 400; its level is the
  // byte at 107 within it.
  EXPECT_EQ(fake.disk.Get("/pcb/main/users")[400 + 107], '\0');
}

TEST_F(PcboardTest, FieldsNothingChangedKeepTheirBytes) {
  // A user file padded with NULs, not blanks: the city and comment come
  // back as they were, NULs and all; the level byte changes alone.
  std::string users = Fixture("USERS");
  // City and comment keep their widths of 24 (15 + 9) and 30 (11 + 19) bytes, so nothing else in
  // the record moves.
  users.replace(400 + 25, 24, std::string("SPRINGFIELD, IL") + std::string(9, '\0'));
  users.replace(400 + 123, 30, std::string("Likes slots") + std::string(19, '\0'));
  fake.disk.Put("/pcb/main/users", users);
  ASSERT_TRUE(ReadPath("/pcb/node1/PCBOARD.SYS"));
  EXPECT_EQ(s.caller.City, "SPRINGFIELD, IL");
  s.caller.SecurityLevel = 101;
  ASSERT_TRUE(WriteBack(10));
  std::string want = users;
  want[400 + 107] = 101;
  // Comparing the whole file also catches a stray write into the first caller's record.
  EXPECT_EQ(fake.disk.Get("/pcb/main/users"), want);
}

// A blank speed makes the read fail without passing through the error trap, so unlike the failures
// in the next test it leaves no PORCHW.ERR.
TEST_F(PcboardTest, AnEmptySpeedEndsTheRunWithoutAMessage) {
  std::string pcb = Fixture("PCBOARD.SYS");
  pcb.replace(18, 5, "     ");
  EXPECT_FALSE(ReadFile("/pcb/node1/PCBOARD.SYS", pcb));
  EXPECT_FALSE(fake.disk.Has("PORCHW.ERR"));
  EXPECT_TRUE(NothingWritten());
}

TEST_F(PcboardTest, FailuresReachTheTrapAndNothingIsWritten) {
  const std::string dat = Fixture("PCBOARD.DAT");
  std::string shortDat = dat.substr(0, dat.find("PCBoard line 119"));  // 118 lines
  struct Case {
    const char* what;
    std::function<void(platform::FakeDisk&)> change;
    const char* path;
    int code, line;
  };
  // Code 53 stands for a missing file and 62 for one that is too short. The second number tells
  // which step failed: 50 for PCBOARD.SYS, 51 for PCBOARD.DAT, 52 for the user file, and 55 for
  // USERS.SYS or a missing PCBOARD.SYS beside it. The 799 bytes are one short of the end of record
  // 2.
  const Case cases[] = {
      {"no PCBOARD.SYS", [](platform::FakeDisk& d) { d.Remove("/pcb/node1/PCBOARD.SYS"); },
       "/pcb/node1/PCBOARD.SYS", 53, 50},
      {"short PCBOARD.SYS",
       [](platform::FakeDisk& d) { d.Put("/pcb/node1/PCBOARD.SYS", std::string(100, '-')); },
       "/pcb/node1/PCBOARD.SYS", 62, 50},
      {"no PCBOARD.DAT", [](platform::FakeDisk& d) { d.Remove("/pcb/node1/PCBOARD.DAT"); },
       "/pcb/node1/PCBOARD.SYS", 53, 51},
      {"118-line PCBOARD.DAT",
       [&](platform::FakeDisk& d) { d.Put("/pcb/node1/PCBOARD.DAT", shortDat); },
       "/pcb/node1/PCBOARD.SYS", 62, 51},
      {"no user file", [](platform::FakeDisk& d) { d.Remove("/pcb/main/users"); },
       "/pcb/node1/PCBOARD.SYS", 53, 52},
      {"short user record",
       [](platform::FakeDisk& d) { d.Put("/pcb/main/users", std::string(799, 'x')); },
       "/pcb/node1/PCBOARD.SYS", 62, 52},
      {"no PCBOARD.SYS beside USERS.SYS",
       [](platform::FakeDisk& d) { d.Remove("/pcb/node1/PCBOARD.SYS"); },
       "/pcb/node1/USERS.SYS", 53, 55},
      {"short USERS.SYS",
       [](platform::FakeDisk& d) { d.Put("/pcb/node1/USERS.SYS", std::string(257, 'x')); },
       "/pcb/node1/USERS.SYS", 62, 55},
      {"no USERS.SYS", [](platform::FakeDisk& d) { d.Remove("/pcb/node1/USERS.SYS"); },
       "/pcb/node1/USERS.SYS", 53, 55},
  };
  for (const Case& k : cases) {
    SetUp();
    s.door.InErrorTrap = false;
    fake.disk.Remove("PORCHW.ERR");
    // Has to come before the change, since the last two cases shorten or remove this very file.
    fake.disk.Put("/pcb/node1/USERS.SYS", Fixture("USERS285.SYS"));
    k.change(fake.disk);
    // Cleared after the preparation, so that NothingWritten judges the read alone.
    fake.disk.log.clear();
    EXPECT_FALSE(ReadPath(k.path)) << k.what;
    EXPECT_TRUE(Logged(k.code, k.line)) << k.what << ": " << fake.disk.Get("PORCHW.ERR");
    EXPECT_TRUE(NothingWritten()) << k.what;
  }
}

// A short PCBOARD.SYS is trapped as 62 when it is the drop file itself. Beside USERS.SYS it gives
// a beep, a message and a pause of about four seconds instead, and no PORCHW.ERR.
TEST_F(PcboardTest, UsersSysWithAShortPcboardSysBesideIt) {
  fake.disk.Put("/pcb/node1/PCBOARD.SYS", std::string(127, ' '));
  fake.disk.Put("/pcb/node1/USERS.SYS", Fixture("USERS285.SYS"));
  EXPECT_FALSE(ReadPath("/pcb/node1/USERS.SYS"));
  EXPECT_EQ(fake.console.beeps, 1);
  EXPECT_NE(fake.console.written.find("Error reading PCBOARD.SYS"), std::string::npos);
  EXPECT_FALSE(fake.disk.Has("PORCHW.ERR"));
  EXPECT_GE(fake.clock.pausedMs, 3900);
}

TEST_F(PcboardTest, FailedWriteBackTraps) {
  ASSERT_TRUE(ReadPath("/pcb/node1/PCBOARD.SYS"));
  fake.disk.failWrite = 1;
  fake.disk.failCode = platform::fileerr::kDenied;
  EXPECT_FALSE(EndTheSession());
  // Both files are compared, so a write-back that had changed one of them before failing would
  // show.
  EXPECT_EQ(fake.disk.Get("/pcb/main/users"), Fixture("USERS"));
  EXPECT_EQ(fake.disk.Get("/pcb/node1/PCBOARD.SYS"), Fixture("PCBOARD.SYS"));
  EXPECT_TRUE(Logged(70, 57));
}

// The junk is computed from the seed, so a failing seed can be repeated. A read may be refused;
// only one that succeeds must also be able to write back.
TEST_F(PcboardTest, GarbageRecordsNeverCrash) {
  for (int seed = 1; seed <= 40; ++seed) {
    SetUp();
    s.door.InErrorTrap = false;
    std::string junk;
    for (int i = 0; i < 128 + seed * 7; ++i) junk += static_cast<char>((i * seed * 131 + seed) % 256);
    // Bytes 23 and 24 are the record number, low byte first, which gives 0 to 3; seed 5, for
    // example, gives record 1.
    junk[23] = static_cast<char>(seed % 4);  // now and then a usable record number
    junk[24] = 0;
    fake.disk.Put("/pcb/node1/PCBOARD.SYS", junk);
    fake.disk.Put("/pcb/node1/USERS.SYS", junk + junk);
    for (const char* path : {"/pcb/node1/PCBOARD.SYS", "/pcb/node1/USERS.SYS"}) {
      // Needed again for the second path, as a refused first read may have gone through the trap.
      s.door.InErrorTrap = false;
      if (ReadPath(path)) {
        EXPECT_TRUE(WriteBack(1)) << seed;
      }
    }
  }
}

TEST(DayCount1900, Dates) {
  struct Case { const char* date; int days; };
  // Day 1 is 1 January 1900 and the two year digits always mean 19xx: 991231 is 100 * 365 + 24
  // leap days = 36524. Month 13 is not carried into the next year: 261301 gives 26 * 365 + 6 + 1 =
  // 9497, the same as 1 January 1926. An empty date gives 0.
  const Case cases[] = {{"991231", 36524}, {"000101", 1}, {"880314", 32215},
                        {"261301", 9497}, {"", 0}};
  for (const Case& k : cases) EXPECT_EQ(drop::DayCount1900(k.date), k.days) << k.date;
}

TEST_F(PcboardTest, SysopKeysReachPcboardSysAndTheUserRecord) {
  ASSERT_TRUE(ReadPath("/pcb/node1/PCBOARD.SYS"));
  ASSERT_EQ(s.caller.SysopFlag, "X");
  UpdateTime(s);
  s.caller.SecurityLevel = 254;
  namespace scan = platform::scan;
  // Alt-X blanks the X, Alt-N sets N, Alt-X X again and then a blank; the
  // level goes past what the record's byte holds; F8 ends the session.
  for (unsigned char k : {scan::kAltX, scan::kAltN, scan::kAltX, scan::kAltX, scan::kRight,
                          scan::kRight, scan::kRight, scan::kF8})
    fake.console.PushKey(platform::Key{0, k});
  // WriteBack is not called here: F8 ends the session from inside LineInput, and the files checked
  // below were written on that way out.
  EXPECT_EQ(ExitCodeOf([&] { LineInput(s, {.maxLength = 1, .autoEnter = true}); }), 0);
  EXPECT_EQ(s.caller.SecurityLevel, 257);  // not clamped in the door
  EXPECT_EQ(fake.disk.Get("/pcb/node1/PCBOARD.SYS").substr(8, 1), " ");
  const std::string users = fake.disk.Get("/pcb/main/users");
  ASSERT_GE(users.size(), 800u);
  // The level of 257 is capped at 255 only in the file. Without the cast, a signed char would read
  // that byte as -1.
  EXPECT_EQ(static_cast<unsigned char>(users[(s.caller.UserRecord - 1) * 400 + 107]), 255);
}

}  // namespace
}  // namespace door
