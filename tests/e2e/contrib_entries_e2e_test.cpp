// contrib_entries_e2e_test.cpp -- each BBS's door entry exactly as
// scripts/install.sh writes it, started the way its BBS starts the door it
// names. install.sh installs the built program into a temporary prefix and
// makes the game directory, both with blanks and a quote in their paths,
// for a BBS folder with a quote in its path (not a blank: the door takes
// its arguments as one command line, so the drop file's path holds none).
// The entries are what it prints and the files it writes: Synchronet's
// install-xtrn.ini command (split into words, or through a shell when it
// holds a double quote) in its start-up directory, the Mystic and WWIV
// command lines through their shells, the ENiGMA½ cmd, cwd and args, the
// Talisman and Envy scripts run with the node number, Magicka's command
// through a shell with the node and the caller's socket. A spin is played,
// the line hung up, and the drop file is written back.
#include <fcntl.h>
#include <pwd.h>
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
#include "e2e/door_call.h"
#include "e2e/child_process.h"
#include "e2e/drop_files.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Replace(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size()) {
    text->replace(at, from.size(), to);
  }
}

// A value in double quotes (JSON, TOML) as the BBS reads it; any other as
// it is.
std::string Unquoted(const std::string& v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
  std::string out;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

// The value after `key` on the text's line that starts with it (blanks
// before the key allowed), unquoted.
std::string Value(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string v = line.substr(at + key.size());
    const size_t from = v.find_first_not_of(" :=");
    return Unquoted(from == std::string::npos ? "" : v.substr(from));
  }
  return "";
}

std::vector<std::string> SplitWords(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string UserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw != nullptr ? pw->pw_name : "";
}

// Runs `argv` with standard input /dev/null and its output into `outPath`;
// its exit code (128 + the signal that ended it), -1 when it could not start.
int RunTo(const std::vector<std::string>& argv, const std::string& outPath) {
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int code = -1;
  if (in >= 0 && out >= 0) {
    e2e::ChildProcess run(e2e::Launch{argv[0], {argv.begin() + 1, argv.end()}, "", {}, {},
                                      {{in, 0}, {out, 1}, {out, 2}}});
    if (run.Reap(true)) code = run.ExitCode();
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return code;
}

using e2e::Door32Sys;
using e2e::DoorSys;

class ContribEntriesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = base.Path("the prefix");
    game = base.Path("it's the game");
    bbs = base.Path("o'bbs");
    nodes = base.Path("nodes");
    for (const std::string& dir : {bbs + "/node1", bbs + "/temp/2", bbs + "/tmp/2", nodes + "/node1"}) {
      std::filesystem::create_directories(dir);
    }
    const std::string build = std::filesystem::path(test_paths::SpfortBin()).parent_path();
    const std::string script = test_paths::TestDataDir() + "/../scripts/install.sh";
    const std::string outPath = base.Path("install.out");
    ASSERT_EQ(RunTo({"/bin/bash", script, "--prefix", prefix, "--game", game, "--user", UserName(),
                   "--bbs", bbs, "--build", build},
                  outPath),
              0)
        << ReadFile(outPath);
    printed_ = ReadFile(outPath);
  }
  // The entry install.sh printed for `file` of contrib/, its indent taken
  // off (with the files it wrote there, as it shows them).
  std::string Entry(const std::string& file) const {
    std::istringstream in(printed_);
    std::string text;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("== ", 0) == 0) {
        inside = line.find("(" + file + ")") != std::string::npos;
      } else if (inside && line.rfind("    ", 0) == 0) {
        text += line.substr(4) + "\n";
      } else if (inside) {
        break;
      }
    }
    EXPECT_FALSE(text.empty()) << "no entry for " << file << " in\n" << printed_;
    return text;
  }
  std::string InGame(const std::string& name) const { return game + "/" + name; }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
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
                         bool sighup, const std::vector<std::pair<int, int>>& fds = {}) {
    ASSERT_FALSE(argv.empty());
    e2e::PtySession caller(argv[0], {argv.begin() + 1, argv.end()}, cwd, env_, fds);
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
  static std::string Line9(const std::string& drop) {
    const std::string text = ReadFile(drop);
    EXPECT_NE(text.find("\r\n"), std::string::npos) << "not written back";
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < 9 && std::getline(in, line);) ++i;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  const std::vector<std::string> env_ = {"SPFORT_CLOCK=01-08-2024 10:00:00"};
  e2e::TempDir base;
  std::string prefix, game, bbs, nodes;
  std::string printed_;
};

TEST_F(ContribEntriesE2E, SynchronetInstallXtrnIni) {
  // jsexec install-xtrn reads the copy in the game directory.
  const std::string ini = ReadFile(InGame("install-xtrn.ini"));
  EXPECT_EQ(ini.find("/opt/"), std::string::npos) << ini;
  EXPECT_EQ(Value(ini, "settings"), "0x4005");
  EXPECT_EQ(Value(ini, "type"), "12");
  EXPECT_EQ(Value(ini, "startup_dir"), game);
  EXPECT_NE(Entry("synchronet/install-xtrn.ini").find("cmd = " + Value(ini, "cmd")),
            std::string::npos);
  // Synchronet quotes %f when it holds a blank, and runs a command line that
  // holds a double quote through a shell, any other split at blanks.
  std::string cmd = Value(ini, "cmd");
  const std::string drop = nodes + "/node1/DOOR32.SYS";
  Replace(&cmd, "%f", drop.find(' ') != std::string::npos ? "\"" + drop + "\"" : drop);
  const bool shell = cmd.find_first_of("<>|;\"") != std::string::npos;
  Write(drop, Door32Sys(0, -1));
  PlayOnTheTerminal(shell ? std::vector<std::string>{"/bin/sh", "-c", cmd} : SplitWords(cmd),
                    Value(ini, "startup_dir"), true);
  EXPECT_EQ(Line9(drop), "60");
}

