// line_files.cpp -- reading and writing the line-based drop files and the
// conversions their values share.
#include <cmath>
#include <cstdint>
#include <limits>

#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

using terminal::StartsWithNumber;

std::string OnDisk(const std::string& path) {
  std::optional<std::string> found = Dsk().Find(path);
  return found ? *found : path;
}

std::vector<std::string> ReadLines(const std::string& path, int tag, size_t maxLines) {
  CheckDropFile(path, tag);
  return ReadLinesOf(path, tag, maxLines);
}

std::vector<std::string> ReadLinesOf(const std::string& path, int tag, size_t maxLines) {
  std::string bytes;
  int err = Dsk().Read(path, &bytes);
  if (err != platform::fileerr::kOk) ErrorTrap(err, tag);
  std::vector<std::string> lines = SplitLines(bytes, maxLines);
  // A name or a city holds no control byte, and none of them may act on
  // the sysop's screen.
  for (std::string& line : lines) line = ControlsAsBlanks(line);
  return lines;
}

std::vector<std::string> ReadLineFile(const std::string& path, int tag,
                                      size_t count, bool trim) {
  std::vector<std::string> lines = ReadLines(path, tag, count);
  if (trim)
    for (std::string& line : lines) line = Trim(line);
  // ReadLines stops at count lines, so this only pads. ReadGtuserBbs relies on it when it takes
  // element 0, even of an empty file.
  lines.resize(count);
  return lines;
}

void WriteLineFile(const std::string& path, const std::vector<std::string>& lines,
                   int ref) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kCrLf;
  int err = Dsk().Replace(OnDisk(path), bytes);
  if (err != platform::fileerr::kOk) ErrorTrap(err, ref);
}

namespace {
const std::string& LineOf(const std::vector<std::string>& lines, size_t n) {
  static const std::string kEmpty;
  return n >= 1 && n <= lines.size() ? lines[n - 1] : kEmpty;
}
}  // namespace

const std::string& Lines::Line(size_t n) const { return LineOf(lines, n); }
int Lines::Int16(size_t n) const { return Int16Of(Line(n), tag); }
int32_t Lines::Int32(size_t n) const { return Int32Of(Line(n), tag); }

const std::string& Kept(size_t n) { return LineOf(CallerInfo.Kept.lines, n); }

// Has no range check of its own. The readers call Int16 or Int32 on these lines and drop the
// result, so a value that does not fit has already ended the run at reading.
std::string KeptNumber(size_t n) { return Num(NumberOf(Kept(n))); }

namespace {
constexpr int kOverflow = 6;

// Rounded as NumberOf rounds; a number of any size is seen to overflow.
template <typename T>
T FieldOf(const std::string& text, int ref) {
  const double v = std::nearbyint(terminal::NumberValue(text));
  // Tested as a double before the cast, which is undefined for a value out of range; the negated
  // form also catches NaN. In 16 bits 32767.4 rounds to 32767 and passes, 40000 ends in the trap.
  if (!(v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()))
    ErrorTrap(kOverflow, ref);
  return static_cast<T>(v);
}
}  // namespace

int Int16Of(const std::string& text, int ref) { return FieldOf<int16_t>(text, ref); }
int32_t Int32Of(const std::string& text, int ref) { return FieldOf<int32_t>(text, ref); }

int MinuteOfTime(const std::string& time) {
  // "23:45" gives 23 * 60 + 45 = 1425. "09:05:30" is longer than 5, so its minutes come from
  // position 4 and the result is 545, not 570 from the seconds.
  const std::string minutes = time.size() > 5 ? Mid(time, 4, 2) : Right(time, 2);
  return static_cast<int>(NumberOf(Left(time, 2)) * 60 + NumberOf(minutes));
}

void LogonNow() {
  CallerInfo.LogonTime = Left(Clk().TimeText(), 5);
  // Taken from the shortened text, so the minute and the shown time cannot differ.
  CallerInfo.LogonMinute = MinuteOfTime(CallerInfo.LogonTime);
}

std::string TodayMmDdYy() {
  const std::string date = Clk().DateText();  // mm-dd-yyyy
  return Left(date, 6) + Right(date, 2);
}

std::string Left(const std::string& text, size_t n) { return text.substr(0, n); }

std::string Right(const std::string& text, size_t n) {
  // The test keeps the unsigned subtraction from wrapping when n exceeds the length.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string Mid(const std::string& text, size_t from, size_t n) {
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
  // PrintForm ends in one character more than the file wants; its leading sign place stays.
  s.pop_back();
  return s;
}

int PortOf(const std::string& line, int ref) {
  // "COM2:" is read from its fourth character, "2:", and gives 2; "COM0:" gives 0, which SetPort
  // turns into a local session.
  return Int16Of(StartsWithNumber(line) ? line : Mid(line, 4, line.size()), ref);
}

// Call it after BaudText has been set, as the readers do: for a local port it overwrites the speed
// with "LOCAL", and a later assignment would lose that mark.
void SetPort(int port) {
  CallerInfo.ComPort = port;
  if (port < 1 || port > 15) {
    CallerInfo.ComPort = 0;
    CallerInfo.BaudText = "LOCAL";
  }
}

}  // namespace door::drop
