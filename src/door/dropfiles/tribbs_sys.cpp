// tribbs_sys.cpp -- TRIBBS.SYS, 18 lines, read as they stand (only the
// yes/no lines and the sysop's name are trimmed):
//
//   1 user record     7 minutes left   13 speed, 0 local
//   2 name            8 home phone     14 locked speed, 0 the same
//   3 password        9 city           15 kept
//   4 security level 10 birth date     16 error-correcting Y/N
//   5 expert Y/N     11 node           17 kept (BBS name)
//   6 ANSI Y/N       12 port           18 sysop's name
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 73;
constexpr int kWriteRef = 74;
constexpr size_t kLines = 18;

std::string BeforeBlank(const std::string& text) { return text.substr(0, text.find(' ')); }
}  // namespace

void ReadTribbsSys(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kTribbsSys;
  Lines l{ReadLineFile(r, path, kTag, kLines, false), kTag};
  c.UserRecord = l.Int16(1);
  c.CallerName = l.Line(2);
  if (l.Line(2).find(' ') != std::string::npos) c.FirstName = BeforeBlank(l.Line(2));
  c.Password = l.Line(3);
  c.SecurityLevel = l.Int32(4);
  c.ExpertMode = Trim(l.Line(5));
  r.door.AnsiMode = Trim(l.Line(6)) == "Y";
  c.MinutesAllowed = l.Int16(7);
  c.HomePhone = l.Line(8);
  c.City = l.Line(9);
  c.BirthDate = l.Line(10);
  c.NodeNumber = l.Int16(11);
  c.ComPort = l.Int16(12);
  c.BaudText = l.Line(13) == "0" ? "LOCAL" : l.Line(13);
  c.PortSpeedText = l.Line(14) == "0" ? c.BaudText : l.Line(14);
  c.ErrorCorrected = FlagOf(Trim(l.Line(16)) == "Y");
  c.BbsName = Trim(l.Line(17));
  // The BBS's sysop replaces the configuration's.
  r.door.SysopName = Trim(l.Line(18));
  const size_t blank = r.door.SysopName.find(' ');
  if (blank != std::string::npos) {
    r.door.SysopFirstName = r.door.SysopName.substr(0, blank);
    r.door.SysopLastName = r.door.SysopName.substr(blank + 1);
  }
  r.door.LocalDisplay = -1;
  LogonNow(r);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.Kept.lines = std::move(l.lines);
}

void WriteTribbsSys(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = {
      Num(c.UserRecord), ShownName(c, w.door), c.Password, Num(c.SecurityLevel), c.ExpertMode,
      YesNo(w.door.AnsiMode), Num(w.door.MinutesLeft), c.HomePhone, c.City,
      c.BirthDate, Num(c.NodeNumber), Num(c.ComPort),
      c.BaudText == "LOCAL" ? "0" : c.BaudText,
      c.PortSpeedText == "LOCAL" ? "0" : c.PortSpeedText, Kept(c, 15),
      YesNo(c.ErrorCorrected == -1), Kept(c, 17), w.door.SysopName};
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
