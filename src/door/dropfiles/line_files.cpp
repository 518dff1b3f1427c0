// line_files.cpp -- reading and writing the line-based drop files and the
// conversions their values share.
#include <cmath>
#include <cstdint>
#include <limits>

#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

using terminal::StartsWithNumber;

// The path stays empty because Report passes just the code and the ref of a kFailed stop on to
// ErrorTrap.
void Fail(int code, int ref) {
  throw DropFileStop{DropFileStop::Why::kFailed, code, ref, ""};
}

void CheckDropFile(const DropFileReading& r, const std::string& path, int tag) {
  if (!r.disk.Exists(path))
    throw DropFileStop{DropFileStop::Why::kMissing, platform::fileerr::kNotFound, tag, path};
}

std::string OnDisk(platform::Disk& disk, const std::string& path) {
  std::optional<std::string> found = disk.Find(path);
  return found ? *found : path;
}

std::vector<std::string> ReadLines(const DropFileReading& r, const std::string& path, int tag,
                                   size_t maxLines) {
  // The check comes before the read so that an absent drop file stops with kMissing and gets its
  // own screen, not the plain trap that a failed read leads to.
  CheckDropFile(r, path, tag);
  return ReadLinesOf(r.disk, path, tag, maxLines);
}

std::vector<std::string> ReadLinesOf(platform::Disk& disk, const std::string& path, int tag,
                                     size_t maxLines) {
  std::string bytes;
  int err = disk.Read(path, &bytes);
  if (err != platform::fileerr::kOk) Fail(err, tag);
  std::vector<std::string> lines = SplitLines(bytes, maxLines);
  // A name or a city holds no control byte, and none of them may act on
  // the sysop's screen.
  for (std::string& line : lines) line = ControlsAsBlanks(line);
  return lines;
}

std::vector<std::string> ReadLineFile(const DropFileReading& r, const std::string& path,
                                      int tag, size_t count, bool trim) {
  std::vector<std::string> lines = ReadLines(r, path, tag, count);
  if (trim)
    for (std::string& line : lines) line = Trim(line);
  // Pads a short file after the trimming, so callers may index up to count without a check:
  // ReadGtuserBbs takes element 0 even of an empty file.
  lines.resize(count);
  return lines;
}

void WriteLineFile(const DropFileWriting& w, const std::vector<std::string>& lines, int ref) {
  // Needs a format that has a table row and a text lineEnd. The binary formats hold nullptr there,
  // which must not reach this std::string.
  const std::string end = FormatOf(w.caller.DropFileType)->lineEnd;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  // Whole or not at all, but not forced to the disk: the BBS reads it back
  // the moment the door ends and writes a new one for the next call.
  int err = w.disk.Rewrite(OnDisk(w.disk, w.door.DropFilePath), bytes);
  if (err != platform::fileerr::kOk) Fail(err, ref);
}

namespace {
const std::string& LineOf(const std::vector<std::string>& lines, size_t n) {
  // Static because a reference to it is returned and has to outlive the call.
  static const std::string kEmpty;
  return n >= 1 && n <= lines.size() ? lines[n - 1] : kEmpty;
}
}  // namespace

const std::string& Lines::Line(size_t n) const { return LineOf(lines, n); }
int Lines::Int16(size_t n) const { return Int16Of(Line(n), tag); }
int32_t Lines::Int32(size_t n) const { return Int32Of(Line(n), tag); }

const std::string& Kept(const CallerInfoRecord& c, size_t n) {
  return LineOf(c.Kept.lines, n);
}

std::string KeptNumber(const CallerInfoRecord& c, size_t n) {
  return Num(NumberOf(Kept(c, n)));
}

namespace {
constexpr int kOverflow = 6;

// Rounded as NumberOf rounds; a number of any size is seen to overflow.
template <typename T>
T FieldOf(const std::string& text, int ref) {
  const double v = std::nearbyint(terminal::NumberValue(text));
  // Tested on the rounded double before the cast, since casting a value outside T is undefined.
  // The negated form makes a NaN fail too. For 16 bits 32767.4 rounds to 32767 and passes, while
  // 32768 fails.
  if (!(v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()))
    Fail(kOverflow, ref);
  return static_cast<T>(v);
}
}  // namespace

int Int16Of(const std::string& text, int ref) { return FieldOf<int16_t>(text, ref); }
int32_t Int32Of(const std::string& text, int ref) { return FieldOf<int32_t>(text, ref); }

int MinuteOfTime(const std::string& time) {
  // "23:15" has five characters, so the last two give 15 and the result is 23 * 60 + 15 = 1395;
  // "23:15:40" is longer and takes its 15 from position 4.
  const std::string minutes = time.size() > 5 ? Mid(time, 4, 2) : Right(time, 2);
  return static_cast<int>(NumberOf(Left(time, 2)) * 60 + NumberOf(minutes));
}

void LogonNow(const DropFileReading& r) {
  r.caller.LogonTime = Left(r.clock.TimeText(), 5);
  r.caller.LogonMinute = MinuteOfTime(r.caller.LogonTime);
}

std::string TodayMmDdYy(platform::Clock& clock) {
  const std::string date = clock.DateText();  // mm-dd-yyyy
  // "03-09-2024" gives "03-09-" and "24", joined as "03-09-24".
  return Left(date, 6) + Right(date, 2);
}

std::string Left(const std::string& text, size_t n) { return text.substr(0, n); }

std::string Right(const std::string& text, size_t n) {
  // Without the length test the unsigned subtraction would wrap for a short text and substr would
  // throw.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string Mid(const std::string& text, size_t from, size_t n) {
  // Position 0 would wrap in from - 1, and a start past the end gives "" instead of an exception.
  // substr itself cuts n to what is left.
  if (from < 1 || from > text.size()) return "";
  return text.substr(from - 1, n);
}

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         UpperCase(Right(text, ending.size())) == UpperCase(ending);
}

std::string Num(int64_t value) { return std::to_string(value); }

std::string SignedNum(int64_t value) {
  std::string s = PrintForm(value);
  // Drops the last character of PrintForm's text but keeps the leading sign or blank, so 120
  // becomes " 120".
  s.pop_back();
  return s;
}

int PortOf(const std::string& line, int ref) {
  // Skips the three letters before the number, so "COM12" is read from "12"; a bare "2" is used
  // whole, as nothing stands at its position 4.
  return Int16Of(StartsWithNumber(line) ? line : Mid(line, 4, line.size()), ref);
}

void SetPort(CallerInfoRecord& c, int port) {
  c.ComPort = port;
  if (port < 1 || port > 15) {
    c.ComPort = 0;
    // Replaces the speed already read, so readers set BaudText before calling this; set
    // afterwards, it would wipe out the "LOCAL" mark.
    c.BaudText = "LOCAL";
  }
}

}  // namespace door::drop
