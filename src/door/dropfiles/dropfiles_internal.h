// dropfiles_internal.h -- what the readers and writers of the drop-file
// formats share: reading and writing line files, the conversions of their
// values, the byte fields of the binary records, and each format's pair.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/dropfiles/dropfiles.h"
#include "terminal/text.h"

// The readers and writers get every service handed in: none of them
// reaches for the platform's own.
namespace door::drop {

using terminal::NumberOf;
using terminal::PrintForm;
using terminal::Trim;
using terminal::UpperCase;

// ---- line files -------------------------------------------------------------
using terminal::ControlsAsBlanks;
using terminal::SplitLines;

// A reader's or a writer's failure: the error trap with `code` and `ref`.
[[noreturn]] void Fail(int code, int ref);

// A drop file that is not there ends the reading: its message and the
// trap with error 53 and the reader's tag.
void CheckDropFile(const DropFileReading& r, const std::string& path, int tag);

// CheckDropFile(path, tag), then up to maxLines lines of the file as they
// are, but with control bytes read as blanks. A file that cannot be read
// fails with its code and the tag.
std::vector<std::string> ReadLines(const DropFileReading& r, const std::string& path, int tag,
                                   size_t maxLines);
// The same without the check, for the files beside a drop file.
std::vector<std::string> ReadLinesOf(platform::Disk& disk, const std::string& path, int tag,
                                     size_t maxLines);
// The same, giving exactly `count` lines (a shorter file gives empty ones),
// each trimmed when `trim`.
std::vector<std::string> ReadLineFile(const DropFileReading& r, const std::string& path,
                                      int tag, size_t count, bool trim);

// The drop file replaced by the lines, each ended as its format's table
// row says. A failure fails with its code and `ref`; the old file stays
// whole.
void WriteLineFile(const DropFileWriting& w, const std::vector<std::string>& lines, int ref);

// The lines of a line file as a reader takes them: line n (1-based), and
// NumberOf line n in a 16-bit or 32-bit field, a value that does not fit
// failing with the reader's tag.
struct Lines {
  std::vector<std::string> lines;
  int tag;
  const std::string& Line(size_t n) const;
  int Int16(size_t n) const;
  int32_t Int32(size_t n) const;
};

// The path as it exists on disk (letter case of each part matched), or as
// written when nothing matches.
std::string OnDisk(platform::Disk& disk, const std::string& path);

// Line n (1-based) of what the reader kept, "" past the end; and NumberOf
// of it written back as a plain number.
const std::string& Kept(const CallerInfoRecord& c, size_t n);
std::string KeptNumber(const CallerInfoRecord& c, size_t n);

// ---- values -----------------------------------------------------------------
// NumberOf the text in a 16-bit or 32-bit field; a value that does not fit
// fails with Overflow (6) and `ref`.
int Int16Of(const std::string& text, int ref);
int32_t Int32Of(const std::string& text, int ref);
// Minute of the day of a time text: hh:mm by its first 2 and last 2
// characters, hh:mm:ss by characters 1-2 and 4-5.
int MinuteOfTime(const std::string& time);
// LogonTime := now as hh:mm, LogonMinute from it.
void LogonNow(const DropFileReading& r);
std::string TodayMmDdYy(platform::Clock& clock);

// Pieces of a text that never reach past its ends: the first n, the last n,
// and n from position `from` (1-based).
std::string Left(const std::string& text, size_t n);
std::string Right(const std::string& text, size_t n);
std::string Mid(const std::string& text, size_t from, size_t n);
bool EndsWithNoCase(const std::string& text, const std::string& ending);

std::string Num(int64_t value);          // "-5", "0", "120"
std::string SignedNum(int64_t value);    // "-5", " 0", " 120"
inline std::string YesNo(bool yes) { return yes ? "Y" : "N"; }
inline int FlagOf(bool on) { return on ? -1 : 0; }
// The port of a port line: "COM2:" and "COM2" give 2. A bare number is the
// port itself ("2"; BBSes of today write that as often).
int PortOf(const std::string& line, int ref);
// A port the door can drive is 1 to 15; any other makes the session local.
void SetPort(CallerInfoRecord& c, int port);

// ---- binary records ---------------------------------------------------------
// Reads the record of `size` bytes at `offset`; a file that cannot be read
// or holds less fails (Input Past End for the short record).
std::string ReadRecord(platform::Disk& disk, const std::string& path, int64_t offset,
                       size_t size, int ref);
void WriteRecord(platform::Disk& disk, const std::string& path, int64_t offset,
                 const std::string& bytes, int ref);
// Field access inside a record; reads past the end give zeros or nothing.
std::string Bytes(const std::string& rec, size_t offset, size_t width);
// Bytes with control bytes (NUL among them) as blanks, trimmed.
std::string Text(const std::string& rec, size_t offset, size_t width);
int Byte(const std::string& rec, size_t offset);
int Int16At(const std::string& rec, size_t offset);       // little-endian, signed
int32_t Int32At(const std::string& rec, size_t offset);
void PutText(std::string* rec, size_t offset, size_t width, const std::string& text);
void PutByte(std::string* rec, size_t offset, int64_t value);          // low 8 bits
void PutInt16(std::string* rec, size_t offset, int64_t value);  // low 16 bits

// A date yymmdd as the day count of the USERS.SYS expiry field: 365.25
// days a year after 1900 (rounded down), the days of the months before,
// the day (1 January 1900 is day 1; no leap day of the year itself).
int DayCount1900(const std::string& yymmdd);

// ---- the formats ------------------------------------------------------------
// The readers and writers of the table (dropfiles.cpp).
void ReadDoorSys(const std::string& path, const DropFileReading& r);
void WriteDoorSys(const DropFileWriting& w);
void ReadDoor32Sys(const std::string& path, const DropFileReading& r);
void WriteDoor32Sys(const DropFileWriting& w);
void ReadDorinfoDef(const std::string& path, const DropFileReading& r);
void WriteDorinfoDef(const DropFileWriting& w);
void ReadCallinfoBbs(const std::string& path, const DropFileReading& r);
void WriteCallinfoBbs(const DropFileWriting& w);
void ReadSfdoorsDat(const std::string& path, const DropFileReading& r);
void WriteSfdoorsDat(const DropFileWriting& w);
// The DOOR.SYS beside it first, then USERINFO.DAT over it.
void ReadUserinfoDat(const std::string& path, const DropFileReading& r);
void WriteUserinfoDat(const DropFileWriting& w);
void ReadTribbsSys(const std::string& path, const DropFileReading& r);
void WriteTribbsSys(const DropFileWriting& w);
void ReadGtuserBbs(const std::string& path, const DropFileReading& r);
void ReadPcboardSys(const std::string& path, const DropFileReading& r);
void WritePcboardSys(const DropFileWriting& w);
void ReadUsersSys(const std::string& path, const DropFileReading& r);
void WriteUsersSys(const DropFileWriting& w);

}  // namespace door::drop
