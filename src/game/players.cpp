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

[[noreturn]] void Refuse(door::Session& s, const std::string& screenFile) {
  door::ShowFile(s, screenFile, {.pressEnterAfter = true});
  door::ClearScreen(s, 0);
  door::LeaveDoor(s, "Y");
}

// Whole number as text, no leading blank.
std::string WholeText(double value) { return NumberText(std::floor(value)); }

// The position of the first record whose name matches, from `from` to
// `count`, read in blocks of whole records; 0 when there is none.
int FindPlayer(platform::Disk& disk, const std::string& name, int from, int count,
               PlayerRecord* record, int line) {
  for (int64_t first = from; first <= count; first += kPlayerBlockRecords) {
    const int records =
        static_cast<int>(std::min<int64_t>(kPlayerBlockRecords, count - first + 1));
    const std::string block = ReadPlayerRecords(disk, static_cast<int>(first), records, line);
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

void FindOrCreatePlayer(Session& g) {
  const std::string& callerName = g.callerName;
  const std::string today = g.clock().DateText();

  // Finding the record and adding a new one is one step under the nodes'
  // lock, so two new callers on two nodes never get the same position; the
  // lock is let go before a refusal's screen waits for the caller.
  int found = 0;
  const char* refusal = nullptr;
  {
    DataLock lock(g.door.sys, where::kPlayersLock);
    const int count = PlayerCount(g.disk(), where::kPlayersRead);
    PlayerRecord record;
    found = FindPlayer(g.disk(), callerName, 1, count, &record, where::kPlayersRead);
    if (found != 0) {
      if (record.PlayDate != today) {
        record.PlayDate = today;
        record.PlaysToday = 0;
      }
      // A damaged count at the top of the range stays there rather than wrap.
      if (record.PlaysToday < std::numeric_limits<int32_t>::max()) {
        ++record.PlaysToday;
      }
      if (record.PlaysToday > g.game.PlaysPerDay) {
        refusal = "sf8.dat";
      } else {
        g.game.Wallet = record.Money;
        if (g.game.Wallet <= 0) refusal = "sf9.dat";
      }
      if (refusal == nullptr) g.game.Player = record;
    } else {
      // The new record goes right after the whole records counted above,
      // over a partial tail if there is one, and reaches the disk at once.
      record.Name = RecordName(callerName);
      record.PlayDate = today;
      record.PlaysToday = 1;
      record.Money = g.game.StartingMoney;
      found = count + 1;
      WritePlayer(g.disk(), found, record, where::kPlayersWrite);
      g.game.Player = record;
      g.game.Wallet = g.game.StartingMoney;
    }
  }
  if (refusal != nullptr) Refuse(g.door, refusal);
  g.game.RecordPosition = found;
  g.game.RecordNumber = static_cast<float>(found);

  g.game.DaysToReset = WholeText(g.game.NextResetDay - DayNumber(today));
  g.game.PlaysLeftToday = static_cast<float>(
      std::floor(double{g.game.PlaysPerDay} - g.game.Player.PlaysToday));
  g.game.PlaysLeftTodayText = WholeText(g.game.PlaysLeftToday);
}

void WritePlayerBack(Session& g) {
  g.game.Player.Money = g.game.Wallet;
  DataLock lock(g.door.sys, where::kPlayerBackLock);
  const int count = PlayerCount(g.disk(), where::kPlayerBack);
  int position = g.game.RecordPosition > 0 ? g.game.RecordPosition
                                         : static_cast<int>(g.game.RecordNumber);
  PlayerRecord stored;
  if (position < 1 || position > count ||
      FindPlayer(g.disk(), g.game.Player.Name, position, position, &stored,
                 where::kPlayerBack) == 0) {
    position = FindPlayer(g.disk(), g.game.Player.Name, 1, count, &stored, where::kPlayerBack);
    if (position == 0) position = count + 1;
  }
  WritePlayer(g.disk(), position, g.game.Player, where::kPlayerBack);
  g.game.RecordPosition = position;
  g.game.RecordNumber = static_cast<float>(position);
}

void TitleScreen(const Session& g) {
  door::ShowFile(g.door, "sf2.dat");
  PrintCentred(g.door, "This round `RESETS` in `" + g.game.DaysToReset + "` days!", 15,
               2, true);
  PrintCentred(g.door, "You may play `" + g.game.PlaysLeftTodayText +
                   "` more time(s) today!",
               15, 14, true);
  door::PressEnter(g.door);
}

}  // namespace game
