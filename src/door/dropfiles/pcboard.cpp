// pcboard.cpp -- the PCBoard drop files: PCBOARD.SYS (one 128-byte record)
// and USERS.SYS (one 258- or 285-byte record, with the PCBOARD.SYS beside
// it), each read together with the BBS's PCBOARD.DAT, whose line 29 names
// the user file of 400-byte records. At exit the same records are written
// back in place, changing only the fields below; every other byte stays as
// it was read.
//
// PCBOARD.SYS, offsets from 0 (flags are "-1" on, " 0" off):
//     0 local display   9 error-correcting  40 password (12)  84 name (25)
//     2 printer        11 graphics Y/N      52 log-on minute  109 minutes left
//     4 page bell      13 locked speed (5)  54 minutes used   111 node (byte)
//     6 caller alarm   18 speed (5)         56 log-on hh:mm   125 port digit
//     8 sysop flag     23 user record       80 language (4)
//                      25 first name (15)
//
// User file record (400 bytes), offsets from 0:
//    25 city (24)       87 last call yymmdd  107 level (byte)    113 downloads
//    61 data phone (13) 98 expert            108 times on        123 comment (30)
//    74 home phone (13) 99 protocol          110 page length     185 expiry yymmdd
//                      101 last scan (6)     111 uploads
//
// USERS.SYS, offsets from 0:
//     0 version          118 home phone (14)  147 times on        220 time credit
//    39 written as 1     134 last call hh:mm  149 page length     222 expiry day
//    40 name (26)        140 expert (1: Y)    150 uploads         258 alias flag
//    66 city (25)        141 protocol         152 downloads       259 alias (26)
//    91 password (13)    145 level            154 kept (4)        (version 1500
//   104 data phone (14)                       158 comment (31)     and above)
#include <algorithm>
#include <cstdlib>

#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

