// bulletin.h -- the top-ten list and the bulletins made from it after every
// session: spfort.bul, the colour bulletin (also as local.bul), the plain
// one, and, when the sysop asks for them, a web page and a JSON feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamedata/data_files.h"
#include "platform/platform.h"

namespace bulletin {

// Updates spfort.bul with the player's score and rewrites the colour
// bulletin at colourPath and as local.bul, the plain one at monoPath and
// the web bulletins that web.cfg (gamedata::ReadWebConfig) asks for, naming the BBS `bbsName` (the
// door's; empty for spfort.cfg's), through the game directory's disk, the
// clock and the nodes' lock of `sys`. A file failure throws
// platform::FileError.
void WriteBulletins(platform::Services& sys, gamedata::Currency score, std::string playerName,
                    std::string colourPath, std::string monoPath,
                    const std::string& bbsName = "");

// Rewrites the web bulletins that web.cfg asks for from the top ten, the
// all-time high and the jackpot as they stand, in one step under the nodes'
// lock; nothing without web.cfg. For the utility's resets, which change the
// list between sessions (the BBS named as spfort.cfg names it). A file
// failure throws platform::FileError.
void UpdateWebBulletins(platform::Services& sys);

// One place of the league's top ten.
struct LeagueEntry {
  std::string name;   // code page 437, no control bytes
  std::string board;  // its board's address
  gamedata::Currency score = 0;
};
constexpr const char* kLeagueColourBulletin = "league.ans";
constexpr const char* kLeaguePlainBulletin = "league.asc";
// The league's top ten and pot as a colour bulletin (league.ans) and a
// plain one (league.asc) in the game directory, stamped with the clock's
// time. A file failure throws platform::FileError.
void WriteLeagueBulletins(platform::Disk& disk, platform::Clock& clock,
                          const std::string& leagueName, gamedata::Currency pot,
                          const std::vector<LeagueEntry>& entries);

}  // namespace bulletin
