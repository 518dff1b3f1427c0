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
// line comes back as it was, but for line 9.
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 32;
constexpr int kWriteRef = 33;
constexpr size_t kMaxLines = 200;

// Emulation 0 is plain text; some BBSes write the word instead.
bool PlainText(const std::string& emulation) {
  if (UpperCase(emulation) == "ASCII") return true;
  return NumberOf(emulation) == 0 &&
         (emulation.empty() || terminal::StartsWithNumber(emulation));
}
}  // namespace

void ReadDoor32Sys(const std::string& path) {
  CallerInfo.DropFileType = dropfile::kDoor32Sys;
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
  if (count >= 9) CallerInfo.MinutesAllowed = l.Int16(9);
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
  if (l.size() >= 9) l[8] = Num(Door.MinutesLeft);
  WriteLineFile(Door.DropFilePath, l, kWriteRef);
}

}  // namespace door::drop