namespace {
constexpr int kTag = 50;             // PCBOARD.SYS, its check and its reading
constexpr int kPcbDatRef = 51;       // PCBOARD.DAT
constexpr int kUserFileRef = 52;     // the BBS user file
constexpr int kUsersSysRef = 55;     // USERS.SYS and the PCBOARD.SYS beside it
constexpr int kWritePcbRef = 56;
constexpr int kWriteUserRef = 57;
constexpr int kWriteUsersRef = 58;
constexpr int kBadRecord = 63;

constexpr size_t kPcbSize = 128;
constexpr size_t kUserSize = 400;
constexpr size_t kUsersShort = 258;
constexpr size_t kUsersLong = 285;

int Flag(const std::string& rec, size_t offset) {
  return FlagOf(Bytes(rec, offset, 2) == "-1");
}

// The fields of the PCBOARD.SYS record both types take.
void TakePcboardSys(const DropFileReading& r, const std::string& rec, bool whole) {
  CallerInfoRecord& c = r.caller;
  r.door.LocalDisplay = Flag(rec, 0);
  c.PrinterOn = Flag(rec, 2);
  c.PageBell = Flag(rec, 4);
  c.CallerAlarm = Flag(rec, 6);
  c.SysopFlag = Text(rec, 8, 1);
  c.ErrorCorrected = Bytes(rec, 9, 2) == "-1" ? 1 : 0;
  const bool graphics = Bytes(rec, 11, 1) == "Y";
  c.GraphicsText = graphics ? "Y" : "N";
  r.door.ColourMode = graphics;
  c.PortSpeedText = Text(rec, 13, 5);
  c.BaudText = UpperCase(Text(rec, 18, 5));  // "Local" is a local session
  c.UserRecord = Int16At(rec, 23);
  c.FirstName = Text(rec, 25, 15);
  c.LogonMinute = Int16At(rec, 52);
  c.LogonTime = ControlsAsBlanks(Bytes(rec, 56, 5));
  c.MinutesAllowed = Int16At(rec, 109);
  c.NodeNumber = Byte(rec, 111);
  c.ComPort = static_cast<int>(NumberOf(Bytes(rec, 125, 1)));
  if (whole) {
    c.Password = Text(rec, 40, 12);
    c.MinutesUsed = Int16At(rec, 54);
    c.CallerName = Text(rec, 84, 25);
  }
  // Without a speed there is no caller to serve: the run ends at once.
  if (c.BaudText.empty()) throw ProgramExit{0};
}

// The user record's last call, yymmdd, as mm-dd-yy.
std::string LastCallOf(const std::string& rec) {
  const std::string last = ControlsAsBlanks(Bytes(rec, 87, 6));
  return Mid(last, 3, 2) + "-" + Mid(last, 5, 2) + "-" + Mid(last, 1, 2);
}

// A text field is written only when its value is not the one read, so a
// field nothing changed keeps its bytes (NUL padding among them).
void PutChanged(std::string* rec, size_t offset, size_t width, const std::string& value,
                const std::string& read) {
  if (value != read) PutText(rec, offset, width, value);
}

// PCBOARD.DAT names the user file (line 29) and, on line 78, whether the
// BBS goes down after this caller; then the caller's user record. Type 1
// takes every field of the record, type 2 only the dates.
void ReadPcbDatAndUser(const DropFileReading& r, const std::string& pcbDat, bool whole) {
  CallerInfoRecord& c = r.caller;
  std::vector<std::string> dat = ReadLinesOf(r.disk, pcbDat, kPcbDatRef, 119);
  if (dat.size() < 119) Fail(platform::fileerr::kPastEnd, kPcbDatRef);
  if (c.SysopFlag.empty() && NumberOf(dat[77]) == -1) c.SysopFlag = "X";
  c.Kept.userFilePath = Trim(dat[28]);
  if (c.UserRecord < 1) Fail(kBadRecord, kUserFileRef);
  const std::string rec = ReadRecord(r.disk, c.Kept.userFilePath, (c.UserRecord - 1) * int64_t{kUserSize},
                                     kUserSize, kUserFileRef);
  c.Kept.userRecord = rec;
  c.LastCallDate = LastCallOf(rec);
  c.ScanDate = Bytes(rec, 101, 6);
  c.ExpireDate = Bytes(rec, 185, 6);
  if (!whole) return;
  c.City = Text(rec, 25, 24);
  c.DataPhone = Text(rec, 61, 13);
  c.HomePhone = Text(rec, 74, 13);
  c.ExpertMode = Text(rec, 98, 1);
  c.Protocol = Text(rec, 99, 1);
  c.SecurityLevel = Byte(rec, 107);
  c.TimesOn = Int16At(rec, 108);
  c.PageLength = Byte(rec, 110);
  c.Uploads = Int16At(rec, 111);
  c.Downloads = Int16At(rec, 113);
  c.Comment = Bytes(rec, 123, 30);
}

// PCBDAT names PCBOARD.DAT when it is set; else it lies beside the drop file.
std::string PcbDatPath(const std::string& besideIt) {
  const char* env = std::getenv("PCBDAT");
  return env != nullptr && *env != '\0' ? std::string(env) : besideIt;
}

// The path with its last n characters (a file name) replaced.
std::string Beside(const std::string& path, size_t n, const std::string& name) {
  return Left(path, path.size() >= n ? path.size() - n : 0) + name;
}

// The user record with what the door and the sysop changed, in place.
void WriteUserRecord(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  const std::string& read = c.Kept.userRecord;
  std::string rec = read;
  PutChanged(&rec, 25, 24, c.City, Text(read, 25, 24));
  PutChanged(&rec, 61, 13, c.DataPhone, Text(read, 61, 13));
  PutChanged(&rec, 74, 13, c.HomePhone, Text(read, 74, 13));
  auto yymmdd = [](const std::string& d) { return Right(d, 2) + Left(d, 2) + Mid(d, 4, 2); };
  PutChanged(&rec, 87, 6, yymmdd(c.LastCallDate), yymmdd(LastCallOf(read)));
  PutChanged(&rec, 98, 1, c.ExpertMode, Text(read, 98, 1));
  PutChanged(&rec, 99, 1, c.Protocol, Text(read, 99, 1));
  PutChanged(&rec, 101, 6, c.ScanDate, Bytes(read, 101, 6));
  // One byte holds the level: one the sysop's keys took past it is kept
  // at the nearest end.
  PutByte(&rec, 107, std::clamp<int32_t>(c.SecurityLevel, 0, 255));
  PutInt16(&rec, 108, c.TimesOn);
  PutByte(&rec, 110, c.PageLength);
  PutInt16(&rec, 111, c.Uploads);
  PutInt16(&rec, 113, c.Downloads);
  PutChanged(&rec, 123, 30, c.Comment, Bytes(read, 123, 30));
  PutChanged(&rec, 185, 6, c.ExpireDate, Bytes(read, 185, 6));
  WriteRecord(w.disk, c.Kept.userFilePath, (c.UserRecord - 1) * int64_t{kUserSize}, rec,
              kWriteUserRef);
}

// A flag as PCBoard writes it: "-1" on, " 0" off.
std::string FlagText(int value) {
  std::string s = std::to_string(value);
  return s.size() < 2 ? std::string(2 - s.size(), ' ') + s : s;
}

// PCBOARD.SYS with the switches, the sysop flag and the minutes; the
// language text and every other byte stay as read.
void WritePcboardRecord(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  std::string rec = c.Kept.pcboardSys;
  PutText(&rec, 0, 2, FlagText(w.door.LocalDisplay));
  PutText(&rec, 2, 2, FlagText(c.PrinterOn));
  PutText(&rec, 4, 2, FlagText(c.PageBell));
  PutText(&rec, 6, 2, FlagText(c.CallerAlarm));
  PutChanged(&rec, 8, 1, c.SysopFlag, Text(c.Kept.pcboardSys, 8, 1));
  PutText(&rec, 11, 1, c.GraphicsText);
  PutInt16(&rec, 54, c.MinutesUsed);
  PutInt16(&rec, 109, w.door.MinutesLeft);
  WriteRecord(w.disk, c.Kept.pcboardSysPath, 0, rec, kWritePcbRef);
}

}  // namespace

