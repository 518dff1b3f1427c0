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

void ReadTribbsSys(const std::string& path) {
  CallerInfoRecord& c = CallerInfo;
  c.DropFileType = dropfile::kTribbsSys;
  std::vector<std::string> l = ReadLineFile(path, kTag, kLines, false);
  auto line = [&](size_t n) -> const std::string& { return l[n - 1]; };
  c.UserRecord = Int16Of(line(1), kTag);
  c.CallerName = line(2);
  if (line(2).find(' ') != std::string::npos) c.FirstName = BeforeBlank(line(2));
  c.Password = line(3);
  c.SecurityLevel = Int32Of(line(4), kTag);
  c.ExpertMode = Trim(line(5));
  Door.AnsiMode = FlagOf(Trim(line(6)) == "Y");
  c.MinutesAllowed = Int16Of(line(7), kTag);
  c.HomePhone = line(8);
  c.City = line(9);
  c.BirthDate = line(10);
  c.NodeNumber = Int16Of(line(11), kTag);
  c.ComPort = Int16Of(line(12), kTag);
  c.BaudText = line(13) == "0" ? "LOCAL" : line(13);
  c.PortSpeedText = line(14) == "0" ? c.BaudText : line(14);
  c.ErrorCorrected = FlagOf(Trim(line(16)) == "Y");
  // The BBS's sysop replaces the configuration's.
  Door.SysopName = Trim(line(18));
  const size_t blank = Door.SysopName.find(' ');
  if (blank != std::string::npos) {
    Door.SysopFirstName = Door.SysopName.substr(0, blank);
    Door.SysopLastName = Door.SysopName.substr(blank + 1);
  }
  Door.LocalDisplay = -1;
  LogonNow();
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.Kept.lines = std::move(l);
}

void WriteTribbsSys() {
  const CallerInfoRecord& c = CallerInfo;
  std::vector<std::string> l = {
      Num(c.UserRecord), c.CallerName, c.Password, Num(c.SecurityLevel), c.ExpertMode,
      YesNo(Door.AnsiMode == -1), Num(Door.MinutesLeft), c.HomePhone, c.City,
      c.BirthDate, Num(c.NodeNumber), Num(c.ComPort),
      c.BaudText == "LOCAL" ? "0" : c.BaudText,
      c.PortSpeedText == "LOCAL" ? "0" : c.PortSpeedText, Kept(15),
      YesNo(c.ErrorCorrected == -1), Kept(17), Door.SysopName};
  WriteLineFile(Door.DropFilePath, l, kWriteRef);
}

}  // namespace door::drop
