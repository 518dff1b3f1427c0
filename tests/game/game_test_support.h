// game_test_support.h -- the fixture of the slot-machine tests: the fake
// platform with a remote caller (every print is one send on the fake port,
// the local screen mirrors it), the game's screen files as one-line
// markers, and helpers for the bytes one print sends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "door/door.h"
#include "gamedata/data_files.h"
#include "game/game.h"
#include "platform/fakes.h"
#include "game/remote_caller.h"

namespace game_test {

using gamedata::Currency;
using gamedata::kDollar;

inline constexpr const char* kScreenFiles[] = {
    "sf1.dat", "sf2.dat", "sf4.dat",  "sf5.dat",  "sf6.dat",   "sf7.dat",
    "sf8.dat", "sf9.dat", "sf10.dat", "sf11.dat", "local.bul"};

// Dollars and cents as Currency, exactly.
constexpr Currency Dollars(int64_t dollars, int64_t cents = 0) {
  return dollars * kDollar + cents * (kDollar / 100);
}

// The game's files of a fresh session on Monday 8 January 2024: the
// switches (status lines hidden), the all-time high, a $1,000,000 jackpot,
// sysop.cfg and an empty top ten.
inline void PutGameFiles(platform::FakeDisk& disk) {
  disk.Put("display.dat", "-1\r\n");
  disk.Put("timeout.dat", "300\r\n");
  disk.Put("nostatus.dat", "1\r\n");
  disk.Put("sfhigh.dat", "\"ACE\",900,\"01-02-2024\",\"Nobody\",0\r\n");
  disk.Put("jackpot.dat", "1000000\r\n");
  disk.Put("sysop.cfg", "1000000\r\n75\r\n500\r\n1\r\nspfort.ans\r\nspfort.asc\r\n 3 \r\n");
  std::string bul;
  for (int i = 0; i < 10; ++i) bul += "\"NOBODY\",0\r\n";
  disk.Put("spfort.bul", bul);
}

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    StartRemoteCaller(g.door);
    NameRemoteCaller(g);
    for (const char* name : kScreenFiles) {
      fake.disk.Put(name, std::string("[") + name + "]\r\n");
    }
    g.game.PlayMode = 1;
    g.game.PlaysPerSession = 75;
    g.game.PlaysLeft = 75;
    g.game.PlaysPerDay = 3;
    g.game.StartingMoney = Dollars(500);
    g.game.Wallet = Dollars(500);
    g.game.JackpotStart = Dollars(1000);
    g.game.Jackpot = Dollars(1000);
    g.game.HighName = "NOBODY";
    g.game.HighDate = "01-01-2024";
    g.game.LastWinnerName = "NOBODY";
  }

  // The caller types `keys` (each byte one key, "\r" is Enter).
  void Type(const std::string& keys) { fake.port.Push(keys); }

  // Runs `body` and reports whether it ended the run through LeaveDoor,
  // by its own way out and not by the door's idle watch.
  bool Leaves(const std::function<void()>& body) {
    try {
      body();
    } catch (const door::ProgramExit&) {
      return !Sent("Keyboard timeout");
    }
    return false;
  }

  // Whether the screen file was shown (read) since the last Forget().
  bool Shown(const std::string& name) const {
    const auto& log = fake.disk.log;
    return std::find(log.begin() + logStart_, log.end(), "read " + name) !=
           log.end();
  }
  int TimesShown(const std::string& name) const {
    const auto& log = fake.disk.log;
    return static_cast<int>(
        std::count(log.begin() + logStart_, log.end(), "read " + name));
  }

  // Forgets what was sent and shown so far.
  void Forget() {
    door::FlushOutput(g.door);
    fake.port.sent.clear();
    fake.port.sends.clear();
    logStart_ = static_cast<long>(fake.disk.log.size());
  }

  // True when some send holds `text`.
  bool Sent(const std::string& text) const {
    door::FlushOutput(g.door);  // as at the door's next wait
    return fake.port.sent.find(text) != std::string::npos;
  }

  // Everything the caller was sent, with what the door had gathered for
  // him (as at its next wait).
  const std::string& SentBytes() const {
    door::FlushOutput(g.door);
    return fake.port.sent;
  }
  static std::string Joined(const std::vector<std::string>& prints) {
    std::string all;
    for (const std::string& p : prints) all += p;
    return all;
  }

  // The bytes one plain print (every switch off) sends to the caller.
  std::string PrintBytes(const std::string& text, int fg, int bg, int row, int col) {
    door::AnsiPair colour = door::AnsiColor(door, fg, bg);
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" +
           colour.fore + colour.back + text + "\x1b[0m";
  }

  // Seeds the generator so that the next spin stops at the four reels'
  // first stops for which `want` holds.
  void SeedFor(const std::function<bool(const int[4])>& want) {
    for (uint64_t seed = 1;; ++seed) {
      g.game.Random.seed(seed);
      int stops[4];
      for (int& stop : stops) stop = int(game::NextRandom(g.game.Random) * 20 + 1);
      if (want(stops)) {
        g.game.Random.seed(seed);
        return;
      }
    }
  }
  static bool Loses(const int stops[4]) {
    return game::WinMultiplier(stops) == 0;
  }
  static bool Wins(const int stops[4]) {
    return game::WinMultiplier(stops) > 0;
  }

  // The record at `position` of players.dat.
  gamedata::PlayerRecord StoredPlayer(int position) const {
    std::string bytes = fake.disk.Get("players.dat");
    return gamedata::DecodePlayer(std::string_view(bytes).substr(
        (position - 1) * gamedata::kPlayerRecordSize, gamedata::kPlayerRecordSize));
  }
  void StorePlayers(const std::vector<gamedata::PlayerRecord>& records,
                    const std::string& tail = "") {
    std::string bytes;
    for (const auto& record : records) bytes += gamedata::EncodePlayer(record);
    fake.disk.Put("players.dat", bytes + tail);
  }

  platform::FakePlatform fake;
  door::Session door{fake.services};  // the door's run, on the fakes
  game::Session g{door};              // the game's, in it

 private:
  long logStart_ = 0;
};

}  // namespace game_test