TEST_F(ContribEntriesE2E, MysticMenuCommand) {
  std::string data = Value(Entry("mystic/menu-command.txt"), "Data");
  Replace(&data, "%P", nodes + "/node1/");
  Write(nodes + "/node1/door32.sys", Door32Sys(2, 0));
  PlayOnTheTerminal({"/bin/sh", "-c", data}, "", false);
  EXPECT_EQ(Line9(nodes + "/node1/door32.sys"), "60");
}

TEST_F(ContribEntriesE2E, EnigmaMenuEntry) {
  const std::string entry = Entry("enigma/menu-entry.hjson");
  EXPECT_EQ(Value(entry, "dropFileType"), "DOOR");
  EXPECT_EQ(Value(entry, "io"), "stdio");
  EXPECT_EQ(Value(entry, "args"), "[ \"{dropFilePath}\", \"/FD\" ]");
  EXPECT_EQ(Value(entry, "cmd"), prefix + "/bin/spfort");
  EXPECT_EQ(Value(entry, "cwd"), game);
  Write(nodes + "/node1/DOOR.SYS", DoorSys());
  PlayOnTheTerminal({Value(entry, "cmd"), nodes + "/node1/DOOR.SYS", "/FD"}, Value(entry, "cwd"),
                    true);
  EXPECT_EQ(ReadFile(nodes + "/node1/DOOR.SYS").substr(0, 7), "COM1:\r\n");
}

TEST_F(ContribEntriesE2E, WwivChain) {
  std::string filename = Value(Entry("wwiv/chainedit.txt"), "B) Filename");
  Replace(&filename, "%E", nodes + "/node1/door32.sys");
  Write(nodes + "/node1/door32.sys", Door32Sys(0, 0));
  PlayOnTheTerminal({"/bin/bash", "-c", filename}, "", false);
  EXPECT_EQ(Line9(nodes + "/node1/door32.sys"), "60");
}

TEST_F(ContribEntriesE2E, TalismanMenuItemAndScript) {
  const std::string item = Entry("talisman/menu-item.toml");
  EXPECT_EQ(Value(item, "command"), "RUNDOOR");
  EXPECT_EQ(Value(item, "data"), InGame("spfort.sh"));
  // Talisman runs the script with the node number; the drop file is in
  // temp/<node>/ of its folder.
  Write(bbs + "/temp/2/door.sys", DoorSys());
  PlayOnTheTerminal({Value(item, "data"), "2"}, bbs, false);
  EXPECT_EQ(ReadFile(bbs + "/temp/2/door.sys").substr(0, 7), "COM1:\r\n");
}

TEST_F(ContribEntriesE2E, MagickaDoorsIniMenuItemAndScript) {
  const std::string ini = Entry("magicka/doors.ini");
  EXPECT_EQ(Value(ini, "stdio"), "false");
  // Magicka starts a door only from a menu item whose DATA is the door's
  // section name.
  const std::string item = Entry("magicka/doors.mnu");
  EXPECT_EQ(Value(item, "HOTKEY"), "S");
  EXPECT_EQ(Value(item, "COMMAND"), "RUNDOOR");
  EXPECT_NE(ini.find("[" + Value(item, "DATA") + "]"), std::string::npos) << ini << item;
  // Magicka runs system("<command> <node> <socket>"), the caller's socket
  // inherited; its door32.sys in node<N>/ of its folder names the socket.
  Write(bbs + "/node1/door32.sys", Door32Sys(2, 4));
  e2e::DoorCall call(bbs, {"-c", Value(ini, "command") + " 1 4"}, env_,
                     {.lineAs = {4}, .program = "/bin/sh"});
  e2e::PtySession& bbsSide = call.sysop;
  e2e::CallerLine& caller = call.caller;
  PlayASpin(caller);
  caller.HangUp();
  EXPECT_EQ(bbsSide.WaitForExit(kWait), 0);
  EXPECT_EQ(Line9(bbs + "/node1/door32.sys"), "60");
}

TEST_F(ContribEntriesE2E, EnvyDoorAndScript) {
  const std::string door = Entry("envy/doors.toml");
  EXPECT_FALSE(Value(door, "key").empty());
  EXPECT_EQ(Value(door, "script"), InGame("spfort-envy.sh"));
  // Envy runs the script (no shell) with the node number in its own folder,
  // the caller on its terminal and the caller's socket left open as
  // descriptor 4; its door32.sys (CR LF, comm type 0) is in tmp/<node>/.
  const e2e::LineEnds line = e2e::SocketPairLine();
  std::string drop = Door32Sys(0, 4, "Envy 0.1-release");
  Replace(&drop, "\n", "\r\n");
  Write(bbs + "/tmp/2/door32.sys", drop);
  PlayOnTheTerminal({Value(door, "script"), "2"}, bbs, false, {{line.door, 4}});
  close(line.door);
  close(line.caller);
  EXPECT_EQ(Line9(bbs + "/tmp/2/door32.sys"), "60");
}

}  // namespace
