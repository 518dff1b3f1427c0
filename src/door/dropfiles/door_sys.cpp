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

void ReadDoorSys(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kDoorSys;
  // As many lines as the file has: its length says how long it comes back.
  std::vector<std::string> read = ReadLines(r, path, kTag, kLines);
  for (std::string& line : read) line = Trim(line);
  Lines l{std::move(read), kTag};
  c.PortText = l.Line(1);
  c.BaudText = l.Line(2);
  SetPort(c, PortOf(l.Line(1), kTag));  // "COM0:" marks a local session
  l.Int16(3);
  c.NodeNumber = l.Int16(4);
  c.PortSpeedText = l.Line(5);
  r.door.LocalDisplay = Flag(l.Line(6));
  c.PrinterOn = Flag(l.Line(7));
  c.PageBell = Flag(l.Line(8));
  c.CallerAlarm = Flag(l.Line(9));
  c.CallerName = l.Line(10);
  c.City = l.Line(11);
  c.HomePhone = l.Line(12);
  c.DataPhone = l.Line(13);
  c.Password = l.Line(14);
  c.SecurityLevel = l.Int32(15);
  c.TimesOn = l.Int16(16);
  c.LastCallDate = Left(l.Line(17), 2) + "-" + Mid(l.Line(17), 4, 2) + "-" +
                            Right(l.Line(17), 2);
  c.MinutesAllowed = l.Int16(19);
  c.GraphicsText = UpperCase(l.Line(20));
  r.door.ColourMode = c.GraphicsText == "GR" || c.GraphicsText == "RIP";
  c.PageLength = l.Int16(21);
  c.ExpertMode = l.Line(22);
  c.ExpireDate = l.Line(25);
  c.UserRecord = l.Int16(26);
  c.Protocol = l.Line(27);
  c.Uploads = l.Int32(28);
  c.Downloads = l.Int32(29);
  l.Int32(30);
  l.Int32(31);
  c.BirthDate = l.Line(32);
  c.AliasName = l.Line(36);
  c.ErrorCorrected = l.Line(38) == "Y" ? 1 : 0;
  l.Int16(41);
  l.Int16(42);
  c.ScanDate = l.Line(43);
  c.LogonTime = l.Line(44);
  c.LogonMinute = MinuteOfTime(l.Line(44));
  l.Int16(46);
  for (size_t n = 47; n <= 49; ++n) l.Int32(n);
  c.Comment = l.Line(50);
  l.Int16(51);
  l.Int16(52);
  if (c.LogonTime.empty()) LogonNow(r);
  c.Kept.lines = std::move(l.lines);
}

void WriteDoorSys(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = {
      c.PortText, Kept(c, 2), KeptNumber(c, 3), Num(c.NodeNumber), c.PortSpeedText,
      YesNo(w.door.LocalDisplay == -1), YesNo(c.PrinterOn == -1),
      YesNo(c.PageBell == -1), YesNo(c.CallerAlarm == -1),
      ShownName(c, w.door), c.City, c.HomePhone, c.DataPhone, c.Password,
      Num(c.SecurityLevel), Num(c.TimesOn), c.LastCallDate, Kept(c, 18),
      Num(w.door.MinutesLeft), c.GraphicsText, Num(c.PageLength), c.ExpertMode,
      Kept(c, 23), Kept(c, 24), c.ExpireDate, Num(c.UserRecord), c.Protocol,
      Num(c.Uploads), Num(c.Downloads), KeptNumber(c, 30), KeptNumber(c, 31), c.BirthDate};
  // A file of 31 or 32 lines comes back with 32, one of 33 with 33, and a
  // longer one with all 52, whatever its lines 33 and 34 hold (a BBS
  // without DOS directories leaves them empty).
  const size_t count = c.Kept.lines.size();
  if (count >= 33) {
    l.push_back(Kept(c, 33));
    if (count >= 34) {
      const std::vector<std::string> rest = {
          Kept(c, 34), Kept(c, 35), c.AliasName, Kept(c, 37), YesNo(c.ErrorCorrected == 1),
          Kept(c, 39), Kept(c, 40), KeptNumber(c, 41), KeptNumber(c, 42), c.ScanDate,
          c.LogonTime, Kept(c, 45), KeptNumber(c, 46), KeptNumber(c, 47), KeptNumber(c, 48),
          KeptNumber(c, 49), c.Comment, KeptNumber(c, 51), KeptNumber(c, 52)};
      l.insert(l.end(), rest.begin(), rest.end());
    }
  }
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
