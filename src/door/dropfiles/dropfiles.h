// dropfiles.h -- the BBS's drop files: the table of the formats (each one's
// number, file name, line ends, reader and writer), which format a path
// names, reading the caller from it into CallerInfo at start-up, and
// writing it back at exit with the time used and left and whatever the
// sysop changed.
#pragma once

#include <span>
#include <string>

#include "door/dropfiles/drop_format.h"

namespace door {

// One drop-file format. Every reader takes lines ended by CR LF, LF or a
// lone CR; `lineEnd` is what the write-back ends each line with.
struct DropFileFormat {
  DropFormat type;
  const char* name;      // as the BBS names the file: "DORINFOx.DEF"
  // A path names the format when it ends in `ending`, without regard to
  // case; or, with `inLast12`, holds it anywhere in its last 12
  // characters ("DORINFO" of DORINFO1.DEF and DORINFO.DEF).
  const char* ending;
  bool inLast12;
  const char* lineEnd;   // nullptr: binary records, written in place
  // Named in the message for a configuration naming no known format
  // (DOOR32.SYS came after it was written, and is not).
  bool named;
  // The configuration's lines 5 and 6 give the port and the node, the
  // file having neither (GTUSER.BBS).
  bool portFromConfig;
  // PCBoard's sysop flag ("N" next log-on, "X" down to DOS) rides in the
  // file: the status row shows it and Alt-N, Alt-X set it.
  bool sysopFlag;
  void (*read)(const std::string& path);
  void (*write)();  // nullptr: never written back
};

// Every format, in the order the unknown-drop-file message names them,
// DOOR32.SYS first.
std::span<const DropFileFormat> DropFileFormats();
// The row of a format; nullptr for kNone.
const DropFileFormat* FormatOf(DropFormat type);

// The format named by the path's ending, without regard to case; kNone
// when it names none of them.
DropFormat DropFileTypeOf(const std::string& path);

// The formats the unknown-drop-file message names: "USERS.SYS, ...,
// USERINFO.DAT," `lineBreak` "DORINFOx.DEF, ... or TRIBBS.SYS.".
std::string NamedFormatsText(const std::string& lineBreak);

// Reads Door.DropFilePath (for USERINFO.DAT the DOOR.SYS beside it first)
// into CallerInfo. A missing drop file shows CheckDropFile's message; every
// failure ends the run through ErrorTrap.
void ReadDropFile(DropFormat type);

// Writes the drop file back by CallerInfo.DropFileType; nothing for none
// and GTUSER.BBS. A failure ends the run through ErrorTrap with the old
// file still whole.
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