int DayCount1900(const std::string& yymmdd) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int64_t yy = NumberOf(Left(yymmdd, 2));
  const int64_t mm = NumberOf(Mid(yymmdd, 3, 2));
  const int64_t dd = NumberOf(Mid(yymmdd, 5, 2));
  const int64_t months = mm >= 1 && mm <= 12 ? kDaysBefore[mm - 1] : 0;
  return static_cast<int>(yy * 36525 / 100 + dd + months);
}

void ReadPcboardSys(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kPcboardSys;
  CheckDropFile(r, path, kTag);
  c.Kept.pcboardSysPath = path;
  c.Kept.pcboardSys = ReadRecord(r.disk, path, 0, kPcbSize, kTag);
  TakePcboardSys(r, c.Kept.pcboardSys, true);
  ReadPcbDatAndUser(r, PcbDatPath(Beside(Trim(path), 3, "DAT")), true);
}

void ReadUsersSys(const std::string& path, const DropFileReading& r) {
  CallerInfoRecord& c = r.caller;
  c.DropFileType = DropFormat::kUsersSys;
  const std::string pcbSys = Beside(path, 9, "PCBOARD.SYS");
  int64_t size = 0;
  int err = r.disk.Size(pcbSys, &size);
  if (err != platform::fileerr::kOk) Fail(err, kUsersSysRef);
  if (size < static_cast<int64_t>(kPcbSize))
    throw DropFileStop{DropFileStop::Why::kNoPcboardSys, 0, 0, pcbSys};
  c.Kept.pcboardSysPath = pcbSys;
  c.Kept.pcboardSys = ReadRecord(r.disk, pcbSys, 0, kPcbSize, kUsersSysRef);
  TakePcboardSys(r, c.Kept.pcboardSys, false);
  ReadPcbDatAndUser(r, PcbDatPath(Beside(path, 9, "PCBOARD.DAT")), false);

  // Version 1500 and above has 285-byte records with the alias; Linux BBSes
  // write such files in the short form too, read as 258 bytes without it.
  err = r.disk.Size(path, &size);
  if (err != platform::fileerr::kOk) Fail(err, kUsersSysRef);
  std::string rec = ReadRecord(r.disk, path, 0, kUsersShort, kUsersSysRef);
  const bool alias = Int16At(rec, 0) >= 1500 && size >= static_cast<int64_t>(kUsersLong);
  if (alias) rec = ReadRecord(r.disk, path, 0, kUsersLong, kUsersSysRef);
  c.Kept.usersSysPath = path;
  c.Kept.usersSys = rec;
  c.CallerName = Text(rec, 40, 26);
  c.City = Text(rec, 66, 25);
  c.Password = Text(rec, 91, 13);
  c.DataPhone = Text(rec, 104, 14);
  c.HomePhone = Text(rec, 118, 14);
  c.ExpertMode = Byte(rec, 140) == 1 ? "Y" : "N";
  c.Protocol = Text(rec, 141, 1);
  c.SecurityLevel = Int16At(rec, 145);
  c.TimesOn = Int16At(rec, 147);
  c.PageLength = Byte(rec, 149);
  c.Uploads = Int16At(rec, 150);
  c.Downloads = Int16At(rec, 152);
  c.Comment = Text(rec, 158, 31);
  c.AliasName = alias && Bytes(rec, 258, 1) != "0" ? Text(rec, 259, 26) : "";
}

void WritePcboardSys(const DropFileWriting& w) {
  WriteUserRecord(w);
  WritePcboardRecord(w);
}

void WriteUsersSys(const DropFileWriting& w) {
  const CallerInfoRecord& c = w.caller;
  WriteUserRecord(w);
  WritePcboardRecord(w);
  std::string rec = c.Kept.usersSys;
  PutByte(&rec, 39, 1);
  PutText(&rec, 134, 6, Left(w.clock.TimeText(), 5));
  PutText(&rec, 141, 1, c.Protocol);
  PutInt16(&rec, 145, c.SecurityLevel);
  PutByte(&rec, 149, c.PageLength);
  PutInt16(&rec, 150, c.Uploads);
  PutInt16(&rec, 152, c.Downloads);
  PutInt16(&rec, 220, Int16At(c.Kept.usersSys, 220) + w.door.TimeAdjust);
  PutInt16(&rec, 222, DayCount1900(c.ExpireDate));
  // The alias at 259 stays as read: the door never changes it, and BBSes
  // keep their own data in those bytes.
  WriteRecord(w.disk, c.Kept.usersSysPath, 0, rec, kWriteUsersRef);
}

}  // namespace door::drop
