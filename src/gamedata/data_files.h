// data_files.h -- the formats of the game's files: money as CURRENCY, money
// text, the quoted (list) form and the plain form of lines, day numbers, the
// players.dat record, and reading and writing whole files through the
// platform's disk. A leaf under the game, the bulletins, the league, the
// utility and DOCTOR: it uses the platform alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace gamedata {

// ---- Money -----------------------------------------------------------------
// A signed count of ten-thousandths of a dollar.
using Currency = int64_t;
constexpr Currency kDollar = 10000;

// Reads a decimal number of dollars ("1500", "-20", ".5", "2.50", "1E3")
// exactly, rounded to the nearest ten-thousandth. False when the text (blanks
// around it allowed) is not a number, or does not fit.
bool ParseCurrency(std::string_view text, Currency* out);
// Like ParseCurrency on the leading number of the text, as a typed answer is
// read: 0 when the text does not begin with a number. False only when the
// number does not fit.
bool LeadingCurrency(std::string_view text, Currency* out);
// The quoted-form number: 1500, 1500.5, .5, -20, -.25 (up to four decimals,
// trailing zeros dropped, no leading zero before the point).
std::string CurrencyText(Currency amount);
// Money text: "$" and the whole dollars with thousands separators ("$1,234",
// "$0"); a negative amount "-$7". An amount with cents shows them, rounded
// to the cent ("$2.50", "$0.50", "-$0.25").
std::string MoneyText(Currency amount);
// The amount in whole cents, rounded as money text rounds them (half away
// from zero): MoneyText of 2.505 dollars is "$2.51", and this 251.
int64_t WholeCents(Currency amount);
// The money picture without the leading blanks removed: right-aligned in
// 20 columns ("$###,###,###,###,###").
std::string MoneyPicture(Currency amount);

// ---- Numbers in files ------------------------------------------------------
// Shortest plain decimal of a single-precision value: 75, 1.5, -3, .25.
std::string NumberText(double value);
// A text item of the quoted form: in double quotes. A double quote inside
// cannot be read back, so it is written as a single quote.
std::string QuotedText(const std::string& text);
// The text as a quoted item keeps it: its double quotes made single.
std::string QuotesMended(const std::string& text);
// One line of the quoted form from its items (already formatted), CR LF.
std::string QuotedLine(const std::vector<std::string>& items);

// Reads the items of a file in the quoted (list) form: items separated by
// commas or line ends; a quoted item runs to its closing quote and may hold
// commas; an unquoted item has leading blanks skipped. Each read that fails
// throws platform::FileError: 62 past the end, 13 a value of the wrong type,
// 6 a number too large for its type.
class ListReader {
 public:
  ListReader(std::string bytes, std::string fileName);
  std::string Text(int line);
  Currency Money(int line);
  double Single(int line);  // a single-precision number
  int Int16(int line);      // a 16-bit integer
  // A whole line as it stands (line input), CR LF removed.
  std::string Line(int line);
  bool AtEnd() const;
  // How many reads above have succeeded: the item a failing read was at is
  // the next one.
  int ItemsRead() const { return itemsRead_; }

 private:
  std::string Item(int line, bool* quoted);
  std::string NumberItem(int line);  // unquoted, blank lines skipped
  // A number within -limit..limit (-limit-1 for whole numbers), rounded
  // half to even when whole.
  double Bounded(int line, double limit, bool whole);
  std::string bytes_;
  std::string name_;
  size_t pos_ = 0;
  int itemsRead_ = 0;
};

// ---- Dates -----------------------------------------------------------------
// Whole days from 30 December 1899 (day 0) of a date text mm-dd-yyyy.
double DayNumber(const std::string& dateText);
std::string DateTextOf(double dayNumber);  // mm-dd-yyyy
int Weekday(double dayNumber);             // 1 Sunday .. 7 Saturday
double NextMonday(double dayNumber);       // first Monday after the day

// ---- players.dat -----------------------------------------------------------
constexpr const char* kPlayersFile = "players.dat";
constexpr int kPlayerRecordSize = 62;
// players.dat is searched in reads of this many records (62 KB).
constexpr int kPlayerBlockRecords = 1024;
struct PlayerRecord {
  std::string Name;       // 40 characters, blank-padded
  std::string PlayDate;   // 10 characters, mm-dd-yyyy
  Currency Money = 0;
  int32_t PlaysToday = 0;
};
std::string EncodePlayer(const PlayerRecord& record);  // 62 bytes
PlayerRecord DecodePlayer(std::string_view bytes);     // 62 bytes
// The number of whole records in players.dat (0 when it is missing).
int PlayerCount(platform::Disk& disk, int line);
PlayerRecord ReadPlayer(platform::Disk& disk, int recordNumber, int line);
// `count` whole records from `recordNumber` on, in one read, as the file
// holds them (count * kPlayerRecordSize bytes); past the end fails with 62.
std::string ReadPlayerRecords(platform::Disk& disk, int recordNumber, int count, int line);
void WritePlayer(platform::Disk& disk, int recordNumber, const PlayerRecord& record, int line);

// ---- Whole files -----------------------------------------------------------
// Each throws platform::FileError with the code and `line` on failure (53
// when a file to read is missing).
std::string ReadFile(platform::Disk& disk, const std::string& name, int line);
void ReplaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                 int line);
// ReplaceFile for a file made again from the others at each change (a
// bulletin): not waited onto the disk (platform::Disk::Rewrite).
void RewriteFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                 int line);
void AppendFile(platform::Disk& disk, const std::string& name, const std::string& bytes,
                int line);
void RemoveFile(platform::Disk& disk, const std::string& name, int line);
bool FileExists(platform::Disk& disk, const std::string& name);

// ---- Several nodes -----------------------------------------------------------
// Holds the game directory's lock (spfort.lck) for one read-modify-write
// step of the data files, so copies of the game on the nodes of one BBS
// take turns: finding or adding a player's record, writing it back, the
// all-time high, the weekly maintenance, the jackpot, the top ten. A guard
// inside another guard's step shares its hold. A step never waits for a
// person while it holds the lock. A lock not had within kLockWaitMs throws
// platform::FileError 24 (timed out) with `line`. Without a lock
// among the services (nothing to take turns with) it holds nothing.
constexpr const char* kLockFile = "spfort.lck";
constexpr int kLockWaitMs = 5000;
class DataLock {
 public:
  DataLock(platform::Services& sys, int line);
  ~DataLock();
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

 private:
  platform::Services& sys_;
};

}  // namespace gamedata
