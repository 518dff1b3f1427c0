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

void ReadDoor32Sys(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kDoor32Sys;
  std::vector<std::string> raw = ReadLines(r, path, kTag, kMaxLines);
  const size_t count = raw.size();
  Lines l{raw, kTag};
  for (std::string& line : l.lines) line = Trim(line);
  c.CommType = l.Int16(1);
  c.CommHandle = l.Int32(2);
  c.BaudText = l.Line(3);
  c.PortSpeedText = l.Line(3);
  // Linux BBSes write comm type 0 for a remote caller on standard input and
  // output too, with his rate on line 3: only both 0 is a local session.
  if (c.CommType == 0 && NumberOf(l.Line(3)) == 0) {
    c.BaudText = "LOCAL";
    c.PortSpeedText = "LOCAL";
    c.ComPort = 0;
  } else {
    c.ComPort = 1;
  }
  if (count >= 5) c.UserRecord = l.Int16(5);
  if (count >= 6) c.CallerName = l.Line(6);
  if (count >= 7) c.AliasName = l.Line(7);
  if (count >= 8) c.SecurityLevel = l.Int32(8);
  if (count >= 4) c.BbsName = l.Line(4);
  if (count >= 9) {
    c.MinutesAllowed =
        WwivFile(l.Line(4)) ? std::min<int32_t>(l.Int32(9) / 60, kMaxMinutes) : l.Int16(9);
  }
  if (count >= 10) {
    r.door.AnsiMode = !PlainText(l.Line(10));
    r.door.ColourMode = r.door.AnsiMode;
  }
  if (count >= 11) c.NodeNumber = l.Int16(11);
  c.TimesOn = 1;
  c.LastCallDate = TodayMmDdYy(r.clock);
  LogonNow(r);
  c.Kept.lines = std::move(raw);
}

void WriteDoor32Sys(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = c.Kept.lines;
  if (l.size() >= 9)
    l[8] = Num(WwivFile(Kept(c, 4)) ? int64_t{w.door.MinutesLeft} * 60 : w.door.MinutesLeft);
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
