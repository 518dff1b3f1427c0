// bulletin.h -- the top-ten list and the bulletins made from it after every
// session: spfort.bul, the colour bulletin (also as local.bul) and the plain
// one.
#pragma once

#include <string>

#include "game/data_files.h"

namespace bulletin {

// Updates spfort.bul with the player's score and rewrites the colour
// bulletin at colourPath and as local.bul, and the plain one at monoPath.
// A file failure throws platform::FileError.
void WriteBulletins(game::Currency score, std::string playerName,
                    std::string colourPath, std::string monoPath);

}  // namespace bulletin
