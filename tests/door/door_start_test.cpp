// door_start_test.cpp -- the door's start-up: the command line's words,
// the configuration file and its placeholders, a drop file named directly,
// the GTUSER.BBS lines, the error screens, and what start-up asks of the
// platform about the caller's connection.
#include <gtest/gtest.h>

#include <cstdlib>

#include "drop_fixture.h"

namespace door {
namespace {

// A 31-line DOOR.SYS of a caller on COM2 with 45 minutes.
std::string DoorSys() {
  std::string s = "COM2:\r\n19200\r\n8\r\n3\r\n19200\r\nY\r\nN\r\nY\r\nN\r\nAnn Smith\r\n";
  for (const char* l : {"Town", "1", "2", "pw", "50", "3", "01-02-24", "100", "45", "GR",
                        "24", "N", "", "", "", "1", "Z", "0", "0", "0", "0"})
    s += std::string(l) + "\r\n";
  return s;
}

class DoorStartTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    s.door = DoorState{};
    s.door.FileStem = "SPFORT";
    s.caller = CallerInfoRecord{};
  }
  // DoorStart with this command tail; false when it ended the run.
  bool Start(const std::string& tail) {
    s.door.CommandTail = tail;
    s.door.CommandLine = terminal::UpperCase(tail);
    try {
      DoorStart(s);
    } catch (const ProgramExit&) {
      return false;
    }
    return true;
  }
};

TEST_F(DoorStartTest, ConfigurationPlaceholdersAndCaseOfThePath) {
  setenv("PCBNODE", "2", 1);
  setenv("PCBDRIVE", "/bbs", 1);
  unsetenv("PCBDIR");
  // The first of each placeholder, without regard to case; the path keeps
  // its case and the lookup finds the file as the BBS wrote it.
  fake.disk.Put("/bbs/Node2/door.sys", DoorSys());
  fake.disk.Put("/etc/Spfort.cfg",
                "  %pcbdrive%/Node%PCBNODE%%PCBDIR%/DOOR.SYS  \r\n My BBS \r\nJane\r\n Roe \r\n");
  ASSERT_TRUE(Start("/etc/Spfort.cfg /FD"));
  EXPECT_EQ(s.door.DropFilePath, "/bbs/Node2/DOOR.SYS");
  EXPECT_EQ(s.door.BbsName, "My BBS");
  EXPECT_EQ(s.door.SysopName, "Jane Roe");
  EXPECT_EQ(s.door.UseFossil, 1);
  EXPECT_EQ(s.caller.CallerName, "Ann Smith");
  EXPECT_EQ(s.caller.ComPort, 2);
  EXPECT_EQ(s.door.LocalMode, 0);
  EXPECT_EQ(fake.port.opens, 1);
  unsetenv("PCBNODE");
  unsetenv("PCBDRIVE");
}

TEST_F(DoorStartTest, WordsCountOnlyOnTheirOwnAfterThePath) {
  struct Case {
    const char* tail;
    bool local;
    int fossil;
    int irq;
  };
  fake.disk.Put("/usr/local/bbs/spfort.cfg", "/usr/local/bbs/DOOR.SYS\r\nB\r\nS\r\nO\r\n");
  fake.disk.Put("/usr/local/bbs/DOOR.SYS", DoorSys());
  const Case cases[] = {
      {"/usr/local/bbs/spfort.cfg /FD", false, 1, 0},  // "local" inside the path
      {"/usr/local/bbs/spfort.cfg", false, 0, 0},
      {"/usr/local/bbs/spfort.cfg /5", false, 0, 5},
      {"/usr/local/bbs/spfort.cfg *", false, 0, 0},
      {"SPFORT.CFG LOCAL", true, 0, 0},
      {"local", true, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    fake.port.opens = 0;
    ASSERT_TRUE(Start(c.tail)) << c.tail;
    EXPECT_EQ(s.door.LocalMode, c.local) << c.tail;
    EXPECT_EQ(s.door.UseFossil, c.fossil) << c.tail;
    EXPECT_EQ(s.door.PortIrq, c.irq) << c.tail;
    if (c.local) {
      EXPECT_EQ(s.caller.CallerName, "SysOp") << c.tail;
      EXPECT_EQ(s.caller.DropFileType, DropFormat::kNone) << c.tail;
    } else {
      EXPECT_EQ(s.caller.DropFileType, DropFormat::kDoorSys) << c.tail;
    }
  }
  setenv("IRQ", "7", 1);
  SetUp();
  ASSERT_TRUE(Start("/usr/local/bbs/spfort.cfg / %IRQ%"));
  EXPECT_EQ(s.door.PortIrq, 7);
  unsetenv("IRQ");
}

TEST_F(DoorStartTest, ADropFileNamedFirstIsReadDirectly) {
  fake.disk.Put("/bbs/temp/1/DOOR32.SYS",
                "2\n-1\n38400\nBBS\n7\nBob Jones\nBob\n100\n30\n1\n1\n");
  ASSERT_TRUE(Start("/bbs/temp/1/DOOR32.SYS 1"));  // as ENiGMA passes it
  EXPECT_EQ(s.caller.DropFileType, DropFormat::kDoor32Sys);
  // No SPFORT.CFG in the game directory: the BBS's name from the drop file.
  EXPECT_EQ(s.door.BbsName, "BBS");
  EXPECT_EQ(s.door.SysopName, "");
  // With one, its names (its first line is not used).
  SetUp();
  fake.disk.Put("SPFORT.CFG", "C:\\PCB\\PCBOARD.SYS\r\nThe BBS\r\nSy\r\nSop\r\n");
  ASSERT_TRUE(Start("/bbs/temp/1/door32.sys"));
  EXPECT_EQ(s.door.DropFilePath, "/bbs/temp/1/door32.sys");
  EXPECT_EQ(s.door.BbsName, "The BBS");
  EXPECT_EQ(s.door.SysopName, "Sy Sop");
}

// The farewell names the BBS the drop file names when the configuration
// names none, or keeps the placeholder a new game directory comes with.
TEST_F(DoorStartTest, TheBbsNameOfTheDropFileWhereTheConfigurationHasNone) {
  struct Case { const char* cfgName; const char* file; const char* name; };
  const char* door32 = "0\n-1\n38400\nSynchronet 3.22a\n7\nBob Jones\nBob\n100\n30\n1\n1\n";
  const Case cases[] = {
      {"Your BBS", door32, "Synchronet 3.22a"},
      {"", door32, "Synchronet 3.22a"},
      {"The Pit", door32, "The Pit"},
      {"Your BBS", "", "Your BBS"},  // DOOR.SYS names no BBS
  };
  for (const Case& c : cases) {
    SetUp();
    const bool door32sys = *c.file != '\0';
    const std::string path = door32sys ? "/sbbs/node1/DOOR32.SYS" : "/bbs/DOOR.SYS";
    fake.disk.Put(path, door32sys ? std::string(c.file) : DoorSys());
    fake.disk.Put("spfort.cfg", path + "\r\n" + c.cfgName + "\r\nThe\r\nSysop\r\n");
    ASSERT_TRUE(Start("spfort.cfg /FD")) << c.cfgName;
    EXPECT_EQ(s.door.BbsName, c.name) << c.cfgName;
    TakeSent();
    EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "Y"); }), 0);
    const std::string sent = TakeSent();
    const size_t wait = sent.find("Please wait while ");
    ASSERT_NE(wait, std::string::npos) << c.cfgName;
    EXPECT_NE(sent.find(c.name, wait), std::string::npos) << sent;
  }
}

