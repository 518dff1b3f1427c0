// compact_caller_e2e_test.cpp -- the built door started by a BBS for a
// caller on a modem line (a connection speed of 2400 in DOOR32.SYS, the
// caller on a socket pair as standard input and output, the sysop on a
// pseudo-terminal) sends the compact stream; SPFORT_OUTPUT=full and a fast
// line send the full one. Either way the caller plays and leaves.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;  // generous: a loaded machine

struct Played {
  std::string output;  // every byte the caller received
  std::string screen;  // his screen after a spin
};

// One session: log on, a spin, Q, no other round, no top ten.
Played Play(const std::string& baud, const std::vector<std::string>& extraEnv) {
  e2e::TempDir game, bbs;
  game.CopyFrom(test_paths::DataDir());
  game.Write("spfort.cfg", bbs.Path("DOOR32.SYS") + "\r\nTest BBS\r\nThe\r\nSysop\r\n");
  bbs.Write("DOOR32.SYS",
            "0\n-1\n" + baud + "\nTest BBS 1.0\n7\nJohn Doe\nJohnny\n100\n60\n1\n1\n");
  std::vector<std::string> env = {"SPFORT_CLOCK=01-08-2024 10:00:00"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  e2e::DoorCall call(game.path(), {"SPFORT.CFG", "/FD"}, env);
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& caller = call.caller;
  Played played;
  EXPECT_TRUE(caller.WaitForText("more time(s) today!", kWait)) << caller.ScreenText();
  caller.Send("\r");
  EXPECT_TRUE(caller.WaitForText("$500", kWait)) << caller.ScreenText();
  caller.Send("1");
  EXPECT_TRUE(caller.WaitForText("Plays: 74", kWait)) << caller.ScreenText();
  caller.Pump(300);
  played.screen = caller.ScreenText();
  caller.Send("q");
  EXPECT_TRUE(caller.WaitForText("play another round??", kWait)) << caller.ScreenText();
  caller.Send("n");
  EXPECT_TRUE(caller.WaitForText("TOP TEN", kWait)) << caller.ScreenText();
  caller.Send("n");
  EXPECT_TRUE(caller.WaitForText("Thank you for using Spinfortune!", kWait))
      << caller.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(kWait), 0);
  caller.Pump(100);
  played.output = caller.Output();
  EXPECT_FALSE(game.Has("PORCHW.ERR")) << game.Read("PORCHW.ERR");
  return played;
}

// The full stream places every print with ESC [ row ; col f; the compact
// one never does.
bool FullStream(const std::string& output) {
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    const size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && end > at + 2 && output[end] == 'f') return true;
  }
  return false;
}

TEST(CompactCallerE2E, AModemLineGetsTheCompactStreamUnlessTheSysopSaysFull) {
  const struct {
    const char* baud;
    std::vector<std::string> env;
    bool full;
  } cases[] = {
      {"2400", {}, false},
      {"2400", {"SPFORT_OUTPUT=full"}, true},
      {"38400", {}, true},
      {"38400", {"SPFORT_OUTPUT=compact"}, false},
  };
  size_t fullBytes = 0, compactBytes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.baud) + (c.env.empty() ? "" : " " + c.env[0]));
    const Played played = Play(c.baud, c.env);
    EXPECT_EQ(FullStream(played.output), c.full);
    EXPECT_NE(played.screen.find("Plays: 74"), std::string::npos) << played.screen;
    EXPECT_NE(played.screen.find("Command:"), std::string::npos) << played.screen;
    (c.full ? fullBytes : compactBytes) = played.output.size();
  }
  EXPECT_LT(compactBytes, fullBytes);
}

}  // namespace
