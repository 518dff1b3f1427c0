// players.cpp -- the caller's record in players.dat, the daily allowance of
// sessions and the title screen.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A stored name matches when, without its trailing blanks, it equals the
// caller's name cut to the field's 40 characters (and, where the cut falls
// after a blank, without that blank too); a longer name is stored cut, so
// comparing the cut form is what lets its owner find it again.
bool NameMatches(const std::string& stored, const std::string& callerName) {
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

}  // namespace

void FindOrCreatePlayer() {
  const std::string& callerName = door::CallerInfo.CallerName;
  const std::string today = platform::Sys().clock->DateText();
  const int count = PlayerCount(where::kPlayersRead);

  int found = 0;
  for (int position = 1; position <= count && found == 0; ++position) {
    PlayerRecord record = ReadPlayer(position, where::kPlayersRead);
    if (!NameMatches(record.Name, callerName)) continue;
    if (record.PlayDate != today) {
      record.PlayDate = today;
      record.PlaysToday = 0;
    }
    // A damaged count at the top of the range stays there rather than wrap.
    if (record.PlaysToday < std::numeric_limits<int32_t>::max()) {
      ++record.PlaysToday;
    }
    if (record.PlaysToday > Game.PlaysPerDay) Refuse("sf8.dat");
    Game.Wallet = record.Money;
    if (Game.Wallet <= 0) Refuse("sf9.dat");
    Game.Player = record;
    found = position;
  }

  if (found == 0) {
    // The new record goes right after the whole records counted above, over
    // a partial tail if there is one, and reaches the disk at once.
    PlayerRecord record;
    record.Name = RecordName(callerName);
    record.PlayDate = today;
    record.PlaysToday = 1;
    record.Money = Game.StartingMoney;
    found = count + 1;
    WritePlayer(found, record, where::kPlayersWrite);
    Game.Player = record;
    Game.Wallet = Game.StartingMoney;
  }
  Game.RecordPosition = found;
  Game.RecordNumber = static_cast<float>(found);

  Game.DaysToReset = WholeText(Game.NextResetDay - DayNumber(today));
  Game.PlaysLeftToday = static_cast<float>(
      std::floor(double{Game.PlaysPerDay} - Game.Player.PlaysToday));
  Game.PlaysLeftTodayText = WholeText(Game.PlaysLeftToday);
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
