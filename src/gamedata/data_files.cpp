// data_files.cpp -- the formats of the game's files: exact decimal money,
// money text, list input and the quoted form, day numbers, players.dat
// records and whole-file access through the platform's disk.
#include "gamedata/data_files.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace gamedata {

namespace {

// ---- Decimal numbers ---------------------------------------------------------

// A decimal number as written: sign, significant digits (no leading zeros)
// and the power of ten that scales them, so value = digits x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int64_t exponent = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans the number that starts at text[i]: sign, digits, point, fraction,
// exponent (E or D, as list input accepts them; only taken when digits
// follow). Returns the length scanned, 0 when no number starts there.
size_t ScanNumber(std::string_view text, size_t i, Decimal* out) {
  Decimal d;
  size_t j = i;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
    d.negative = text[j] == '-';
    ++j;
  }
  size_t mantissaDigits = 0;
  int64_t fractionDigits = 0;
  auto takeDigit = [&](char c) {
    ++mantissaDigits;
    if (d.digits.empty() && c == '0') return;  // leading zeros carry nothing
    d.digits.push_back(c);
  };
  while (j < text.size() && IsDigit(text[j])) takeDigit(text[j++]);
  if (j < text.size() && text[j] == '.') {
    ++j;
    while (j < text.size() && IsDigit(text[j])) {
      takeDigit(text[j++]);
      ++fractionDigits;
    }
  }
  if (mantissaDigits == 0) return 0;
  // Every fraction digit scales, also the leading zeros dropped above.
  int64_t exponent = -fractionDigits;
  if (j < text.size() && (text[j] == 'e' || text[j] == 'E' || text[j] == 'd' ||
                          text[j] == 'D')) {
    size_t k = j + 1;
    bool expNegative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      expNegative = text[k] == '-';
      ++k;
    }
    size_t expStart = k;
    int64_t e = 0;
    while (k < text.size() && IsDigit(text[k])) {
      if (e < 1000000000) e = e * 10 + (text[k] - '0');  // saturates
      ++k;
    }
    if (k > expStart) {
      exponent += expNegative ? -e : e;
      j = k;
    }
  }
  d.exponent = exponent;
  *out = d;
  return j - i;
}

enum class NumberStatus { kOk, kNotNumber, kOverflow };

// Exact conversion to ten-thousandths, the dropped digits rounded half away
// from zero.
NumberStatus ToCurrency(const Decimal& d, Currency* out) {
  if (d.digits.empty()) {
    *out = 0;
    return NumberStatus::kOk;
  }
  const uint64_t limit =
      d.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  const int64_t scale = d.exponent + 4;  // power of ten of the last digit
  const int64_t count = static_cast<int64_t>(d.digits.size());
  // Digits kept before the point of the ten-thousandths.
  const int64_t keep = count + std::min<int64_t>(scale, 0);
  if (keep + std::max<int64_t>(scale, 0) > 19) return NumberStatus::kOverflow;
  uint64_t value = 0;
  auto push = [&](uint64_t digit) {
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
    return true;
  };
  for (int64_t k = 0; k < keep; ++k)
    if (!push(static_cast<uint64_t>(d.digits[k] - '0')))
      return NumberStatus::kOverflow;
  for (int64_t k = 0; k < scale; ++k)
    if (!push(0)) return NumberStatus::kOverflow;
  if (keep >= 0 && keep < count && d.digits[keep] >= '5') {
    if (value == limit) return NumberStatus::kOverflow;
    ++value;
  }
  if (d.negative)
    *out = value == (uint64_t{1} << 63)
               ? std::numeric_limits<Currency>::min()
               : -static_cast<Currency>(value);
  else
    *out = static_cast<Currency>(value);
  return NumberStatus::kOk;
}

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The length of the number that is the whole text (blanks around it
// allowed), starting at *start; 0 when the text is not one number.
size_t ScanWholeNumber(std::string_view text, size_t* start, Decimal* d) {
  *start = SkipBlanks(text, 0);
  size_t n = ScanNumber(text, *start, d);
  return n == 0 || SkipBlanks(text, *start + n) != text.size() ? 0 : n;
}

NumberStatus ParseCurrencyStatus(std::string_view text, Currency* out) {
  size_t i = 0;
  Decimal d;
  if (ScanWholeNumber(text, &i, &d) == 0) return NumberStatus::kNotNumber;
  return ToCurrency(d, out);
}

// A whole text as a double: blanks around it allowed.
NumberStatus ParseDouble(std::string_view text, double* out) {
  size_t i = 0;
  Decimal d;
  const size_t n = ScanWholeNumber(text, &i, &d);
  if (n == 0) return NumberStatus::kNotNumber;
  std::string number(text.substr(i, n));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'e';
  double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return NumberStatus::kOverflow;
  *out = v;
  return NumberStatus::kOk;
}

// "1234567" -> "1,234,567".
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out.push_back(',');
    out.push_back(digits[k]);
  }
  return out;
}

