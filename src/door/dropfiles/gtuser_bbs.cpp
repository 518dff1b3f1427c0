// gtuser_bbs.cpp -- GTUSER.BBS, one line of blank-separated fields, read
// only (the BBS keeps the time itself). The port and node come from the
// door's configuration file.
//
//   level letter, first name, last name (";" none), -, "locked,speed",
//   "ANSI", last call date, minutes allowed, limit, ..., log-on hh:mm
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 45;

// The level of the line's first character: "0".."9" 62..53, "A".."Z"
// 52..27, "a".."z" 26..1, anything else 63.
int LevelOf(char c) {
  if (c >= '0' && c <= '9') return 62 - (c - '0');
  if (c >= 'A' && c <= 'Z') return 52 - (c - 'A');
  if (c >= 'a' && c <= 'z') return 26 - (c - 'a');
  return 63;
}
}  // namespace

void ReadGtuserBbs(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kGtuserBbs;
  const std::string line = Trim(ReadLineFile(r, path, kTag, 1, true)[0]);
  // Positions (0-based) of the nine blanks that part the fields; the one
  // after the date is looked for from two characters on. A line that has
  // fewer is not a GTUSER.BBS line.
  size_t p[10] = {};
  for (int i = 1; i <= 9; ++i) {
    const size_t from = i == 1 ? 0 : p[i - 1] + (i == 7 ? 2 : 1);
    p[i] = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (p[i] == std::string::npos) Fail(platform::fileerr::kPastEnd, kTag);
  }
  auto field = [&](int a, int b) { return Trim(line.substr(p[a], p[b] - p[a])); };

  c.SecurityLevel = LevelOf(line[0]);
  c.FirstName = field(1, 2);
  c.LastName = field(2, 3);
  if (c.LastName == ";") c.LastName = " ";
  c.CallerName = c.FirstName + " " + c.LastName;
  const std::string speed = field(4, 5);
  const size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    c.PortSpeedText = Trim(speed.substr(0, comma));
    c.BaudText = Trim(speed.substr(comma + 1));
  } else {
    c.BaudText = speed;
  }
  if (speed.find("LOCAL") != std::string::npos) c.BaudText = "LOCAL";
  if (field(5, 6) == "ANSI") r.door.ColourMode = true;
  c.LastCallDate = field(6, 7);
  const int64_t allowed = NumberOf(field(7, 8));
  const int64_t limit = NumberOf(field(8, 9));
  c.LogonTime = Right(line, 5);
  c.LogonMinute = MinuteOfTime(c.LogonTime);
  // Minutes since log-on, across midnight too.
  int64_t since = r.clock.MinuteOfDay() - c.LogonMinute;
  if (since < 0) since += 1440;
  c.MinutesAllowed = Int16Of(Num(std::min(allowed, limit) - since), kTag);
  r.door.LocalDisplay = -1;
}

}  // namespace door::drop
