// players_fuzz.cpp -- players.dat as any bytes: the caller's record found
// or added, and written back, for a caller name taken from the input.
#include <cstdlib>
#include <limits>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  const int perDay = in.Pick(5) - 1;
  std::string name = in.Take(static_cast<size_t>(in.Pick(50)));
  const std::string players = in.Rest();
  for (const char* screen : {"sf2.dat", "sf8.dat", "sf9.dat"})
    remote.fake.disk.Put(screen, std::string("[") + screen + "]\r\n");
  remote.fake.disk.Put("players.dat", players);
  remote.fake.port.Push("\r\r\r");
  game::Session g(remote.door);
  g.callerName = terminal::UpperCase(terminal::Trim(name));
  g.game.PlaysPerDay = static_cast<float>(perDay);
  g.game.StartingMoney = 500 * gamedata::kDollar;
  bool found = false;
  fuzz::Run([&] {
    game::FindOrCreatePlayer(g);
    found = true;
    // A dollar more, or less when the record holds all a wallet can.
    const bool room =
        g.game.Wallet <= std::numeric_limits<gamedata::Currency>::max() - gamedata::kDollar;
    g.game.Wallet += room ? gamedata::kDollar : -gamedata::kDollar;
    game::WritePlayerBack(g);
  });
  if (found) {
    // The record written back is the caller's and lies on a record boundary.
    const std::string after = remote.fake.disk.Get("players.dat");
    const size_t at = static_cast<size_t>(g.game.RecordPosition - 1) *
                      gamedata::kPlayerRecordSize;
    if (after.size() < at + gamedata::kPlayerRecordSize) abort();
    if (gamedata::DecodePlayer(std::string_view(after).substr(at, gamedata::kPlayerRecordSize))
            .Money != g.game.Wallet)
      abort();
  }
  return 0;
}