uint64_t Magnitude(Currency amount) {
  return amount < 0 ? uint64_t{0} - static_cast<uint64_t>(amount)
                    : static_cast<uint64_t>(amount);
}

// The output of std::to_chars ("1.5e-07", "1e+20", "-0.25") as plain
// decimal without a leading zero before the point.
std::string PlainDecimal(std::string_view shortest) {
  std::string sign;
  if (!shortest.empty() && shortest[0] == '-') {
    sign = "-";
    shortest.remove_prefix(1);
  }
  int64_t exponent = 0;
  size_t e = shortest.find_first_of("eE");
  if (e != std::string_view::npos) {
    exponent = std::strtoll(std::string(shortest.substr(e + 1)).c_str(),
                            nullptr, 10);
    shortest = shortest.substr(0, e);
  }
  std::string digits;
  int64_t point = -1;
  for (char c : shortest) {
    if (c == '.')
      point = static_cast<int64_t>(digits.size());
    else
      digits.push_back(c);
  }
  if (point < 0) point = static_cast<int64_t>(digits.size());
  point += exponent;
  // Place the point, padding with zeros on whichever side it falls off.
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(-point) + 1, '0');
    point = 1;
  }
  if (point > static_cast<int64_t>(digits.size()))
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<size_t>(point));
  std::string fraction = digits.substr(static_cast<size_t>(point));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (whole.empty() && fraction.empty()) return "0";
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

// ---- Days ------------------------------------------------------------------

// Days since 1 January 1970 of a proleptic Gregorian date and back, after
// H. Hinnant's "chrono-Compatible Low-Level Date Algorithms".
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

// ---- Files -----------------------------------------------------------------

[[noreturn]] void Fail(int code, int line, const std::string& what) {
  throw platform::FileError{code, line, what};
}

void PutLittleEndian(std::string* out, size_t at, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k)
    (*out)[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

uint64_t GetLittleEndian(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int k = 0; k < bytes; ++k)
    value |= uint64_t{static_cast<unsigned char>(in[at + k])} << (8 * k);
  return value;
}

// The field as given when it has the full width (so bytes read from the file
// go back unchanged), otherwise padded with blanks or cut.
std::string Field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

}  // namespace

// ---- Money -----------------------------------------------------------------

bool ParseCurrency(std::string_view text, Currency* out) {
  Currency value = 0;
  if (ParseCurrencyStatus(text, &value) != NumberStatus::kOk) return false;
  *out = value;
  return true;
}

bool LeadingCurrency(std::string_view text, Currency* out) {
  size_t i = SkipBlanks(text, 0);
  Decimal d;
  if (ScanNumber(text, i, &d) == 0) {
    *out = 0;
    return true;
  }
  Currency value = 0;
  if (ToCurrency(d, &value) != NumberStatus::kOk) return false;
  *out = value;
  return true;
}

std::string CurrencyText(Currency amount) {
  uint64_t mag = Magnitude(amount);
  uint64_t whole = mag / kDollar;
  uint64_t fraction = mag % kDollar;
  std::string out = amount < 0 ? "-" : "";
  if (whole > 0 || fraction == 0) out += std::to_string(whole);
  if (fraction > 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(fraction));
    std::string f = buf;
    f.erase(f.find_last_not_of('0') + 1);
    out += "." + f;
  }
  return out;
}

