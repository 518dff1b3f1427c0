// drop_files_disk_test.cpp -- drop files in a real BBS folder on the Linux
// disk: names in the BBS's own letter case found from the configured path,
// a line file replaced whole, the PCBoard records written in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drop_fixture.h"
#include "platform/linux_services.h"
#include "test_paths.h"

namespace door {
namespace {

namespace fs = std::filesystem;

// Runs the drop-file helpers of DropTest against a real temporary folder in place of the fake
// disk. Each test gets a folder of its own, removed with all it holds in TearDown.
class DropFilesDiskTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/spf_drop_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    // Done after the base SetUp, which works with the fake disk. The services and the fixture's
    // own pointer must name the same disk, or a file written through one would not be found
    // through the other.
    fake.services.disk = &disk_;  // the session's disk: the real one
    disk = &disk_;
    // A value left in the environment of whoever runs the tests must not reach the PCBoard case.
    unsetenv("PCBDAT");
  }
  void TearDown() override {
    fs::remove_all(dir_);
  }
  // Takes a name relative to the test's folder and creates its parents. Binary, so the line ends
  // and records land byte for byte.
  void Make(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // Takes a full path, unlike Make and Entries. A file that cannot be opened gives an empty
  // string.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Entries(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ + "/" + sub))
      names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so sorting makes the comparison steady.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  platform::LinuxDisk disk_;
};

TEST_F(DropFilesDiskTest, DoorSysInTheBbsOwnCaseIsReadAndReplaced) {
  Make("Node1/door.sys", "COM1:\n38400\n8\n1\n38400\nY\nN\nN\nN\nJohn Doe\nSpringfield\n");
  // Both the folder and the file differ in case from what Make created, and Linux tells them
  // apart, so opening the path as written would fail.
  s.door.DropFilePath = dir_ + "/NODE1/DOOR.SYS";  // as the configuration has it
  ASSERT_TRUE(ReadPath(s.door.DropFilePath));
  EXPECT_EQ(s.caller.CallerName, "John Doe");
  ASSERT_TRUE(WriteBack(25));
  const std::string back = Contents(dir_ + "/Node1/door.sys");
  // The four lines take 7 + 7 + 3 + 3 = 20 bytes with CR LF, though the file was made with LF
  // alone.
  EXPECT_EQ(back.substr(0, 20), "COM1:\r\n38400\r\n8\r\n1\r\n");
  EXPECT_NE(back.find("\r\n25\r\n"), std::string::npos);  // line 19
  // A write to the configured spelling would leave a DOOR.SYS beside door.sys, and a leftover
  // temporary file would show here too.
  EXPECT_EQ(Entries("Node1"), std::vector<std::string>{"door.sys"});  // no second file
}

TEST_F(DropFilesDiskTest, PcboardRecordsAreWrittenInPlace) {
  auto fixture = [](const std::string& name) {
    return Contents(test_paths::TestDataDir() + "/door/pcboard/" + name);
  };
  std::string dat = fixture("PCBOARD.DAT");
  // The 15 is the length of "/PCB/MAIN/USERS". The new path leads into the test's folder but keeps
  // MAIN/USERS in capitals, so the users file made below as main/users is found only without
  // regard to case.
  dat.replace(dat.find("/PCB/MAIN/USERS"), 15, dir_ + "/MAIN/USERS");
  Make("pcb/Pcboard.Sys", fixture("PCBOARD.SYS"));
  Make("pcb/pcboard.dat", dat);
  Make("main/users", fixture("USERS"));
  ASSERT_TRUE(ReadPath(dir_ + "/PCB/PCBOARD.SYS"));
  EXPECT_EQ(s.caller.CallerName, "JOHN DOE");
  s.caller.SecurityLevel = 300;
  s.caller.PageBell = 0;
  s.caller.MinutesUsed = 27;
  ASSERT_TRUE(WriteBack(33));
  // Compared as whole files, so a byte changed outside the intended fields fails as well.
  EXPECT_EQ(Contents(dir_ + "/pcb/Pcboard.Sys"), fixture("pcboard_sys.golden"));
  EXPECT_EQ(Contents(dir_ + "/main/users"), fixture("users_type1.golden"));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Entries("pcb"), (std::vector<std::string>{"Pcboard.Sys", "pcboard.dat"}));
}

}  // namespace
}  // namespace door
