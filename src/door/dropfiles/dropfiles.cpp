// dropfiles.cpp -- choosing the drop-file format by the path's ending and
// handing the reading and the write-back to that format's pair.
#include "door/dropfiles/dropfiles_internal.h"
#include "door/inspection.h"

namespace door {

using namespace drop;

int DropFileTypeOf(const std::string& path) {
  struct Ending {
    const char* name;
    int type;
    bool inLast12;  // anywhere in the last 12 characters: DORINFOx.DEF
  };
  // DOOR32.SYS first, so that nothing else can claim it.
  static constexpr Ending kEndings[] = {
      {"DOOR32.SYS", dropfile::kDoor32Sys, false},
      {"PCBOARD.SYS", dropfile::kPcboardSys, false},
      {"USERS.SYS", dropfile::kUsersSys, false},
      {"DOOR.SYS", dropfile::kDoorSys, false},
      {"CALLINFO.BBS", dropfile::kCallinfoBbs, false},
      {"DORINFO", dropfile::kDorinfoDef, true},
      {"SFDOORS.DAT", dropfile::kSfdoorsDat, false},
      {"USERINFO.DAT", dropfile::kUserinfoDat, false},
      {"GTUSER.BBS", dropfile::kGtuserBbs, false},
      {"TRIBBS.SYS", dropfile::kTribbsSys, false},
  };
  for (const Ending& e : kEndings) {
    // DORINFO is searched for rather than compared as an ending because the node digit may be
    // absent: DORINFO1.DEF fills the 12 characters exactly, while /bbs/DORINFO.DEF leaves the
    // slash in front of its 11.
    const bool match = e.inLast12
                           ? UpperCase(Right(path, 12)).find(e.name) != std::string::npos
                           : EndsWithNoCase(path, e.name);
    if (match) return e.type;
  }
  return dropfile::kNone;
}

void CheckDropFile(const std::string& path, int tag) {
  if (Dsk().Exists(path)) return;
  // During an inspection the failure goes out as an exception before anything is written, so the
  // console stays untouched and there is no beep or wait.
  if (Inspecting())
    throw StartStop{platform::fileerr::kNotFound, tag, "Error reading System File!! (" + path + ")"};
  Con().Write(kEsc + "[0m" + kEsc + "[2J");
  Con().Beep();
  Con().Write(At(19, 20) + LocalColourSeq(12, 0) + "Error reading System File!!" +
              kEsc + "[0m");
  PauseSeconds(3, true);
  ErrorTrap(platform::fileerr::kNotFound, tag);
}

// The type must be the one DropFileTypeOf gives for Door.DropFilePath, since nothing here checks
// it against the name. kNone falls to the default and leaves CallerInfo as it was.
void ReadDropFile(int type) {
  const std::string& path = Door.DropFilePath;
  switch (type) {
    case dropfile::kDoorSys: ReadDoorSys(path); break;
    case dropfile::kDoor32Sys: ReadDoor32Sys(path); break;
    case dropfile::kDorinfoDef: ReadDorinfoDef(path); break;
    case dropfile::kCallinfoBbs: ReadCallinfoBbs(path); break;
    case dropfile::kSfdoorsDat: ReadSfdoorsDat(path); break;
    // USERINFO.DAT has 12 characters, so cutting 12 leaves the directory: /bbs/USERINFO.DAT leads
    // to /bbs/DOOR.SYS. ReadDoorSys also sets DropFileType to kDoorSys and fills Kept, so swapping
    // the two calls would leave its values on top.
    case dropfile::kUserinfoDat:
      // The DOOR.SYS of the same directory first; USERINFO.DAT overrides.
      ReadDoorSys(Left(path, path.size() - 12) + "DOOR.SYS");
      ReadUserinfoDat(path);
      break;
    case dropfile::kTribbsSys: ReadTribbsSys(path); break;
    case dropfile::kGtuserBbs: ReadGtuserBbs(path); break;
    case dropfile::kPcboardSys: ReadPcboardSys(path); break;
    case dropfile::kUsersSys: ReadUsersSys(path); break;
    default: break;
  }
}

// Goes by the type a reader put in CallerInfo, not by the path. Line-file writers such as
// WriteDoorSys rebuild the file from CallerInfo, its kept lines and Door.MinutesLeft, so reading
// has to come first.
void WriteBackDropFile() {
  switch (CallerInfo.DropFileType) {
    case dropfile::kDoorSys: WriteDoorSys(); break;
    case dropfile::kDoor32Sys: WriteDoor32Sys(); break;
    case dropfile::kDorinfoDef: WriteDorinfoDef(); break;
    case dropfile::kCallinfoBbs: WriteCallinfoBbs(); break;
    case dropfile::kSfdoorsDat: WriteSfdoorsDat(); break;
    case dropfile::kUserinfoDat: WriteUserinfoDat(); break;
    case dropfile::kTribbsSys: WriteTribbsSys(); break;
    case dropfile::kPcboardSys: WritePcboardSys(); break;
    case dropfile::kUsersSys: WriteUsersSys(); break;
    default: break;  // none read, or GTUSER.BBS, which is only read
  }
}

}  // namespace door