namespace {
// Whole cents of the amount's magnitude, rounded half away from zero;
// cannot overflow, as the magnitude is at most 2^63.
uint64_t CentsOf(Currency amount) { return (Magnitude(amount) + 50) / 100; }
}  // namespace

int64_t WholeCents(Currency amount) {
  const auto cents = static_cast<int64_t>(CentsOf(amount));
  return amount < 0 ? -cents : cents;
}

std::string MoneyText(Currency amount) {
  uint64_t cents = CentsOf(amount);
  if (cents == 0) return "$0";
  std::string out = amount < 0 ? "-$" : "$";
  out += Grouped(cents / 100);
  if (cents % 100 != 0) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02u", static_cast<unsigned>(cents % 100));
    out += std::string(".") + buf;
  }
  return out;
}

std::string MoneyPicture(Currency amount) {
  constexpr size_t kWidth = 20;  // "$###,###,###,###,###"
  std::string text = MoneyText(amount);
  if (text.size() >= kWidth) return text;
  return std::string(kWidth - text.size(), ' ') + text;
}

// ---- Numbers in files ------------------------------------------------------

std::string NumberText(double value) {
  // The scientific form always carries the fewest digits that read back as
  // the same value; the plain form of to_chars would print a whole number
  // such as 123456792 with all its digits instead of 123456790.
  char buf[64];
  std::to_chars_result r;
  if (std::isfinite(value) && std::fabs(value) <= FLT_MAX)
    r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value),
                      std::chars_format::scientific);
  else
    r = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view shortest(buf, static_cast<size_t>(r.ptr - buf));
  if (!std::isfinite(value)) return std::string(shortest);
  return PlainDecimal(shortest);
}

std::string QuotesMended(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

std::string QuotedText(const std::string& text) {
  return "\"" + QuotesMended(text) + "\"";
}

std::string QuotedLine(const std::vector<std::string>& items) {
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out.push_back(',');
    out += items[k];
  }
  return out + "\r\n";
}

// ---- List input ------------------------------------------------------------

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Steps over one line end (CR LF, a lone LF or a lone CR) at pos.
size_t SkipLineEnd(std::string_view bytes, size_t pos) {
  if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
  if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  return pos;
}

// Before a number, blank lines are passed over as well as blanks.
size_t SkipBlankLines(std::string_view bytes, size_t pos) {
  while (pos < bytes.size() && (bytes[pos] == ' ' || IsLineEnd(bytes[pos])))
    ++pos;
  return pos;
}

}  // namespace

ListReader::ListReader(std::string bytes, std::string fileName)
    : bytes_(std::move(bytes)), name_(std::move(fileName)) {}

std::string ListReader::Item(int line, bool* quoted) {
  std::string_view b = bytes_;
  size_t pos = SkipBlanks(b, pos_);
  if (pos >= b.size()) Fail(platform::fileerr::kPastEnd, line, "reading " + name_);
  std::string item;
  *quoted = b[pos] == '"';
  if (*quoted) {
    size_t close = b.find('"', pos + 1);
    if (close == std::string_view::npos) close = b.size();
    item = std::string(b.substr(pos + 1, close - pos - 1));
    pos = close;
    while (pos < b.size() && b[pos] != ',' && !IsLineEnd(b[pos])) ++pos;
  } else {
    size_t end = pos;
    while (end < b.size() && b[end] != ',' && !IsLineEnd(b[end])) ++end;
    item = std::string(b.substr(pos, end - pos));
    item.erase(item.find_last_not_of(' ') + 1);
    pos = end;
  }
  if (pos < b.size() && b[pos] == ',')
    ++pos;
  else
    pos = SkipLineEnd(b, pos);
  pos_ = pos;
  return item;
}

std::string ListReader::Text(int line) {
  bool quoted = false;
  std::string item = Item(line, &quoted);
  ++itemsRead_;
  return item;
}