TEST_F(DoorStartTest, GtuserPortAndNodeFromTheConfiguration) {
  struct Case {
    const char* extra;
    int port, node;
  };
  const Case cases[] = {{"", 1, 1}, {"3\r\n", 3, 1}, {"2\r\n4\r\n", 2, 4}, {"0\r\n-2\r\n", 1, 1}};
  for (const Case& c : cases) {
    SetUp();
    fake.disk.Put("GTUSER.BBS", "");
    fake.disk.Put("spfort.cfg", std::string("GTUSER.BBS\r\nB\r\nS\r\nO\r\n") + c.extra);
    try {
      s.door.CommandTail = "spfort.cfg";
      s.door.CommandLine = "SPFORT.CFG";
      DoorStart(s);
    } catch (const ProgramExit&) {
      // The empty drop file itself may end the run; the lines were read.
    }
    EXPECT_EQ(s.caller.ComPort, c.port) << c.extra;
    EXPECT_EQ(s.caller.NodeNumber, c.node) << c.extra;
  }
}

TEST_F(DoorStartTest, ErrorScreensEndTheRunTouchingNothing) {
  // No path at all.
  EXPECT_FALSE(Start(""));
  EXPECT_EQ(fake.console.RowText(20).substr(19), "No Configuration file has been specified!");
  EXPECT_EQ(fake.console.RowText(8).substr(19, 7), "#######");
  // A path of none of the kinds.
  SetUp();
  fake.disk.Put("spfort.cfg", "/bbs/CHAIN.TXT\r\nB\r\nS\r\nO\r\n");
  EXPECT_FALSE(Start("spfort.cfg"));
  EXPECT_NE(fake.console.written.find(
                "Configuration error!  You must specify the path to one of the following:"),
            std::string::npos);
  EXPECT_NE(fake.console.written.find("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, or TRIBBS.SYS."),
            std::string::npos);
  EXPECT_EQ(fake.port.opens, 0);
  EXPECT_FALSE(fake.disk.Has("PORCHW.ERR"));
  // A configuration file that is not there: the error trap.
  SetUp();
  EXPECT_FALSE(Start("missing.cfg /FD"));
  EXPECT_TRUE(Logged(53, 4201));
  EXPECT_EQ(fake.port.sent, "");
}

TEST_F(DoorStartTest, TheDriverMessageWhenTheConnectionIsNotUsable) {
  fake.disk.Put("DOOR.SYS", DoorSys());
  fake.port.openStatus = 0;
  ASSERT_TRUE(Start("DOOR.SYS /FD"));
  EXPECT_EQ(s.door.FossilStatus, 0);
  EXPECT_NE(fake.console.RowText(10).find("Fossil driver not initialized!"), std::string::npos);
}

TEST_F(DoorStartTest, ACarrierLostDuringTheFarewellWritesTheDropFileOnce) {
  fake.disk.Put("DOOR.SYS", DoorSys());
  ASSERT_TRUE(Start("DOOR.SYS /FD"));
  s.door.AnsiMode = true;
  // The farewell goes out in one write, gathered: it is the one that fails.
  FlushOutput(s);
  fake.port.dropCarrierOnSend = static_cast<int>(fake.port.sends.size()) + 1;
  fake.disk.log.clear();
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "Y"); }), 0);
  int writes = 0;
  for (const std::string& entry : fake.disk.log)
    if (entry == "replace DOOR.SYS") ++writes;
  EXPECT_EQ(writes, 1);
  EXPECT_NE(fake.console.RowText(10).find("Carrier lost"), std::string::npos);
}

}  // namespace
}  // namespace door
