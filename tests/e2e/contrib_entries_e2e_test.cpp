// contrib_entries_e2e_test.cpp -- each BBS's install file of contrib/, its
// paths filled in as scripts/install.sh fills them, started the way its
// BBS starts the door it names: Synchronet's install-xtrn.ini command split
// into words in its start-up directory, the Mystic and WWIV command lines
// through their shells, the ENiGMA½ cmd, cwd and args, the Talisman and
// Magicka scripts with the arguments their BBSes give. A spin is played,
// the line hung up, and the drop file is written back.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/drop_files.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;

std::string Contrib(const std::string& name) {
  std::ifstream in(test_paths::TestDataDir() + "/../contrib/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value after `key` on the file's line that starts with it (blanks
// before the key allowed), quotes taken off.
std::string Value(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string v = line.substr(at + key.size());
    v = v.substr(v.find_first_not_of(" :=") == std::string::npos ? v.size()
                                                                 : v.find_first_not_of(" :="));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return "";
}

void Replace(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text->find(from)) != std::string::npos;) text->replace(at, from.size(), to);
}

std::vector<std::string> SplitWords(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

using e2e::Door32Sys;
using e2e::DoorSys;

class ContribEntriesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    game.CopyFrom(test_paths::DataDir());
    std::filesystem::create_directories(bbs.Path("node1"));
    std::filesystem::create_directories(bbs.Path("temp/2"));
  }
  // The paths of this installation in place of the usual ones.
  std::string Filled(std::string text) const {
    Replace(&text, "/opt/spfort/bin/spfort", test_paths::SpfortBin());
    Replace(&text, "/opt/doors/spfort", game.path());
    Replace(&text, "/bbs/temp", bbs.Path("temp"));
    Replace(&text, "/opt/magicka", bbs.path());
    return text;
  }
  // A script of contrib/ made in the game directory, as install.sh does.
  void MakeScript(const std::string& from, const std::string& name) const {
    game.Write(name, Filled(Contrib(from)));
    chmod(game.Path(name).c_str(), 0755);
  }
  template <typename Line>
  static void PlayASpin(Line& caller) {
    ASSERT_TRUE(caller.WaitForText("more time(s) today!", kWait)) << caller.ScreenText();
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForText("$500", kWait)) << caller.ScreenText();
    caller.Send("1");
    ASSERT_TRUE(caller.WaitForText("Plays: 74", kWait)) << caller.ScreenText();
  }
  // The caller on the BBS's pseudo-terminal; the hang-up as the BBS makes it.
  void PlayOnTheTerminal(const std::vector<std::string>& argv, const std::string& cwd,
                         bool sighup) {
    ASSERT_FALSE(argv.empty());
    e2e::PtySession caller(argv[0], {argv.begin() + 1, argv.end()}, cwd, env_);
    PlayASpin(caller);
    EXPECT_EQ(caller.ScreenText().find("HOME=Help"), std::string::npos);
    if (sighup) {
      caller.Signal(SIGHUP);
    } else {
      caller.CloseTerminal();
    }
    EXPECT_EQ(caller.WaitForExit(kWait), 0);
  }
  // Line 9 (the minutes left) of a DOOR32.SYS the door wrote back (with
  // CR LF where the BBS wrote LF).
  std::string Line9(const std::string& drop) const {
    EXPECT_NE(bbs.Read(drop).find("\r\n"), std::string::npos) << "not written back";
    std::istringstream in(bbs.Read(drop));
    std::string line;
    for (int i = 0; i < 9 && std::getline(in, line);) ++i;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  const std::vector<std::string> env_ = {"SPFORT_CLOCK=01-08-2024 10:00:00"};
  e2e::TempDir game, bbs;
};

