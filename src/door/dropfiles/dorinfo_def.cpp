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
  CallerInfo.DropFileType = dropfile::kDorinfoDef;
  std::vector<std::string> l = ReadLineFile(path, kTag, kLines, true);
  auto line = [&](size_t n) -> const std::string& { return l[n - 1]; };
  CallerInfo.PortText = line(4);
  // "2400 BAUD,N,8,1" gives "2400"; a bare "57600" gives itself.
  const size_t blank = line(5).find(' ');
  CallerInfo.BaudText = blank == std::string::npos ? line(5) : line(5).substr(0, blank);
  SetPort(PortOf(line(4), kTag));
  CallerInfo.FirstName = line(7);
  CallerInfo.LastName = line(8);
  CallerInfo.CallerName = line(7) + " " + line(8);
  CallerInfo.City = line(9);
  CallerInfo.GraphicsText = line(10);
  Door.ColourMode = FlagOf(line(10) != "0");
  CallerInfo.SecurityLevel = Int32Of(line(11), kTag);
  CallerInfo.MinutesAllowed = Int16Of(line(12), kTag);
  // The digit after "DORINFO" in the name; DORINFO.DEF is node 1.
  CallerInfo.NodeNumber =
      std::max(1, static_cast<int>(NumberOf(Mid(Right(path, 12), 8, 1))));
  Door.LocalDisplay = -1;
  CallerInfo.PortSpeedText = CallerInfo.BaudText;
  LogonNow();
  CallerInfo.TimesOn = 1;
  CallerInfo.LastCallDate = "01-01-80";
  CallerInfo.Kept.lines = std::move(l);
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
