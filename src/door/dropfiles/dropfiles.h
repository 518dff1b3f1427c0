// dropfiles.h -- the BBS's drop files: which format a path names, reading
// the caller from it into CallerInfo at start-up, and writing it back at
// exit with the time used and left and whatever the sysop changed.
#pragma once

#include <string>

namespace door {

// Drop-file formats, as CallerInfo.DropFileType holds them.
namespace dropfile {
constexpr int kNone = 0;
constexpr int kPcboardSys = 1;   // PCBOARD.SYS with PCBOARD.DAT and the user file
constexpr int kUsersSys = 2;     // USERS.SYS with PCBOARD.SYS beside it
constexpr int kDoorSys = 3;
constexpr int kCallinfoBbs = 4;
constexpr int kDorinfoDef = 6;   // DORINFOx.DEF, x the node digit
constexpr int kSfdoorsDat = 7;
constexpr int kUserinfoDat = 8;  // read after the DOOR.SYS beside it
constexpr int kGtuserBbs = 9;    // read only
constexpr int kTribbsSys = 10;
constexpr int kDoor32Sys = 11;
}  // namespace dropfile

// The format named by the path's ending, without regard to case (DOOR32.SYS
// tested first); 0 when it names none of them.
int DropFileTypeOf(const std::string& path);

// Reads Door.DropFilePath (for USERINFO.DAT the DOOR.SYS beside it first)
// into CallerInfo. A missing drop file shows CheckDropFile's message; every
// failure ends the run through ErrorTrap.
void ReadDropFile(int type);

// Writes the drop file back by CallerInfo.DropFileType; nothing for 0 and
// GTUSER.BBS. A failure ends the run through ErrorTrap with the old file
// still whole.
void WriteBackDropFile();

// The caller's screen as a BBSDEV.DRP gives it: columns, rows and whether
// its character set is UTF-8. False, changing nothing, for a file that
// cannot be read or is no BBSDEV.DRP of version 1.
bool ReadBbsdevDrp(const std::string& path, int* rows, int* cols, bool* utf8);

// When no file of that name exists: "Error reading System File!!" on the
// local screen, a 3-second wait that a key ends, and ErrorTrap with error
// 53 and the reader's tag.
void CheckDropFile(const std::string& path, int tag);

}  // namespace door
