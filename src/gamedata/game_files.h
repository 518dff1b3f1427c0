// game_files.h -- the game directory's files, each with its one typed read
// and its one typed write: sysop.cfg (the sysop's settings), jackpot.dat,
// sfhigh.dat (the all-time high and last round's winner), spfort.bul (the
// top ten), maint.dat (the weekly maintenance's days), the switch files
// (display.dat, timeout.dat, nostatus.dat), web.cfg (where the web
// bulletins go) and players.dat's fresh start;
// and the check of each file's form that DOCTOR makes, by the same reads.
// The game, the bulletins, the utility and DOCTOR all read and write these
// files through here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/data_files.h"
#include "platform/platform.h"

namespace gamedata {

constexpr const char* kSysopCfg = "sysop.cfg";
constexpr const char* kJackpotFile = "jackpot.dat";
constexpr const char* kHighFile = "sfhigh.dat";
constexpr const char* kTopTenFile = "spfort.bul";
constexpr const char* kMaintFile = "maint.dat";
constexpr const char* kDisplayFile = "display.dat";
constexpr const char* kTimeoutFile = "timeout.dat";
constexpr const char* kNoStatusFile = "nostatus.dat";
constexpr const char* kLogFile = "spfort.log";
constexpr const char* kWebCfg = "web.cfg";

// The lines a failed read reports (platform::FileError::line): that of
// reading the file, and that of taking its items. Most readers give one
// number for both.
struct FailLines {
  FailLines(int both) : read(both), item(both) {}  // NOLINT: one line for both
  FailLines(int readLine, int itemLine) : read(readLine), item(itemLine) {}
  int read;
  int item;
};

// Every read below throws platform::FileError as the quoted form's reader
// does (62 an item past the end, 13 one of the wrong type, 6 a number too
// large; 53 a missing file); every write throws the disk's failure with
// `line`.

// ---- sysop.cfg ------------------------------------------------------------
// The sysop's settings, as the utility's questionnaire writes them. The
// counts are single-precision numbers, kept here as the file reads them.
struct SysopConfig {
  Currency jackpotStart = 0;     // the jackpot after a jackpot win
  double playsPerSession = 0;    // spins a session allows
  Currency startingMoney = 0;    // a new caller's money
  double playMode = 1;           // 1 STANDARD, 2 CUSTOM
  std::string colourBulletin;    // paths; "NONE" is a file named NONE
  std::string monoBulletin;
  double playsPerDay = 0;        // sessions a caller may start per day
};
SysopConfig ReadSysopConfig(platform::Disk& disk, FailLines lines);
// The numbers in the quoted form, the paths as lines of their own (they
// hold no comma: the questionnaire refuses one), the plays per day in
// print form (" 3 ").
void WriteSysopConfig(platform::Disk& disk, const SysopConfig& config, int line);

// ---- jackpot.dat ----------------------------------------------------------
Currency ReadJackpot(platform::Disk& disk, FailLines lines);
void WriteJackpot(platform::Disk& disk, Currency jackpot, int line);

// ---- sfhigh.dat -----------------------------------------------------------
struct HighScore {
  std::string holder;          // who set the all-time high
  Currency score = 0;
  std::string date;            // mm-dd-yyyy, the day it was set
  std::string lastWinner;      // the leader when the last round ended
  Currency lastWinnerScore = 0;
};
// How much of sfhigh.dat a reader takes, from the front: the bulletins
// show the holder (and the web page his date), so a shorter file still
// serves them; the fields past it stay empty.
enum class HighPart { kHolder, kDated, kWhole };
HighScore ReadHighScore(platform::Disk& disk, HighPart part, FailLines lines);
void WriteHighScore(platform::Disk& disk, const HighScore& high, int line);

// ---- spfort.bul -----------------------------------------------------------
constexpr int kTopTenEntries = 10;
struct TopTenEntry {
  std::string name;  // as the list keeps it (the bulletins pad it to 25)
  Currency score = 0;
};
// The first `count` entries (the weekly reset reads the leader alone).
std::vector<TopTenEntry> ReadTopTen(platform::Disk& disk, int count, FailLines lines);
void WriteTopTen(platform::Disk& disk, const std::vector<TopTenEntry>& entries, int line);
// The list of a new round: ten times NOBODY with 0.
std::vector<TopTenEntry> EmptyTopTen();

// ---- maint.dat ------------------------------------------------------------
// Day numbers (DayNumber) of the weekly maintenance.
struct Maintenance {
  double nextReset = 0;  // the Monday the next round starts
  double lastCheck = 0;  // the day the last check ran
};
Maintenance ReadMaintenance(platform::Disk& disk, FailLines lines);
void WriteMaintenance(platform::Disk& disk, const Maintenance& maint, int line);

// ---- display.dat, timeout.dat, nostatus.dat -------------------------------
// A switch file's one 16-bit integer: display.dat -1 (on) or 0,
// nostatus.dat 1 (status rows hidden) or 0, timeout.dat the idle seconds.
int ReadSwitch(platform::Disk& disk, const std::string& name, FailLines lines);
void WriteSwitch(platform::Disk& disk, const std::string& name, int value, int line);

// ---- web.cfg --------------------------------------------------------------
// The sysop's request for the web bulletins: the path of the HTML page and
// that of the JSON feed, a line each, and the address callers play at.
// Without the file there are no web bulletins.
struct WebConfig {
  std::string page, feed;  // an empty path for none
  std::string playLink;    // a telnet:// or https:// address, or empty
};
// The two paths, blanks around them removed (a missing line, an empty one
// or NONE in any letter case is none), and the third line, the play link,
// when PlayLinkAllowed takes it (anything else is none); nothing when there
// is no web.cfg.
std::optional<WebConfig> ReadWebConfig(platform::Disk& disk, int line);
// The three lines as given (NONE stands for none).
void WriteWebConfig(platform::Disk& disk, const WebConfig& config, int line);
// True for an address a visitor may be sent to: telnet:// or https:// (in
// any letter case) followed by printable ASCII without blanks, at most 200
// characters in all. A javascript:, data: or file: address, a control
// byte, a blank or a quote is refused.
bool PlayLinkAllowed(std::string_view link);

// ---- players.dat ----------------------------------------------------------
// A new round's players.dat: one placeholder record of zero bytes, which
// no caller's name ever matches.
void ResetPlayers(platform::Disk& disk, int line);

// ---- The forms, as DOCTOR checks them ---------------------------------------
// Where the game's read of a file stops: at item `item` (from 1), with the
// code platform::FileError would carry.
struct FormFault {
  int item = 0;
  int code = 0;
};
// A file the game reads: `check` reads bytes as the game reads that file
// (whole, as the session start reads it), nullptr for a screen shown as it
// is.
struct FileForm {
  const char* name;
  std::optional<FormFault> (*check)(const std::string& bytes);
};
// The game's files in the order the session start reads them, the screens
// after.
std::span<const FileForm> FileForms();

}  // namespace gamedata
