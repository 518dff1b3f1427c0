// userinfo_dat.cpp -- USERINFO.DAT, 19 lines, read after the DOOR.SYS beside
// it and overriding the fields it carries:
//
//   1 name                   8 minutes left        15 alias
//   2 speed                  9 kept                16 kept
//   3, 4 kept               10, 11 kept numbers    17, 18 kept numbers
//   5 error-correcting Y/N  12 kept                19 last new-files scan
//   6 kept, begins with the 13 kept number
//     log-on time hh:mm     14 kept
//   7 kept
//
// Only USERINFO.DAT is written back; the DOOR.SYS is left as it was.
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 75;
constexpr int kWriteRef = 76;
constexpr size_t kLines = 19;
}  // namespace

void ReadUserinfoDat(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  // The DOOR.SYS of the same directory first; USERINFO.DAT overrides.
  ReadDoorSys(Left(path, path.size() - 12) + "DOOR.SYS", r);
  c.DropFileType = DropFormat::kUserinfoDat;
  Lines l{ReadLineFile(r, path, kTag, kLines, true), kTag};
  c.CallerName = l.Line(1);
  c.BaudText = l.Line(2);
  c.ErrorCorrected = l.Line(5) == "Y" ? 1 : 0;
  c.LogonTime = Trim(Left(l.Line(6), 5));
  c.LogonMinute = MinuteOfTime(c.LogonTime);
  c.MinutesAllowed = l.Int16(8);
  for (size_t n : {10, 11, 13}) l.Int16(n);
  c.AliasName = l.Line(15);
  for (size_t n : {17, 18}) l.Int32(n);
  c.ScanDate = l.Line(19);
  c.Kept.lines = std::move(l.lines);
}

void WriteUserinfoDat(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = {
      ShownName(c, w.door), c.BaudText, Kept(c, 3), Kept(c, 4), YesNo(c.ErrorCorrected == 1),
      Kept(c, 6), Kept(c, 7), Num(w.door.MinutesLeft), Kept(c, 9), KeptNumber(c, 10),
      KeptNumber(c, 11), Kept(c, 12), KeptNumber(c, 13), Kept(c, 14), c.AliasName, Kept(c, 16),
      KeptNumber(c, 17), KeptNumber(c, 18), Trim(c.ScanDate)};
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
