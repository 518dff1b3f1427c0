// game_files_fuzz.cpp -- the session start and the bulletins reading the
// game's files as a sysop (or a damaged disk) may leave them: maint.dat,
// display.dat, timeout.dat, nostatus.dat, sysop.cfg, jackpot.dat,
// sfhigh.dat, spfort.bul and web.cfg (and so the web page and feed drawn
// from them), each one piece of the input.
#include <iterator>

#include "bulletin/bulletin.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  const int day = in.Pick(28);
  static const char* const kFiles[] = {"maint.dat",   "display.dat", "timeout.dat",
                                       "nostatus.dat", "sysop.cfg",  "jackpot.dat",
                                       "sfhigh.dat",  "spfort.bul", "web.cfg"};
  std::vector<std::string> pieces = in.Pieces();
  for (size_t i = 0; i < pieces.size() && i < std::size(kFiles); ++i)
    remote.fake.disk.Put(kFiles[i], pieces[i]);
  remote.fake.clock.SetDate(2024, 1, 1 + day);
  game::Session g(remote.door);
  fuzz::Run([&g] {
    game::WeeklyMaintenance(g);
    game::LoadSettings(g);
    game::SaveJackpot(g);
    bulletin::WriteBulletins(g.door.sys, g.game.Wallet, "JOHN DOE", "color.ans", "mono.txt");
  });
  return 0;
}
