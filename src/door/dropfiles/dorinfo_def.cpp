// dorinfo_def.cpp -- DORINFOx.DEF, x the node digit (DORINFO.DEF is node 1):
//
//   1 BBS name                   7 first name
//   2, 3 sysop's first and last  8 last name
//   4 port ("COM1", "COM0")      9 city
//   5 speed ("2400 BAUD,N,8,1") 10 graphics (0 plain)
//   6 kept                      11 security level
//                               12 minutes left
//                               13 kept, when present
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 40;
constexpr int kWriteRef = 41;
constexpr size_t kLines = 13;
}  // namespace

void ReadDorinfoDef(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kDorinfoDef;
  Lines l{ReadLineFile(r, path, kTag, kLines, true), kTag};
  c.BbsName = l.Line(1);
  c.PortText = l.Line(4);
  // "2400 BAUD,N,8,1" gives "2400"; a bare "57600" gives itself.
  const size_t blank = l.Line(5).find(' ');
  c.BaudText = blank == std::string::npos ? l.Line(5) : l.Line(5).substr(0, blank);
  SetPort(c, PortOf(l.Line(4), kTag));
  c.FirstName = l.Line(7);
  c.LastName = l.Line(8);
  c.CallerName = l.Line(7) + " " + l.Line(8);
  c.City = l.Line(9);
  c.GraphicsText = l.Line(10);
  r.door.ColourMode = l.Line(10) != "0";
  c.SecurityLevel = l.Int32(11);
  c.MinutesAllowed = l.Int16(12);
  // The digit after "DORINFO" in the name; DORINFO.DEF is node 1.
  c.NodeNumber =
      std::max(1, static_cast<int>(NumberOf(Mid(Right(path, 12), 8, 1))));
  r.door.LocalDisplay = -1;
  c.PortSpeedText = c.BaudText;
  LogonNow(r);
  c.TimesOn = 1;
  c.LastCallDate = "01-01-80";
  c.Kept.lines = std::move(l.lines);
}

void WriteDorinfoDef(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = {
      Kept(c, 1), Kept(c, 2), Kept(c, 3), w.door.LocalMode ? "COM0" : c.PortText,
      Kept(c, 5), Kept(c, 6), c.FirstName, c.LastName, c.City, c.GraphicsText,
      SignedNum(c.SecurityLevel), SignedNum(w.door.MinutesLeft)};
  if (!Kept(c, 13).empty()) l.push_back(Kept(c, 13));
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
