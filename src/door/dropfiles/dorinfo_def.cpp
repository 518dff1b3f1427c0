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

void ReadDorinfoDef(const std::string& path) {
  CallerInfo.DropFileType = DropFormat::kDorinfoDef;
  Lines l{ReadLineFile(path, kTag, kLines, true), kTag};
  CallerInfo.BbsName = l.Line(1);
  CallerInfo.PortText = l.Line(4);
  // "2400 BAUD,N,8,1" gives "2400"; a bare "57600" gives itself.
  const size_t blank = l.Line(5).find(' ');
  CallerInfo.BaudText = blank == std::string::npos ? l.Line(5) : l.Line(5).substr(0, blank);
  SetPort(PortOf(l.Line(4), kTag));
  CallerInfo.FirstName = l.Line(7);
  CallerInfo.LastName = l.Line(8);
  CallerInfo.CallerName = l.Line(7) + " " + l.Line(8);
  CallerInfo.City = l.Line(9);
  CallerInfo.GraphicsText = l.Line(10);
  Door.ColourMode = FlagOf(l.Line(10) != "0");
  CallerInfo.SecurityLevel = l.Int32(11);
  CallerInfo.MinutesAllowed = l.Int16(12);
  // The digit after "DORINFO" in the name; DORINFO.DEF is node 1.
  CallerInfo.NodeNumber =
      std::max(1, static_cast<int>(NumberOf(Mid(Right(path, 12), 8, 1))));
  Door.LocalDisplay = -1;
  CallerInfo.PortSpeedText = CallerInfo.BaudText;
  LogonNow();
  CallerInfo.TimesOn = 1;
  CallerInfo.LastCallDate = "01-01-80";
  CallerInfo.Kept.lines = std::move(l.lines);
}

void WriteDorinfoDef() {
  const CallerInfoRecord& c = CallerInfo;
  std::vector<std::string> l = {
      Kept(1), Kept(2), Kept(3), Door.LocalMode == 1 ? "COM0" : c.PortText,
      Kept(5), Kept(6), c.FirstName, c.LastName, c.City, c.GraphicsText,
      SignedNum(c.SecurityLevel), SignedNum(Door.MinutesLeft)};
  if (!Kept(13).empty()) l.push_back(Kept(13));
  WriteLineFile(Door.DropFilePath, l, kWriteRef);
}

}  // namespace door::drop
