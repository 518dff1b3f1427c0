// bulletin.h -- the top-ten list and the bulletins made from it after every
// session: spfort.bul, the colour bulletin (also as local.bul) and the plain
// one.
#pragma once

#include <string>
#include <vector>

#include "game/data_files.h"

namespace bulletin {

// Updates spfort.bul with the player's score and rewrites the colour
// bulletin at colourPath and as local.bul, and the plain one at monoPath.
// A file failure throws platform::FileError.
void WriteBulletins(game::Currency score, std::string playerName,
                    std::string colourPath, std::string monoPath);

// One place of the league's top ten.
struct LeagueEntry {
  std::string name;   // code page 437, no control bytes
  std::string board;  // its board's address
  game::Currency score = 0;
};
constexpr const char* kLeagueColourBulletin = "league.ans";
constexpr const char* kLeaguePlainBulletin = "league.asc";
// The league's top ten and pot as a colour bulletin (league.ans) and a
// plain one (league.asc) in the game directory. A file failure throws
// platform::FileError.
void WriteLeagueBulletins(const std::string& leagueName, game::Currency pot,
                          const std::vector<LeagueEntry>& entries);

}  // namespace bulletin
