// door32_sys.cpp -- DOOR32.SYS, the drop file every current BBS writes:
//
//   1 comm type: 0 local or standard input and output, 1 serial, 2 telnet
//   2 comm or socket handle      7 alias
//   3 baud rate                  8 security level
//   4 BBS software and version   9 minutes left
//   5 user record number        10 emulation: 0 ASCII, 1 ANSI, 2 Avatar,
//   6 real name                    3 RIP, 4 max graphics
//                               11 node
//
// Files of fewer or more lines occur: what is there is read, and every
// line comes back as it was, but for line 9. WWIV (line 4 "WWIV 5.9.0")
// writes line 9 in seconds (2940 for 49 minutes): it is read and written
// back in seconds there.
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 32;
constexpr int kWriteRef = 33;
constexpr size_t kMaxLines = 200;
constexpr int kMaxMinutes = 32767;

// Emulation 0 is plain text; some BBSes write the word instead.
bool PlainText(const std::string& emulation) {
  if (UpperCase(emulation) == "ASCII") return true;
  return NumberOf(emulation) == 0 &&
         (emulation.empty() || terminal::StartsWithNumber(emulation));
}
// Line 4 names WWIV: the first word, whatever its letter case.
bool WwivFile(const std::string& line4) {
  const std::string name = UpperCase(Trim(line4));
  return name.rfind("WWIV", 0) == 0 &&
         (name.size() == 4 || name[4] == ' ' || name[4] == '/' ||
          (name[4] >= '0' && name[4] <= '9'));
}
}  // namespace

void ReadDoor32Sys(const std::string& path) {
  CallerInfo.DropFileType = DropFormat::kDoor32Sys;
  std::vector<std::string> raw = ReadLines(path, kTag, kMaxLines);
  const size_t count = raw.size();
  Lines l{raw, kTag};
  for (std::string& line : l.lines) line = Trim(line);
  CallerInfo.CommType = l.Int16(1);
  CallerInfo.CommHandle = l.Int32(2);
  CallerInfo.BaudText = l.Line(3);
  CallerInfo.PortSpeedText = l.Line(3);
  // Linux BBSes write comm type 0 for a remote caller on standard input and
  // output too, with his rate on line 3: only both 0 is a local session.
  if (CallerInfo.CommType == 0 && NumberOf(l.Line(3)) == 0) {
    CallerInfo.BaudText = "LOCAL";
    CallerInfo.PortSpeedText = "LOCAL";
    CallerInfo.ComPort = 0;
  } else {
    CallerInfo.ComPort = 1;
  }
  if (count >= 5) CallerInfo.UserRecord = l.Int16(5);
  if (count >= 6) CallerInfo.CallerName = l.Line(6);
  if (count >= 7) CallerInfo.AliasName = l.Line(7);
  if (count >= 8) CallerInfo.SecurityLevel = l.Int32(8);
  if (count >= 4) CallerInfo.BbsName = l.Line(4);
  if (count >= 9) {
    CallerInfo.MinutesAllowed =
        WwivFile(l.Line(4)) ? std::min<int32_t>(l.Int32(9) / 60, kMaxMinutes) : l.Int16(9);
  }
  if (count >= 10) {
    Door.AnsiMode = FlagOf(!PlainText(l.Line(10)));
    Door.ColourMode = Door.AnsiMode;
  }
  if (count >= 11) CallerInfo.NodeNumber = l.Int16(11);
  CallerInfo.TimesOn = 1;
  CallerInfo.LastCallDate = TodayMmDdYy();
  LogonNow();
  CallerInfo.Kept.lines = std::move(raw);
}

void WriteDoor32Sys() {
  std::vector<std::string> l = CallerInfo.Kept.lines;
  if (l.size() >= 9)
    l[8] = Num(WwivFile(Kept(4)) ? int64_t{Door.MinutesLeft} * 60 : Door.MinutesLeft);
  WriteLineFile(Door.DropFilePath, l, kWriteRef);
}

}  // namespace door::drop