std::string ListReader::NumberItem(int line) {
  pos_ = SkipBlankLines(bytes_, pos_);
  bool quoted = false;
  std::string item = Item(line, &quoted);
  if (quoted) Fail(13, line, "reading " + name_);
  return item;
}

Currency ListReader::Money(int line) {
  const std::string item = NumberItem(line);
  Currency value = 0;
  if (item.empty()) {  // an empty field reads as zero
    ++itemsRead_;
    return 0;
  }
  switch (ParseCurrencyStatus(item, &value)) {
    case NumberStatus::kOk: ++itemsRead_; return value;
    case NumberStatus::kNotNumber: Fail(13, line, "reading " + name_);
    case NumberStatus::kOverflow: break;
  }
  Fail(6, line, "reading " + name_);
}

double ListReader::Bounded(int line, double limit, bool whole) {
  const std::string item = NumberItem(line);
  double value = 0;
  if (item.empty()) {
    ++itemsRead_;
    return 0;
  }
  switch (ParseDouble(item, &value)) {
    case NumberStatus::kOk:
      if (whole) value = std::nearbyint(value);  // default rounding: half to even
      if (value < -limit - (whole ? 1 : 0) || value > limit) break;
      ++itemsRead_;
      return value;
    case NumberStatus::kNotNumber: Fail(13, line, "reading " + name_);
    case NumberStatus::kOverflow: break;
  }
  Fail(6, line, "reading " + name_);
}

double ListReader::Single(int line) {
  return static_cast<float>(Bounded(line, FLT_MAX, false));
}

int ListReader::Int16(int line) { return static_cast<int>(Bounded(line, 32767, true)); }

std::string ListReader::Line(int line) {
  if (pos_ >= bytes_.size())
    Fail(platform::fileerr::kPastEnd, line, "reading " + name_);
  size_t end = pos_;
  while (end < bytes_.size() && !IsLineEnd(bytes_[end])) ++end;
  std::string text = bytes_.substr(pos_, end - pos_);
  pos_ = SkipLineEnd(bytes_, end);
  ++itemsRead_;
  return text;
}

bool ListReader::AtEnd() const { return pos_ >= bytes_.size(); }

// ---- Dates -----------------------------------------------------------------

double DayNumber(const std::string& dateText) {
  int month = 0, day = 0, year = 0;
  char sep1 = 0, sep2 = 0;
  if (std::sscanf(dateText.c_str(), "%d%c%d%c%d", &month, &sep1, &day, &sep2,
                  &year) != 5)
    return 0;
  return static_cast<double>(DaysFromCivil(year, month, day) - kDayZero);
}

std::string DateTextOf(double dayNumber) {
  int64_t y = 0, m = 0, d = 0;
  CivilFromDays(static_cast<int64_t>(std::floor(dayNumber)) + kDayZero, &y, &m,
                &d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", static_cast<int>(m),
                static_cast<int>(d), static_cast<int>(y));
  return buf;
}

int Weekday(double dayNumber) {
  // Day 0, 30 December 1899, was a Saturday (7).
  int64_t n = static_cast<int64_t>(std::floor(dayNumber));
  return static_cast<int>(((n % 7) + 7 + 6) % 7) + 1;
}

double NextMonday(double dayNumber) {
  for (int k = 1; k <= 10; ++k)
    if (Weekday(dayNumber + k) == 2) return dayNumber + k;
  return dayNumber + 7;  // not reached: a Monday is always within seven days
}

// ---- players.dat -----------------------------------------------------------

std::string EncodePlayer(const PlayerRecord& record) {
  std::string out(kPlayerRecordSize, '\0');
  out.replace(0, 40, Field(record.Name, 40));
  out.replace(40, 10, Field(record.PlayDate, 10));
  PutLittleEndian(&out, 50, static_cast<uint64_t>(record.Money), 8);
  PutLittleEndian(&out, 58,
                  static_cast<uint64_t>(static_cast<uint32_t>(record.PlaysToday)),
                  4);
  return out;
}

