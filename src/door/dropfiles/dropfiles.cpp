// dropfiles.cpp -- choosing the drop-file format by the path's ending and
// handing the reading and the write-back to that format's pair.
#include "door/dropfiles/dropfiles_internal.h"

namespace door {

using namespace drop;

int DropFileTypeOf(const std::string& path) {
  struct Ending {
    const char* name;
    int type;
  };
  // DOOR32.SYS first; DORINFOx.DEF by its own rule below.
  static constexpr Ending kEndings[] = {
      {"DOOR32.SYS", dropfile::kDoor32Sys},   {"PCBOARD.SYS", dropfile::kPcboardSys},
      {"USERS.SYS", dropfile::kUsersSys},     {"DOOR.SYS", dropfile::kDoorSys},
      {"CALLINFO.BBS", dropfile::kCallinfoBbs}, {"DORINFO", 0},
      {"SFDOORS.DAT", dropfile::kSfdoorsDat}, {"USERINFO.DAT", dropfile::kUserinfoDat},
      {"GTUSER.BBS", dropfile::kGtuserBbs},   {"TRIBBS.SYS", dropfile::kTribbsSys},
  };
  for (const Ending& e : kEndings) {
    if (e.type == 0) {
      if (UpperCase(Right(path, 12)).find("DORINFO") != std::string::npos)
        return dropfile::kDorinfoDef;
    } else if (EndsWithNoCase(path, e.name)) {
      return e.type;
    }
  }
  return dropfile::kNone;
}

void CheckDropFile(const std::string& path, int tag) {
  if (Dsk().Exists(path)) return;
  Con().Write(kEsc + "[0m" + kEsc + "[2J");
  Con().Beep();
  Con().Write(At(19, 20) + LocalColourSeq(12, 0) + "Error reading System File!!" +
              kEsc + "[0m");
  PauseSeconds(3, true);
  ErrorTrap(platform::fileerr::kNotFound, tag);
}

void ReadDropFile(int type) {
  const std::string& path = Door.DropFilePath;
  switch (type) {
    case dropfile::kDoorSys: ReadDoorSys(path); break;
    case dropfile::kDoor32Sys: ReadDoor32Sys(path); break;
    case dropfile::kDorinfoDef: ReadDorinfoDef(path); break;
    default: break;
  }
}

void WriteBackDropFile() {
  switch (CallerInfo.DropFileType) {
    case dropfile::kDoorSys: WriteDoorSys(); break;
    case dropfile::kDoor32Sys: WriteDoor32Sys(); break;
    case dropfile::kDorinfoDef: WriteDorinfoDef(); break;
    default: break;  // none read, or GTUSER.BBS, which is only read
  }
}

}  // namespace door