TEST_F(ContribEntriesE2E, SynchronetInstallXtrnIni) {
  const std::string ini = Filled(Contrib("synchronet/install-xtrn.ini"));
  EXPECT_EQ(Value(ini, "settings"), "0x4005");
  EXPECT_EQ(Value(ini, "type"), "12");
  std::string cmd = Value(ini, "cmd");
  Replace(&cmd, "%f", bbs.Path("node1/DOOR32.SYS"));
  bbs.Write("node1/DOOR32.SYS", Door32Sys(0, -1));
  PlayOnTheTerminal(SplitWords(cmd), Value(ini, "startup_dir"), true);
  EXPECT_EQ(Line9("node1/DOOR32.SYS"), "60");
}

TEST_F(ContribEntriesE2E, MysticMenuCommand) {
  std::string data = Filled(Value(Contrib("mystic/menu-command.txt"), "Data"));
  Replace(&data, "%P", bbs.Path("node1") + "/");
  bbs.Write("node1/door32.sys", Door32Sys(2, 0));
  PlayOnTheTerminal({"/bin/sh", "-c", data}, "", false);
  EXPECT_EQ(Line9("node1/door32.sys"), "60");
}

TEST_F(ContribEntriesE2E, EnigmaMenuEntry) {
  const std::string entry = Filled(Contrib("enigma/menu-entry.hjson"));
  EXPECT_EQ(Value(entry, "dropFileType"), "DOOR");
  EXPECT_EQ(Value(entry, "io"), "stdio");
  std::string args = Value(entry, "args");
  EXPECT_EQ(args, "[ \"{dropFilePath}\", \"/FD\" ]");
  bbs.Write("node1/DOOR.SYS", DoorSys());
  PlayOnTheTerminal({Value(entry, "cmd"), bbs.Path("node1/DOOR.SYS"), "/FD"},
                    Value(entry, "cwd"), true);
  EXPECT_EQ(bbs.Read("node1/DOOR.SYS").substr(0, 7), "COM1:\r\n");
}

TEST_F(ContribEntriesE2E, WwivChain) {
  std::string filename = Filled(Value(Contrib("wwiv/chainedit.txt"), "B) Filename"));
  Replace(&filename, "%E", bbs.Path("node1/door32.sys"));
  bbs.Write("node1/door32.sys", Door32Sys(0, 0));
  PlayOnTheTerminal({"/bin/bash", "-c", filename}, "", false);
  EXPECT_EQ(Line9("node1/door32.sys"), "60");
}

TEST_F(ContribEntriesE2E, TalismanMenuItemAndScript) {
  const std::string item = Filled(Contrib("talisman/menu-item.toml"));
  EXPECT_EQ(Value(item, "command"), "RUNDOOR");
  MakeScript("talisman/spfort.sh", "spfort.sh");
  EXPECT_EQ(Value(item, "data"), game.Path("spfort.sh"));
  bbs.Write("temp/2/door.sys", DoorSys());
  PlayOnTheTerminal({Value(item, "data"), "2"}, bbs.path(), false);
  EXPECT_EQ(bbs.Read("temp/2/door.sys").substr(0, 7), "COM1:\r\n");
}

TEST_F(ContribEntriesE2E, MagickaDoorsIniAndScript) {
  const std::string ini = Filled(Contrib("magicka/doors.ini"));
  EXPECT_EQ(Value(ini, "stdio"), "false");
  MakeScript("magicka/spfort-magicka.sh", "spfort-magicka.sh");
  EXPECT_EQ(Value(ini, "command"), game.Path("spfort-magicka.sh"));
  // Magicka runs the command with the node and the caller's socket, which
  // the door inherits; its door32.sys names the socket.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const int handed = dup(sv[0]);
  close(sv[0]);
  bbs.Write("node1/door32.sys", Door32Sys(2, 3));
  e2e::PtySession bbsSide(Value(ini, "command"), {"1", "3"}, bbs.path(), env_, {{handed, 3}});
  close(handed);
  e2e::CallerLine caller(sv[1]);
  PlayASpin(caller);
  caller.HangUp();
  EXPECT_EQ(bbsSide.WaitForExit(kWait), 0);
  EXPECT_EQ(Line9("node1/door32.sys"), "60");
}

}  // namespace
