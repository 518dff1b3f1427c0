// drop_files_test.cpp -- what every drop-file format shares: the choice by
// the path's ending, the line ends of today's BBSes, the missing file, bad
// input that must never crash, and a write-back that fails.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "door/dropfiles/dropfiles.h"
#include "door/inspection.h"
#include "door/session.h"
#include "drop_fixture.h"

namespace door {
namespace {

const char* const kLineFormats[] = {"/bbs/DOOR.SYS",     "/bbs/DOOR32.SYS",
                                    "/bbs/DORINFO1.DEF", "/bbs/CALLINFO.BBS",
                                    "/bbs/SFDOORS.DAT",  "/bbs/USERINFO.DAT",
                                    "/bbs/TRIBBS.SYS",   "/bbs/GTUSER.BBS"};

class DropFilesTest : public DropTest {
 protected:
  // Writing calls made on the fake disk so far.
  int WritesSoFar() const {
    int n = 0;
    for (const std::string& entry : fake.disk.log)
      for (const char* op : {"replace ", "append ", "writeat ", "remove "})
        n += entry.rfind(op, 0) == 0;
    return n;
  }
};

TEST(DropFileTypeOf, ChosenByTheEndingWithoutCase) {
  using enum DropFormat;
  struct Case { const char* path; DropFormat type; };
  const Case cases[] = {
      {"/sbbs/node1/DOOR32.SYS", kDoor32Sys}, {"/mystic/temp1/door32.sys", kDoor32Sys},
      {"C:\\PCB\\PCBOARD.SYS", kPcboardSys}, {"C:\\PCB\\USERS.SYS", kUsersSys},
      {"/bbs/node2/s.door.Sys", kDoorSys},       {"/bbs/CALLINFO.BBS", kCallinfoBbs},
      {"/bbs/DORINFO1.DEF", kDorinfoDef},      {"/bbs/dorinfo.def", kDorinfoDef},
      {"C:\\WC\\DORINFO3.DEF", kDorinfoDef},  {"/bbs/SFDOORS.DAT", kSfdoorsDat},
      {"/bbs/userinfo.dat", kUserinfoDat},     {"/bbs/GTUSER.BBS", kGtuserBbs},
      {"/bbs/TRIBBS.SYS", kTribbsSys},         {"/bbs/CHAIN.TXT", kNone},
      {"", kNone},                             {"DOOR32.SYS.bak", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(DropFileTypeOf(c.path), c.type) << c.path;
}

// Each format's file name, in either case and with a node digit for the
// "x", names that format and no other.
TEST(DropFileTypeOf, EveryNameOfTheTableIsItsOwnFormat) {
  for (const DropFileFormat& f : DropFileFormats()) {
    std::string name = f.name;
    if (name.find('x') != std::string::npos) name[name.find('x')] = '2';
    EXPECT_EQ(DropFileTypeOf("/bbs/node2/" + name), f.type) << name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(DropFileTypeOf(name), f.type) << name;
    EXPECT_EQ(FormatOf(f.type), &f);
  }
  EXPECT_EQ(FormatOf(DropFormat::kNone), nullptr);
}

// The configuration names a file of no known format: the sysop's screen
// and standard error name the formats, in these words exactly.
TEST_F(DropFilesTest, AnUnknownDropFileNamesTheFormats) {
  for (bool present : {true, false}) {
    fake.console.present = present;
    fake.console.written.clear();
    fake.console.saidOnExit.clear();
    fake.disk.Put("spfort.cfg", "/bbs/CHAIN.TXT\r\nB\r\nS\r\nO\r\n");
    s.door.CommandTail = s.door.CommandLine = "spfort.cfg";
    EXPECT_EQ(ExitCodeOf([&] { ReadStartFiles(s); }), 0);
    EXPECT_NE(fake.console.written.find(
                  "\r\nConfiguration error!  You must specify the path to one of the "
                  "following:\r\nUSERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, "
                  "USERINFO.DAT,\r\nDORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS.\r\n"),
              std::string::npos);
    const std::vector<std::string> said = {
        "spfort: Configuration error!  You must specify the path to one of the following: "
        "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, "
        "SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS."};
    EXPECT_EQ(fake.console.saidOnExit, present ? std::vector<std::string>{} : said);
  }
}

// The comparison the format tests make: each field that differs named
// with both values, the kept values left out.
TEST(SameCaller, NamesEachFieldThatDiffers) {
  CallerInfoRecord got, want;
  EXPECT_TRUE(SameCaller(got, want));
  got.Kept.lines = {"COM1:"};
  EXPECT_TRUE(SameCaller(got, want));
  got.City = "Springfield";
  got.DropFileType = DropFormat::kDoorSys;
  want.ComPort = 2;
  const testing::AssertionResult result = SameCaller(got, want);
  ASSERT_FALSE(result);
  EXPECT_EQ(std::string(result.message()),
            "the caller's record differs:\n"
            "  DropFileType: DOOR.SYS (3), expected none (0)\n"
            "  City: \"Springfield\", expected \"\"\n"
            "  ComPort: 0, expected 2");
}

// A reader and a writer of the table work on what they are handed and
// nothing else: a disk and a clock of their own, a record and door state
// of their own, the run's session untouched; a missing file is a stop
// handed back, with nothing shown.
TEST(DropFileFormats, ReadersAndWritersWorkOnWhatTheyAreHanded) {
  platform::FakeDisk disk;
  platform::FakeClock clock;
  clock.SetDate(2024, 1, 8);
  clock.SetTime(12, 0, 0);
  for (const char* path : kLineFormats) {
    const DropFileFormat& f = *FormatOf(DropFileTypeOf(path));
    disk.files.clear();
    const std::string bytes = f.type == DropFormat::kGtuserBbs
                                  ? "a JOHN DOE X 2400 ANSI 03-14-26 60 60 11:55\r\n"
                                  : "COM1:\r\n38400\r\n8\r\n1\r\n";
    disk.Put(path, bytes);
    disk.Put("/bbs/DOOR.SYS", bytes);  // beside USERINFO.DAT
    CallerInfoRecord mine;
    DoorState door;
    door.DropFilePath = path;
    f.read(path, {mine, door, disk, clock});
    EXPECT_EQ(mine.DropFileType, f.type) << path;
    if (f.write != nullptr) {
      disk.log.clear();
      f.write({mine, door, disk, clock});
      EXPECT_EQ(disk.log, std::vector<std::string>{"replace " + std::string(path)}) << path;
    }
    disk.files.clear();
    try {
      f.read(path, {mine, door, disk, clock});
      ADD_FAILURE() << path << " read without a file";
    } catch (const DropFileStop& stop) {
      EXPECT_EQ(stop.why, DropFileStop::Why::kMissing) << path;
      EXPECT_EQ(stop.code, 53) << path;
    }
  }
}

TEST_F(DropFilesTest, EveryLineEndOfTodaysBbses) {
  // LF (Synchronet and Mystic natives), CR LF, a lone CR, and a last line
  // without its end: line 4 is the node in each, and the record is the
  // same whatever the ends.
  std::optional<CallerInfoRecord> first;
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    std::string file = "COM1:" + end + "38400" + end + "8" + end + "3" + end + "38400";
    ASSERT_TRUE(ReadFile("/bbs/DOOR.SYS", file)) << end.size();
    EXPECT_EQ(s.caller.NodeNumber, 3);
    EXPECT_EQ(s.caller.PortSpeedText, "38400");
    EXPECT_EQ(s.caller.ComPort, 1);
    if (!first) first = s.caller;
    EXPECT_TRUE(SameCaller(s.caller, *first)) << end.size();
  }
  // An empty line between stays a line.
  ASSERT_TRUE(ReadFile("/bbs/DOOR.SYS", "COM1:\n\r\n\n4\n"));
  EXPECT_EQ(s.caller.BaudText, "");
  EXPECT_EQ(s.caller.NodeNumber, 4);
}

TEST_F(DropFilesTest, MissingFileShowsTheMessageWaitsAndTraps) {
  struct Case { const char* path; int tag; };
  for (const Case& c : {Case{"/bbs/DOOR.SYS", 30}, Case{"/bbs/DORINFO1.DEF", 40},
                        Case{"/bbs/DOOR32.SYS", 32}, Case{"/bbs/CALLINFO.BBS", 20},
                        Case{"/bbs/SFDOORS.DAT", 120}, Case{"/bbs/TRIBBS.SYS", 73},
                        Case{"/bbs/GTUSER.BBS", 45}, Case{"/bbs/USERINFO.DAT", 75}}) {
    s.door.InErrorTrap = false;
    fake.disk.files.clear();
    fake.disk.Put("/bbs/door.sys", "COM1:\r\n");  // beside USERINFO.DAT
    if (c.tag == 30) fake.disk.files.clear();
    fake.clock.pausedMs = 0;
    fake.console.Type("x");  // a key ends the wait early
    EXPECT_FALSE(ReadPath(c.path));
    EXPECT_TRUE(Logged(53, c.tag)) << c.path << fake.disk.Get("PORCHW.ERR");
    EXPECT_NE(fake.console.written.find("\x1b[19;20H"), std::string::npos);
    EXPECT_NE(fake.console.written.find("Error reading System File!!"), std::string::npos);
    EXPECT_FALSE(fake.disk.Has(c.path));
  }
  // Without a key the wait is the whole 3 seconds (54 ticks) before the trap.
  while (fake.console.ReadKey()) {
  }
  s.door.InErrorTrap = false;
  fake.disk.files.clear();
  fake.clock.pausedMs = 0;
  EXPECT_FALSE(ReadPath("/bbs/DOOR.SYS"));
  EXPECT_GE(fake.clock.pausedMs, 4900);  // and the trap's own 2 seconds
  EXPECT_EQ(fake.port.sent, "");
}

TEST_F(DropFilesTest, BadInputNeverCrashes) {
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  const std::string longLine(100000, '9');
  const std::string nuls("COM1:\0\n38400\0\0\n\0\0\0\n", 17);
  const std::vector<std::string> inputs = {garbage, longLine, "COM1:\n" + longLine + "\n",
                                           nuls, "", "\r", "\n\n\n", "COM2:\n38"};
  for (const char* path : kLineFormats) {
    for (const std::string& bytes : inputs) {
      fake.disk.Put("/bbs/DOOR.SYS", bytes);  // beside USERINFO.DAT
      s.door.InErrorTrap = false;
      s.caller = CallerInfoRecord{};
      const bool read = ReadFile(path, bytes);
      if (!read) {
        EXPECT_NE(fake.disk.Get("PORCHW.ERR"), "") << path;
        continue;
      }
      // Whatever was read comes back without a crash, and no control byte
      // reached a field shown to the sysop.
      for (char c : s.caller.CallerName + s.caller.City + s.caller.BaudText)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 32) << path;
      EXPECT_TRUE(WriteBack(10)) << path;
    }
  }
}

TEST_F(DropFilesTest, NumbersTooLargeForTheirFieldReachTheTrap) {
  // Line 16 (times on) is 16-bit; line 15 (level) 32-bit.
  std::vector<std::string> lines(22, "");
  lines[0] = "COM1:";
  lines[15] = "32768";
  EXPECT_FALSE(ReadFile("/bbs/DOOR.SYS", Join(lines)));
  EXPECT_TRUE(Logged(6, 30));
  s.door.InErrorTrap = false;
  fake.disk.Remove("PORCHW.ERR");
  for (const char* huge : {"99999999999999999999999", "1e999", "32767.5"}) {
    s.door.InErrorTrap = false;
    fake.disk.Remove("PORCHW.ERR");
    lines[15] = huge;
    EXPECT_FALSE(ReadFile("/bbs/DOOR.SYS", Join(lines))) << huge;
    EXPECT_TRUE(Logged(6, 30)) << huge;
  }
  s.door.InErrorTrap = false;
  fake.disk.Remove("PORCHW.ERR");
  lines[15] = "32767";
  lines[14] = "2147483648";
  EXPECT_FALSE(ReadFile("/bbs/DOOR.SYS", Join(lines)));
  EXPECT_TRUE(Logged(6, 30));
  s.door.InErrorTrap = false;
  lines[14] = "-2147483648";
  lines[18] = "44.5";  // minutes: rounded half to even
  lines[20] = "23.5";  // page length
  EXPECT_TRUE(ReadFile("/bbs/DOOR.SYS", Join(lines)));
  EXPECT_EQ(s.caller.SecurityLevel, INT32_MIN);
  EXPECT_EQ(s.caller.TimesOn, 32767);
  EXPECT_EQ(s.caller.MinutesAllowed, 44);
  EXPECT_EQ(s.caller.PageLength, 24);
}

TEST_F(DropFilesTest, FailedWriteBackKeepsTheOldFileAndTraps) {
  const std::string old = Join({"COM1:", "38400", "8", "1"});
  for (const char* path : kLineFormats) {
    if (DropFileTypeOf(path) == DropFormat::kGtuserBbs) continue;  // never written
    s.door.InErrorTrap = false;
    fake.disk.Remove("PORCHW.ERR");
    fake.disk.Put("/bbs/DOOR.SYS", old);
    ASSERT_TRUE(ReadFile(path, old));
    // The next writing call fails with a full disk.
    platform::FakeDisk& d = fake.disk;
    d.failWrite = WritesSoFar() + 1;
    EXPECT_FALSE(WriteBack(5)) << path;
    EXPECT_EQ(d.Get(path), old) << path;
    EXPECT_NE(fake.console.written.find("Disk Full"), std::string::npos);
    d.failWrite = 0;
  }
}

TEST_F(DropFilesTest, LeaveDoorWritesTheDropFileBackOnce) {
  ASSERT_TRUE(ReadFile("/bbs/door32.sys", Join({"2", "5", "115200", "Synchronet 3.20",
                                                 "7", "John Doe", "Johnny", "50", "60",
                                                 "1", "2"}, "\n")));
  s.door.MinutesLeft = 42;
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "N"); }), 0);
  EXPECT_EQ(fake.disk.Get("/bbs/door32.sys"),
            Join({"2", "5", "115200", "Synchronet 3.20", "7", "John Doe", "Johnny", "50",
                  "42", "1", "2"}));
  int replaces = 0;
  for (const std::string& entry : fake.disk.log) replaces += entry.rfind("replace", 0) == 0;
  EXPECT_EQ(replaces, 1);
  EXPECT_EQ(fake.port.closes, 1);
}

TEST_F(DropFilesTest, LocalCommandLineLeavesTheDropFileAlone) {
  ASSERT_TRUE(ReadFile("/bbs/DOOR.SYS", Join({"COM1:", "38400"})));
  s.door.CommandLine = "LOCAL";
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "Y"); }), 0);
  EXPECT_EQ(fake.disk.Get("/bbs/DOOR.SYS"), Join({"COM1:", "38400"}));
}

}  // namespace
}  // namespace door
