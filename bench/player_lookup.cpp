// player_lookup.cpp -- what finding the caller's record costs a session's
// start and end as players.dat grows. For 1,000, 10,000 and 100,000 records
// it lays out a game directory on disk whose caller stands last (the whole
// file is read), and times, on the program's own disk and lock, the start's
// lookup and the end's write-back after the record moved (another node's
// weekly reset took one out before it), which looks for it again from the
// start. Each figure is the median of several runs, the file in the page
// cache as on a busy BBS.
//
//   player_lookup [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/door.h"
#include "gamedata/data_files.h"
#include "game/game.h"
#include "platform/fakes.h"
#include "platform/linux_services.h"

namespace {

gamedata::PlayerRecord Player(const std::string& name, int dollars) {
  gamedata::PlayerRecord record;
  record.Name = name;
  record.PlayDate = "01-08-2024";
  record.Money = dollars * gamedata::kDollar;
  record.PlaysToday = 1;
  return record;
}

// players.dat of `count` records, the caller's the last.
void LayPlayers(int count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * gamedata::kPlayerRecordSize);
  for (int i = 1; i < count; ++i)
    bytes += gamedata::EncodePlayer(Player("PLAYER " + std::to_string(i), i));
  bytes += gamedata::EncodePlayer(Player("JOHN DOE", 500));
  std::ofstream("players.dat", std::ios::binary | std::ios::trunc) << bytes;
}

template <typename Step>
double MedianMs(int runs, Step step) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spfort-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (chdir(dir.c_str()) != 0) return 1;

  // The fakes for the clock and the screens; the disk and the lock real.
  platform::FakePlatform fake;
  platform::LinuxDisk disk;
  platform::LinuxFileLock lock;
  fake.services.disk = &disk;
  fake.services.lock = &lock;
  door::Session door(fake.services);
  game::Session g(door);
  g.callerName = "JOHN DOE";
  g.game.PlaysPerDay = 1e9f;
  g.game.StartingMoney = 500 * gamedata::kDollar;

  std::printf("players.dat    lookup at the start   write-back scan at the end\n");
  for (int count : {1000, 10000, 100000}) {
    LayPlayers(count);
    const double lookup = MedianMs(runs, [&g] { game::FindOrCreatePlayer(g); });
    const double writeBack = MedianMs(runs, [&g] {
      g.game.RecordPosition = 1;  // where his record is no longer
      game::WritePlayerBack(g);
    });
    std::printf("%7d records %14.2f ms %22.2f ms\n", count, lookup, writeBack);
  }
  std::printf("target: at most 20 ms with 100,000 records\n");
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  return 0;
}
