// door_sys.cpp -- DOOR.SYS, the line file most BBSes write: 31, 33 or 52
// lines, read into CallerInfo and written back in the same layout.
//
//   1 port ("COM1:")       19 minutes left          37 event time
//   2 speed                20 graphics ("GR")       38 error-correcting Y/N
//   3 data bits            21 page length           39, 40 kept
//   4 node                 22 expert Y/N            41 default colour
//   5 locked port speed    23 conferences           42 time credits
//   6 local display Y/N    24 conference left       43 last new-files scan
//   7 printer Y/N          25 expiry date           44 log-on time
//   8 page bell Y/N        26 user record           45 time of last call
//   9 caller alarm Y/N     27 protocol              46-49 kept numbers
//  10 name  11 city        28, 29 up/downloads      50 comment
//  12 home  13 data phone  30, 31 daily totals      51, 52 kept numbers
//  14 password             32 birth date
//  15 security level       33 main directory
//  16 times on             34 general directory
//  17 last call date       35 sysop's name
//  18 seconds left         36 alias
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 30;
constexpr int kWriteRef = 31;
constexpr size_t kLines = 52;

int Flag(const std::string& line) { return FlagOf(line == "Y"); }
}  // namespace

void ReadDoorSys(const std::string& path) {
  CallerInfo.DropFileType = DropFormat::kDoorSys;
  // As many lines as the file has: its length says how long it comes back.
  std::vector<std::string> read = ReadLines(path, kTag, kLines);
  for (std::string& line : read) line = Trim(line);
  Lines l{std::move(read), kTag};
  CallerInfo.PortText = l.Line(1);
  CallerInfo.BaudText = l.Line(2);
  SetPort(PortOf(l.Line(1), kTag));  // "COM0:" marks a local session
  l.Int16(3);
  CallerInfo.NodeNumber = l.Int16(4);
  CallerInfo.PortSpeedText = l.Line(5);
  Door.LocalDisplay = Flag(l.Line(6));
  CallerInfo.PrinterOn = Flag(l.Line(7));
  CallerInfo.PageBell = Flag(l.Line(8));
  CallerInfo.CallerAlarm = Flag(l.Line(9));
  CallerInfo.CallerName = l.Line(10);
  CallerInfo.City = l.Line(11);
  CallerInfo.HomePhone = l.Line(12);
  CallerInfo.DataPhone = l.Line(13);
  CallerInfo.Password = l.Line(14);
  CallerInfo.SecurityLevel = l.Int32(15);
  CallerInfo.TimesOn = l.Int16(16);
  CallerInfo.LastCallDate = Left(l.Line(17), 2) + "-" + Mid(l.Line(17), 4, 2) + "-" +
                            Right(l.Line(17), 2);
  CallerInfo.MinutesAllowed = l.Int16(19);
  CallerInfo.GraphicsText = UpperCase(l.Line(20));
  Door.ColourMode = FlagOf(CallerInfo.GraphicsText == "GR" || CallerInfo.GraphicsText == "RIP");
  CallerInfo.PageLength = l.Int16(21);
  CallerInfo.ExpertMode = l.Line(22);
  CallerInfo.ExpireDate = l.Line(25);
  CallerInfo.UserRecord = l.Int16(26);
  CallerInfo.Protocol = l.Line(27);
  CallerInfo.Uploads = l.Int32(28);
  CallerInfo.Downloads = l.Int32(29);
  l.Int32(30);
  l.Int32(31);
  CallerInfo.BirthDate = l.Line(32);
  CallerInfo.AliasName = l.Line(36);
  CallerInfo.ErrorCorrected = l.Line(38) == "Y" ? 1 : 0;
  l.Int16(41);
  l.Int16(42);
  CallerInfo.ScanDate = l.Line(43);
  CallerInfo.LogonTime = l.Line(44);
  CallerInfo.LogonMinute = MinuteOfTime(l.Line(44));
  l.Int16(46);
  for (size_t n = 47; n <= 49; ++n) l.Int32(n);
  CallerInfo.Comment = l.Line(50);
  l.Int16(51);
  l.Int16(52);
  if (CallerInfo.LogonTime.empty()) LogonNow();
  CallerInfo.Kept.lines = std::move(l.lines);
}

void WriteDoorSys() {
  const CallerInfoRecord& c = CallerInfo;
  std::vector<std::string> l = {
      c.PortText, Kept(2), KeptNumber(3), Num(c.NodeNumber), c.PortSpeedText,
      YesNo(Door.LocalDisplay == -1), YesNo(c.PrinterOn == -1),
      YesNo(c.PageBell == -1), YesNo(c.CallerAlarm == -1),
      c.CallerName, c.City, c.HomePhone, c.DataPhone, c.Password,
      Num(c.SecurityLevel), Num(c.TimesOn), c.LastCallDate, Kept(18),
      Num(Door.MinutesLeft), c.GraphicsText, Num(c.PageLength), c.ExpertMode,
      Kept(23), Kept(24), c.ExpireDate, Num(c.UserRecord), c.Protocol,
      Num(c.Uploads), Num(c.Downloads), KeptNumber(30), KeptNumber(31), c.BirthDate};
  // A file of 31 or 32 lines comes back with 32, one of 33 with 33, and a
  // longer one with all 52, whatever its lines 33 and 34 hold (a BBS
  // without DOS directories leaves them empty).
  const size_t count = CallerInfo.Kept.lines.size();
  if (count >= 33) {
    l.push_back(Kept(33));
    if (count >= 34) {
      const std::vector<std::string> rest = {
          Kept(34), Kept(35), c.AliasName, Kept(37), YesNo(c.ErrorCorrected == 1),
          Kept(39), Kept(40), KeptNumber(41), KeptNumber(42), c.ScanDate,
          c.LogonTime, Kept(45), KeptNumber(46), KeptNumber(47), KeptNumber(48),
          KeptNumber(49), c.Comment, KeptNumber(51), KeptNumber(52)};
      l.insert(l.end(), rest.begin(), rest.end());
    }
  }
  WriteLineFile(Door.DropFilePath, l, kWriteRef);
}

}  // namespace door::drop