PlayerRecord DecodePlayer(std::string_view bytes) {
  std::string full(bytes.substr(0, kPlayerRecordSize));
  full.resize(kPlayerRecordSize, '\0');
  PlayerRecord record;
  record.Name = full.substr(0, 40);
  record.PlayDate = full.substr(40, 10);
  record.Money = static_cast<Currency>(GetLittleEndian(full, 50, 8));
  record.PlaysToday =
      static_cast<int32_t>(static_cast<uint32_t>(GetLittleEndian(full, 58, 4)));
  return record;
}

int PlayerCount(platform::Disk& disk, int line) {
  int64_t size = 0;
  int code = disk.Size(kPlayersFile, &size);
  if (code == platform::fileerr::kNotFound) return 0;
  if (code != platform::fileerr::kOk)
    Fail(code, line, std::string("reading ") + kPlayersFile);
  return static_cast<int>(size / kPlayerRecordSize);
}

std::string ReadPlayerRecords(platform::Disk& disk, int recordNumber, int count, int line) {
  const std::string what = std::string("reading ") + kPlayersFile;
  if (recordNumber < 1 || count < 0) Fail(63, line, what);  // "Bad record number"
  const size_t size = static_cast<size_t>(count) * kPlayerRecordSize;
  std::string bytes;
  int code = disk.ReadAt(
      kPlayersFile, int64_t{recordNumber - 1} * kPlayerRecordSize, size, &bytes);
  if (code != platform::fileerr::kOk) Fail(code, line, what);
  if (bytes.size() < size) Fail(platform::fileerr::kPastEnd, line, what);
  return bytes;
}

PlayerRecord ReadPlayer(platform::Disk& disk, int recordNumber, int line) {
  return DecodePlayer(ReadPlayerRecords(disk, recordNumber, 1, line));
}

void WritePlayer(platform::Disk& disk, int recordNumber, const PlayerRecord& record,
                 int line) {
  const std::string what = std::string("writing ") + kPlayersFile;
  if (recordNumber < 1) Fail(63, line, what);
  int code = disk.WriteAt(
      kPlayersFile, int64_t{recordNumber - 1} * kPlayerRecordSize,
      EncodePlayer(record));
  if (code != platform::fileerr::kOk) Fail(code, line, what);
}

// ---- Whole files -----------------------------------------------------------

std::string ReadFile(platform::Disk& disk, const std::string& name, int line) {
  std::string bytes;
  int code = disk.Read(name, &bytes);
  if (code != platform::fileerr::kOk) Fail(code, line, "reading " + name);
  return bytes;
}

void ReplaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                 int line) {
  int code = disk.Replace(name, bytes);
  if (code != platform::fileerr::kOk) Fail(code, line, "writing " + name);
}

void RewriteFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                 int line) {
  int code = disk.Rewrite(name, bytes);
  if (code != platform::fileerr::kOk) Fail(code, line, "writing " + name);
}

void AppendFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                int line) {
  int code = disk.Append(name, bytes);
  if (code != platform::fileerr::kOk) Fail(code, line, "appending to " + name);
}

void RemoveFile(platform::Disk& disk, const std::string& name, int line) {
  int code = disk.Remove(name);
  if (code != platform::fileerr::kOk && code != platform::fileerr::kNotFound)
    Fail(code, line, "removing " + name);
}

bool FileExists(platform::Disk& disk, const std::string& name) { return disk.Exists(name); }

// ---- Several nodes -----------------------------------------------------------

DataLock::DataLock(platform::Services& sys, int line) : sys_(sys) {
  if (sys_.lock == nullptr) return;  // nothing to take turns with
  if (sys_.lock->holders == 0) {
    int code = sys_.lock->Acquire(kLockFile, kLockWaitMs);
    if (code != platform::fileerr::kOk)
      Fail(code, line, std::string("locking ") + kLockFile);
    sys_.disk->DeferFolderFlush(true);
  }
  ++sys_.lock->holders;
}

// The step's renames are made durable after the lock is let go: the
// other nodes need only see them, which they do at once.
DataLock::~DataLock() {
  if (sys_.lock != nullptr && --sys_.lock->holders == 0) {
    sys_.lock->Release();
    sys_.disk->DeferFolderFlush(false);
  }
}

}  // namespace gamedata
