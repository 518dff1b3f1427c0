// scripted_session.h -- a whole run of the door for a remote ANSI caller on
// the platform fakes: the shipped game directory, the given settings, the
// caller's keys arriving one every ten seconds, and what he was sent
// recorded at every moment the door waits. Shared by the caller-stream
// tests and the byte benchmark.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/session.h"
#include "game/game.h"
#include "platform/fakes.h"

namespace scripted {

struct Run {
  std::string sent;                // every byte the caller received
  std::vector<size_t> waits;       // how many of them at each wait
  std::vector<std::string> asked;  // what the door waited in (for messages)
};

// A key of the sysop's, `at` seconds after the start.
struct SysopKey {
  double at;
  platform::Key key;
};

// `keys` are the caller's, each byte one key. With `compact` the caller
// gets the compact stream, else the full one.
inline Run Play(const std::string& dataDir, const std::string& sysopCfg,
                const std::string& keys, bool compact,
                const std::vector<SysopKey>& sysopKeys = {}) {
  platform::FakePlatform fake;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    fake.disk.Put(entry.path().filename().string(),
                  std::string(std::istreambuf_iterator<char>(in), {}));
  }
  fake.disk.Put("sysop.cfg", sysopCfg);
  fake.clock.SetDate(2024, 1, 8);
  fake.clock.SetTime(10, 0, 0);

  door::Session s(fake.services);
  s.door.ProductName = "Spinfortune!";
  s.door.VersionText = " v2.70";
  s.door.CommandLine = "SPFORT.CFG";
  s.door.BbsName = "Test BBS";
  s.door.LocalMode = false;
  s.door.LocalDisplay = -1;
  s.door.AnsiMode = true;
  s.door.ColourMode = true;
  s.door.DoorStartMinute = 10 * 60;
  s.caller.CallerName = "John Doe";
  s.caller.BaudText = "2400";
  s.caller.NodeNumber = 1;
  s.caller.MinutesAllowed = 120;
  s.caller.LogonMinute = 10 * 60;
  s.caller.LogonTime = "10:00";
  door::UpdateTime(s);
  door::UseCompactStream(s, compact);

  for (size_t i = 0; i < keys.size(); ++i)
    fake.port.Push(keys.substr(i, 1),
                   fake.clock.Now() + static_cast<platform::FakeMs>(i + 1) * 10000);
  for (const SysopKey& k : sysopKeys)
    fake.console.PushKey(k.key, fake.clock.Now() + static_cast<platform::FakeMs>(k.at * 1000));
  Run run;
  fake.clock.onWait = [&] {
    run.waits.push_back(fake.port.sent.size());
    run.asked.push_back(fake.console.RowText(22) + " | " + fake.console.RowText(23));
  };
  game::Session g(s);
  try {
    while (game::SessionStart(g)) {
    }
    door::LeaveDoor(s, "Y");
  } catch (const door::ProgramExit&) {
  } catch (const platform::StuckWaiting&) {
  }
  fake.clock.onWait = nullptr;
  run.sent = fake.port.sent;
  door::UseCompactStream(s, false);
  return run;
}

// Settings: starting jackpot, spins a session, starting money, play mode
// (1 STANDARD, 2 CUSTOM), the two bulletins, sessions a day.
inline std::string Settings(int spins, int mode) {
  return "1000000\r\n" + std::to_string(spins) + "\r\n500\r\n" +
         std::to_string(mode) + "\r\nspfort.ans\r\nspfort.asc\r\n 3 \r\n";
}

}  // namespace scripted
