// callinfo_bbs.cpp -- CALLINFO.BBS, 36 lines:
//
//   1 name            13-16 kept numbers       27 kept
//   2 speed code      17 home phone            28 "LOCAL" for a local caller
//   3 city            18 last call date        29 port ("COM2")
//   4 security level  19 expert                30 birth date
//   5 minutes left    20 protocol              31 locked speed, when given
//   6 "COLOR"         21 last new-files scan   32-34 kept ("MNP" in 33:
//   7 password        22 times on                    error-correcting)
//   8 user record     23 page length           35 node, when given
//   9 minutes used    24 kept                  36 kept
//  10-12 kept (11 begins with the log-on time hh:mm)
//                     25, 26 up and downloads
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 20;
constexpr int kWriteRef = 21;
constexpr size_t kLines = 36;

// Line 2 holds a code for the usual speeds: "5" is a local caller.
struct SpeedCode {
  const char* code;
  const char* speed;
};
constexpr SpeedCode kSpeedCodes[] = {{"0", "2400"}, {"1", "300"},   {"2", "1200"},
                                     {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"}};
}  // namespace

void ReadCallinfoBbs(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kCallinfoBbs;
  Lines l{ReadLineFile(r, path, kTag, kLines, true), kTag};
  c.CallerName = l.Line(1);
  c.BaudText = l.Line(2);
  for (const SpeedCode& s : kSpeedCodes)
    if (l.Line(2) == s.code) c.BaudText = s.speed;
  c.City = l.Line(3);
  c.SecurityLevel = l.Int32(4);
  c.MinutesAllowed = l.Int16(5);
  c.GraphicsText = l.Line(6);
  r.door.ColourMode = l.Line(6) == "COLOR";
  c.Password = l.Line(7);
  c.UserRecord = l.Int16(8);
  c.MinutesUsed = l.Int16(9);
  c.LogonTime = Trim(Left(l.Line(11), 5));
  c.LogonMinute = MinuteOfTime(c.LogonTime);
  for (size_t n = 13; n <= 16; ++n) l.Int32(n);
  c.HomePhone = l.Line(17);
  c.LastCallDate = Left(l.Line(18), 8);
  for (char& ch : c.LastCallDate)
    if (ch == '/') ch = '-';
  c.ExpertMode = l.Line(19);
  c.Protocol = l.Line(20);
  c.ScanDate = l.Line(21);
  c.TimesOn = l.Int16(22);
  c.PageLength = l.Int16(23);
  c.Uploads = l.Int32(25);
  c.Downloads = l.Int32(26);
  if (UpperCase(l.Line(28)) == "LOCAL") c.BaudText = "LOCAL";
  c.PortText = l.Line(29);
  SetPort(c, PortOf(l.Line(29), kTag));
  c.BirthDate = l.Line(30);
  c.NodeNumber = 1;
  if (!l.Line(31).empty()) c.PortSpeedText = l.Line(31);
  if (l.Line(33).find("MNP") != std::string::npos) c.ErrorCorrected = -1;
  if (!l.Line(35).empty()) c.NodeNumber = std::max(1, l.Int16(35));
  r.door.LocalDisplay = -1;
  c.Kept.lines = std::move(l.lines);
}

void WriteCallinfoBbs(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::string code = c.BaudText;
  for (const SpeedCode& s : kSpeedCodes)
    if (c.BaudText == s.speed) code = s.code;
  std::vector<std::string> l = {
      ShownName(c, w.door), code, c.City, Num(c.SecurityLevel), Num(w.door.MinutesLeft),
      c.GraphicsText, c.Password, Num(c.UserRecord), Num(c.MinutesUsed),
      Kept(c, 10), Kept(c, 11), Kept(c, 12), KeptNumber(c, 13), KeptNumber(c, 14), KeptNumber(c, 15),
      KeptNumber(c, 16), c.HomePhone, Kept(c, 18), c.ExpertMode, c.Protocol, c.ScanDate,
      Num(c.TimesOn), Num(c.PageLength), Kept(c, 24), Num(c.Uploads), Num(c.Downloads),
      Kept(c, 27), Kept(c, 28), c.PortText, c.BirthDate, c.PortSpeedText, Kept(c, 32),
      Kept(c, 33), Kept(c, 34), Num(c.NodeNumber), Kept(c, 36)};
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
