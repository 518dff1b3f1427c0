// dropfiles.cpp -- the table of the drop-file formats, choosing the format
// by the path's ending, and handing the reading and the write-back to that
// format's pair.
#include <ostream>

#include "door/door_internal.h"
#include "door/dropfiles/dropfiles_internal.h"
#include "door/inspection.h"

namespace door {

using namespace drop;

namespace {

constexpr const char* kCrLfEnd = "\r\n";

// No path can end in two of these names (none is the ending of another,
// and "DORINFO" and a name after it do not fit in 12 characters), so the
// order is the message's alone.
constexpr DropFileFormat kFormats[] = {
    // type                     name            ending          last12 lineEnd   named  port   flag
    {DropFormat::kDoor32Sys,    "DOOR32.SYS",   "DOOR32.SYS",   false, kCrLfEnd, false, false, false,
     ReadDoor32Sys, WriteDoor32Sys},
    {DropFormat::kUsersSys,     "USERS.SYS",    "USERS.SYS",    false, nullptr,  true,  false, true,
     ReadUsersSys, WriteUsersSys},
    {DropFormat::kPcboardSys,   "PCBOARD.SYS",  "PCBOARD.SYS",  false, nullptr,  true,  false, true,
     ReadPcboardSys, WritePcboardSys},
    {DropFormat::kDoorSys,      "DOOR.SYS",     "DOOR.SYS",     false, kCrLfEnd, true,  false, false,
     ReadDoorSys, WriteDoorSys},
    {DropFormat::kCallinfoBbs,  "CALLINFO.BBS", "CALLINFO.BBS", false, kCrLfEnd, true,  false, false,
     ReadCallinfoBbs, WriteCallinfoBbs},
    {DropFormat::kUserinfoDat,  "USERINFO.DAT", "USERINFO.DAT", false, kCrLfEnd, true,  false, false,
     ReadUserinfoDat, WriteUserinfoDat},
    {DropFormat::kDorinfoDef,   "DORINFOx.DEF", "DORINFO",      true,  kCrLfEnd, true,  false, false,
     ReadDorinfoDef, WriteDorinfoDef},
    {DropFormat::kSfdoorsDat,   "SFDOORS.DAT",  "SFDOORS.DAT",  false, kCrLfEnd, true,  false, false,
     ReadSfdoorsDat, WriteSfdoorsDat},
    {DropFormat::kGtuserBbs,    "GTUSER.BBS",   "GTUSER.BBS",   false, kCrLfEnd, true,  true,  false,
     ReadGtuserBbs, nullptr},
    {DropFormat::kTribbsSys,    "TRIBBS.SYS",   "TRIBBS.SYS",   false, kCrLfEnd, true,  false, false,
     ReadTribbsSys, WriteTribbsSys},
};

// The message names this many on its first line.
constexpr size_t kNamedOnFirstLine = 5;

}  // namespace

std::span<const DropFileFormat> DropFileFormats() { return kFormats; }

const DropFileFormat* FormatOf(DropFormat type) {
  for (const DropFileFormat& f : kFormats)
    if (f.type == type) return &f;
  return nullptr;
}

bool CarriesSysopFlag(DropFormat type) {
  const DropFileFormat* f = FormatOf(type);
  return f != nullptr && f->sysopFlag;
}

std::ostream& operator<<(std::ostream& out, DropFormat type) {
  const DropFileFormat* f = FormatOf(type);
  return out << (f != nullptr ? f->name : "none") << " (" << static_cast<int>(type) << ")";
}

DropFormat DropFileTypeOf(const std::string& path) {
  for (const DropFileFormat& f : kFormats) {
    const bool match = f.inLast12
                           ? UpperCase(Right(path, 12)).find(f.ending) != std::string::npos
                           : EndsWithNoCase(path, f.ending);
    if (match) return f.type;
  }
  return DropFormat::kNone;
}

std::string NamedFormatsText(const std::string& lineBreak) {
  std::vector<const char*> names;
  for (const DropFileFormat& f : kFormats)
    if (f.named) names.push_back(f.name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i == kNamedOnFirstLine ? "," + lineBreak : ", ";
    if (i > 0 && i + 1 == names.size()) text += "or ";
    text += names[i];
  }
  return text + ".";
}

namespace {

// A reader's stop as the door reports it: its screen for the sysop, then
// the error trap or the end of the run. While the start-up is inspected,
// each is handed back as a StartStop instead.
[[noreturn]] void Report(Session& s, const DropFileStop& stop) {
  switch (stop.why) {
    case DropFileStop::Why::kFailed:
      break;
    case DropFileStop::Why::kMissing:
      if (Inspecting(s))
        throw StartStop{stop.code, stop.ref, "Error reading System File!! (" + stop.path + ")"};
      s.console().Write(kEsc + "[0m" + kEsc + "[2J");
      s.console().Beep();
      s.console().Write(At(19, 20) + LocalColourSeq(12, 0) + "Error reading System File!!" +
                  kEsc + "[0m");
      PauseSeconds(s, 3, true);
      break;
    case DropFileStop::Why::kNoPcboardSys:
      if (Inspecting(s)) throw StartStop{0, 0, "Error reading PCBOARD.SYS (" + stop.path + ")"};
      s.console().Beep();
      s.console().Write(kCrLf + "Error reading PCBOARD.SYS" + kCrLf);
      PauseSeconds(s, 4, true);
      throw ProgramExit{0};
  }
  ErrorTrap(s, stop.code, stop.ref);
}

}  // namespace

void ReadDropFile(Session& s, DropFormat type, const DropFileReading& r) {
  const DropFileFormat* f = FormatOf(type);
  if (f == nullptr) return;
  try {
    f->read(r.door.DropFilePath, r);
  } catch (const DropFileStop& stop) {
    Report(s, stop);
  }
}

void WriteBackDropFile(Session& s, const DropFileWriting& w) {
  const DropFileFormat* f = FormatOf(w.caller.DropFileType);
  if (f == nullptr || f->write == nullptr) return;
  try {
    f->write(w);
  } catch (const DropFileStop& stop) {
    Report(s, stop);
  }
}

}  // namespace door
