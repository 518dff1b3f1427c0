// dropfiles.h -- the BBS's drop files: the table of the formats (each one's
// number, file name, line ends, reader and writer), which format a path
// names, reading the caller from it into the caller's record at start-up,
// and writing it back at exit with the time used and left and whatever the
// sysop changed. Readers and writers work on what they are handed: the
// record, the door's state, the disk and the clock.
#pragma once

#include <span>
#include <string>

#include "door/door.h"
#include "door/dropfiles/drop_format.h"
#include "platform/platform.h"

namespace door {

// What a reader works on: the caller's record it fills, the door's
// switches a drop file carries (the local display, ANSI and colour, and
// TRIBBS.SYS's sysop), the disk it reads from and the clock for "now".
struct DropFileReading {
  CallerInfoRecord& caller;
  DoorState& door;
  platform::Disk& disk;
  platform::Clock& clock;
};
// What a writer works from: the record as read and changed since, the
// door's path, minutes left and switches, the disk it writes to.
struct DropFileWriting {
  const CallerInfoRecord& caller;
  const DoorState& door;
  platform::Disk& disk;
  platform::Clock& clock;
};

// How a reader or a writer gives up; ReadDropFile and WriteBackDropFile
// turn it into the door's screens and the error trap.
struct DropFileStop {
  enum class Why {
    kFailed,        // the error trap with `code` and `ref`
    kMissing,       // no drop file at `path`: its message, then the trap (53, `ref`)
    kNoPcboardSys,  // USERS.SYS without a whole PCBOARD.SYS at `path` beside it
  };
  Why why = Why::kFailed;
  int code = 0;
  int ref = 0;
  std::string path;
};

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
  // Each throws DropFileStop when it gives up (the PCBoard reader ends the
  // run with ProgramExit for a record without a speed: no caller).
  void (*read)(const std::string& path, const DropFileReading& r);
  void (*write)(const DropFileWriting& w);  // nullptr: never written back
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

// Reads r.door.DropFilePath (for USERINFO.DAT the DOOR.SYS beside it
// first) into r.caller. A missing drop file shows "Error reading System
// File!!" on the local screen, then a 3-second wait that a key ends; that
// and every other failure end the run through ErrorTrap, both shown on
// the session `s` (handed back as StartStop while it is inspected).
void ReadDropFile(Session& s, DropFormat type, const DropFileReading& r);

// Writes the drop file back by w.caller.DropFileType; nothing for none and
// GTUSER.BBS. A failure ends the run through ErrorTrap with the old file
// still whole; the failure is shown on the session `s`.
void WriteBackDropFile(Session& s, const DropFileWriting& w);

// The caller's screen as a BBSDEV.DRP gives it: columns, rows and whether
// its character set is UTF-8. False, changing nothing, for a file that
// cannot be read or is no BBSDEV.DRP of version 1.
bool ReadBbsdevDrp(platform::Disk& disk, const std::string& path, int* rows, int* cols,
                   bool* utf8);

}  // namespace door
