// drop_format.h -- the drop-file formats by name, as the caller's record
// holds the one that was read (the numbers are those the BBS world gave
// them; 5 was never one). What each format is lives in the table of
// dropfiles.h.
#pragma once

#include <iosfwd>

namespace door {

enum class DropFormat : int {
  kNone = 0,         // no drop file was read (a local session)
  kPcboardSys = 1,   // PCBOARD.SYS with PCBOARD.DAT and the user file
  kUsersSys = 2,     // USERS.SYS with PCBOARD.SYS beside it
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kDorinfoDef = 6,   // DORINFOx.DEF, x the node digit
  kSfdoorsDat = 7,
  kUserinfoDat = 8,  // read after the DOOR.SYS beside it
  kGtuserBbs = 9,    // read only
  kTribbsSys = 10,
  kDoor32Sys = 11,
};

// The format carries PCBoard's sysop flag (its table row says).
bool CarriesSysopFlag(DropFormat type);

// The format's file name and number, "DOOR.SYS (3)", for test messages.
std::ostream& operator<<(std::ostream& out, DropFormat type);

}  // namespace door
