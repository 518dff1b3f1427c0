// players.cpp -- the caller's record in players.dat, the daily allowance of
// sessions and the title screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "door/door.h"
#include "game/game.h"
#include "game/screen_print.h"
#include "platform/platform.h"

namespace game {
namespace {

constexpr size_t kNameLength = 40;

// The name as a record holds it: the first 40 characters, blank-padded.
std::string RecordName(const std::string& name) {
  std::string field = name.substr(0, kNameLength);
  field.resize(kNameLength, ' ');
  return field;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// A stored name matches when, without its trailing blanks, it equals the
// caller's name cut to the field's 40 characters (and, where the cut falls
// after a blank, without that blank too); a longer name is stored cut, so
// comparing the cut form is what lets its owner find it again.
bool NameMatches(std::string_view stored, std::string_view callerName) {
  return WithoutTrailingBlanks(stored) ==
         WithoutTrailingBlanks(callerName.substr(0, kNameLength));
}

[[noreturn]] void Refuse(const std::string& screenFile) {
  door::ShowFile(screenFile, 1, 1);
  door::ClearScreen(0);
  door::LeaveDoor("Y");
}

// Whole number as text, no leading blank.
std::string WholeText(double value) { return NumberText(std::floor(value)); }

// The position of the first record whose name matches, from `from` to
// `count`, read in blocks of whole records; 0 when there is none.
int FindPlayer(const std::string& name, int from, int count,
               PlayerRecord* record, int line) {
  for (int64_t first = from; first <= count; first += kPlayerBlockRecords) {
    const int records =
        static_cast<int>(std::min<int64_t>(kPlayerBlockRecords, count - first + 1));
    const std::string block = ReadPlayerRecords(*platform::Sys().disk, static_cast<int>(first), records, line);
    for (int i = 0; i < records; ++i) {
      const std::string_view bytes = std::string_view(block).substr(
          static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize);
      if (NameMatches(bytes.substr(0, kNameLength), name)) {
        *record = DecodePlayer(bytes);
        return static_cast<int>(first) + i;
      }
    }
  }
  return 0;
}

}  // namespace

void FindOrCreatePlayer() {
  const std::string& callerName = door::CallerInfo.CallerName;
  const std::string today = platform::Sys().clock->DateText();

  // Finding the record and adding a new one is one step under the nodes'
  // lock, so two new callers on two nodes never get the same position; the
  // lock is let go before a refusal's screen waits for the caller.
  int found = 0;
  const char* refusal = nullptr;
  {
    DataLock lock(platform::Sys(), where::kPlayersLock);
    const int count = PlayerCount(*platform::Sys().disk, where::kPlayersRead);
    PlayerRecord record;
    found = FindPlayer(callerName, 1, count, &record, where::kPlayersRead);
    if (found != 0) {
      if (record.PlayDate != today) {
        record.PlayDate = today;
        record.PlaysToday = 0;
      }
      // A damaged count at the top of the range stays there rather than wrap.
      if (record.PlaysToday < std::numeric_limits<int32_t>::max()) {
        ++record.PlaysToday;
      }
      if (record.PlaysToday > Game.PlaysPerDay) {
        refusal = "sf8.dat";
      } else {
        Game.Wallet = record.Money;
        if (Game.Wallet <= 0) refusal = "sf9.dat";
      }
      if (refusal == nullptr) Game.Player = record;
    } else {
      // The new record goes right after the whole records counted above,
      // over a partial tail if there is one, and reaches the disk at once.
      record.Name = RecordName(callerName);
      record.PlayDate = today;
      record.PlaysToday = 1;
      record.Money = Game.StartingMoney;
      found = count + 1;
      WritePlayer(*platform::Sys().disk, found, record, where::kPlayersWrite);
      Game.Player = record;
      Game.Wallet = Game.StartingMoney;
    }
  }
  if (refusal != nullptr) Refuse(refusal);
  Game.RecordPosition = found;
  Game.RecordNumber = static_cast<float>(found);

  Game.DaysToReset = WholeText(Game.NextResetDay - DayNumber(today));
  Game.PlaysLeftToday = static_cast<float>(
      std::floor(double{Game.PlaysPerDay} - Game.Player.PlaysToday));
  Game.PlaysLeftTodayText = WholeText(Game.PlaysLeftToday);
}

void WritePlayerBack() {
  Game.Player.Money = Game.Wallet;
  DataLock lock(platform::Sys(), where::kPlayerBackLock);
  const int count = PlayerCount(*platform::Sys().disk, where::kPlayerBack);
  int position = Game.RecordPosition > 0 ? Game.RecordPosition
                                         : static_cast<int>(Game.RecordNumber);
  PlayerRecord stored;
  if (position < 1 || position > count ||
      FindPlayer(Game.Player.Name, position, position, &stored,
                 where::kPlayerBack) == 0) {
    position = FindPlayer(Game.Player.Name, 1, count, &stored, where::kPlayerBack);
    if (position == 0) position = count + 1;
  }
  WritePlayer(*platform::Sys().disk, position, Game.Player, where::kPlayerBack);
  Game.RecordPosition = position;
  Game.RecordNumber = static_cast<float>(position);
}

void TitleScreen() {
  door::ShowFile("sf2.dat", 0, 1);
  PrintCentred("This round `RESETS` in `" + Game.DaysToReset + "` days!", 15,
               2, true);
  PrintCentred("You may play `" + Game.PlaysLeftTodayText +
                   "` more time(s) today!",
               15, 14, true);
  door::PressEnter();
}

}  // namespace game
