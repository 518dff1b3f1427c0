// sfdoors_dat.cpp -- SFDOORS.DAT, 32 or 33 lines:
//
//   1 user record      10 "TRUE" for ANSI       21 "TRUE" error-correcting
//   2 name             11 security level        22, 23 kept
//   3 password         12, 13 up and downloads  24 node
//   4 first name       14 kept number           25-30 kept numbers
//   5 speed, 0 local   15 log-on, seconds after 31 home phone
//   6 port                midnight              32 city
//   7 minutes left     16 kept number           33 kept, when present
//   8 kept number      17-20 kept
//   9 kept
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 120;
constexpr int kWriteRef = 121;
constexpr size_t kLines = 33;
}  // namespace

void ReadSfdoorsDat(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kSfdoorsDat;
  r.door.LocalDisplay = -1;
  c.LastCallDate = TodayMmDdYy(r.clock);
  LogonNow(r);
  c.TimesOn = 1;
  Lines l{ReadLineFile(r, path, kTag, kLines, true), kTag};
  c.UserRecord = l.Int16(1);
  c.CallerName = l.Line(2);
  c.Password = l.Line(3);
  c.FirstName = l.Line(4);
  c.BaudText = NumberOf(l.Line(5)) == 0 ? "LOCAL" : l.Line(5);
  c.ComPort = l.Int16(6);
  c.MinutesAllowed = l.Int16(7);
  l.Int32(8);
  if (UpperCase(l.Line(10)) == "TRUE") {
    r.door.AnsiMode = true;
    r.door.ColourMode = true;
  }
  c.SecurityLevel = l.Int32(11);
  c.Uploads = l.Int32(12);
  c.Downloads = l.Int32(13);
  l.Int16(14);
  // Seconds after midnight, shown as hours and minutes without leading
  // zeros (3900 is "1:5"); the minute of the day stays the clock's.
  const int32_t logon = l.Int32(15);
  c.LogonTime = Num(logon / 3600) + ":" + Num(logon % 3600 / 60);
  l.Int32(16);
  if (UpperCase(l.Line(21)) == "TRUE") c.ErrorCorrected = 1;
  c.NodeNumber = l.Int16(24);
  for (size_t n = 25; n <= 30; ++n) l.Int32(n);
  c.HomePhone = l.Line(31);
  c.City = l.Line(32);
  c.Kept.lines = std::move(l.lines);
}

void WriteSfdoorsDat(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::vector<std::string> l = {
      Num(c.UserRecord), ShownName(c, w.door), c.Password, c.FirstName,
      c.BaudText == "LOCAL" ? "0" : c.BaudText, Num(c.ComPort), Num(w.door.MinutesLeft),
      KeptNumber(c, 8), Kept(c, 9), Kept(c, 10), Num(c.SecurityLevel), Num(c.Uploads),
      Num(c.Downloads), KeptNumber(c, 14), KeptNumber(c, 15), KeptNumber(c, 16), Kept(c, 17),
      Kept(c, 18), Kept(c, 19), Kept(c, 20), c.ErrorCorrected == 1 ? "TRUE" : "FALSE",
      Kept(c, 22), Kept(c, 23), Num(c.NodeNumber), KeptNumber(c, 25), KeptNumber(c, 26),
      KeptNumber(c, 27), KeptNumber(c, 28), KeptNumber(c, 29), KeptNumber(c, 30), c.HomePhone,
      c.City};
  if (!Kept(c, 33).empty()) l.push_back(Kept(c, 33));
  WriteLineFile(w, l, kWriteRef);
}

}  // namespace door::drop
