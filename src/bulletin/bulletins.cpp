// bulletins.cpp -- the top-ten list (spfort.bul) and the colour, local and
// plain bulletins rewritten from it after every completed session.
#include <string>
#include <utility>

#include "bulletin/bulletin.h"
#include "terminal/text.h"

namespace bulletin {

namespace {

using game::Currency;

constexpr const char* kHighFile = "sfhigh.dat";
constexpr const char* kTopTenFile = "spfort.bul";
constexpr const char* kLocalBulletin = "local.bul";
constexpr int kEntries = 10;
constexpr size_t kNameWidth = 25;

// Line references of the places that can fail, for the error log.
namespace where {
constexpr int kHighRead = 300, kHighItem = 301, kTopTenRead = 302,
              kTopTenItem = 303, kTopTenWrite = 304, kColourWrite = 305,
              kLocalWrite = 306, kMonoWrite = 307, kLock = 308;
}  // namespace where

struct Slot {
  std::string name;  // always kNameWidth characters
  Currency score = 0;
};

std::string NameField(const std::string& name) {
  std::string f = name.substr(0, kNameWidth);
  f.resize(kNameWidth, ' ');
  return f;
}

const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";

std::string Rule(size_t length) { return std::string(length, '\xC4'); }

std::string Blanks(size_t count) { return std::string(count, ' '); }

// The entries as the BBS shows them with ANSI colours; entry k stands on
// screen row k + 5, its name from column 15 and its score from column 42.
std::string ColourLayout(const Slot (&slots)[kEntries + 1],
                         const std::string& highName,
                         const std::string& highScore, const std::string& stamp,
                         const std::string (&scores)[kEntries]) {
  std::string out;
  out += kEsc + "[40m" + kEsc + "[2J" + kCrLf;
  out += kEsc + "[1H" + kEsc + "[2H" + kEsc + "[23C" + kEsc +
         "[0;1;36mSpinfortune's Top Ten Players!" + kCrLf;
  out += kEsc + "[3H" + kEsc + "[23C" + kEsc + "[31m" + Rule(30) + kCrLf;
  out += kEsc + "[4H" + kEsc + "[16C" + kEsc + "[36mPlayers Name" + kEsc +
         "[16CScore" + kCrLf;
  out += kEsc + "[5H" + kEsc + "[13C" + kEsc + "[31m" + Rule(50) + kCrLf;
  for (int k = 1; k <= kEntries; ++k) {
    out += kEsc + "[" + std::to_string(k + 5) + "H";
    out += kEsc + (k < 10 ? "[10C" : "[9C");
    out += kEsc + "[36m" + std::to_string(k) + ".] ";
    out += kEsc + "[37m" + slots[k - 1].name + "  " + scores[k - 1] + kCrLf;
  }
  out += kEsc + "[16H" + kCrLf;
  out += kEsc + "[17H" + kEsc + "[9C" + kEsc + "[36mAlltime High Score Is: " +
         kEsc + "[37m" + highScore + kCrLf;
  out += kEsc + "[18H" + kEsc + "[10C" + kEsc + "[36mThe Score Was Set By: " +
         kEsc + "[37m" + highName + kCrLf;
  out += kEsc + "[19H" + kEsc + "[20H" + kEsc + "[11C" + kEsc +
         "[36mBulletin Updated On: " + kEsc + "[37m" + stamp + kEsc + "[21H" +
         kEsc + "[0m" + kCrLf;
  return out;
}

std::string MonoLayout(const Slot (&slots)[kEntries + 1],
                       const std::string& highName,
                       const std::string& highScore, const std::string& stamp,
                       const std::string (&scores)[kEntries]) {
  std::string out;
  out += kCrLf;
  out += Blanks(23) + "Spinfortune's Top Ten Players!" + kCrLf;
  out += Blanks(23) + Rule(30) + kCrLf;
  out += Blanks(16) + "Players Name" + Blanks(16) + "Score" + kCrLf;
  out += Blanks(13) + Rule(50) + kCrLf;
  for (int k = 1; k <= kEntries; ++k)
    out += Blanks(k < 10 ? 10 : 9) + std::to_string(k) + ".] " +
           slots[k - 1].name + "  " + scores[k - 1] + kCrLf;
  out += kCrLf;
  out += Blanks(9) + "Alltime High Score Is: " + highScore + kCrLf;
  out += Blanks(10) + "The Score Was Set By: " + highName + kCrLf;
  out += Blanks(11) + "Bulletin Updated On: " + stamp + kCrLf;
  out += kCrLf;
  return out;
}

}  // namespace

void WriteBulletins(Currency score, std::string playerName,
                    std::string colourPath, std::string monoPath) {
  // Reading the list, sorting it and writing it and the bulletins is one
  // step under the nodes' lock: two nodes finishing at once both count.
  game::DataLock lock(where::kLock);
  game::ListReader high(game::ReadFile(kHighFile, where::kHighRead), kHighFile);
  const std::string highName = high.Text(where::kHighItem);
  const Currency highScore = high.Money(where::kHighItem);

  game::ListReader list(game::ReadFile(kTopTenFile, where::kTopTenRead),
                        kTopTenFile);
  Slot slots[kEntries + 1];
  for (int k = 0; k < kEntries; ++k) {
    slots[k].name = NameField(list.Text(where::kTopTenItem));
    slots[k].score = list.Money(where::kTopTenItem);
  }

  // Every entry under the player's name takes his new score, even a lower
  // one; a player not on the list competes from an eleventh slot. The name
  // is compared as the list keeps it (cut to 25, quotes made single), so a
  // long or quoted name finds its own entry again.
  const std::string listedName =
      terminal::Trim(game::QuotesMended(NameField(playerName)));
  bool listed = false;
  for (int k = 0; k < kEntries; ++k) {
    if (terminal::Trim(slots[k].name) == listedName) {
      slots[k].score = score;
      listed = true;
    }
  }
  int count = kEntries;
  if (!listed) {
    slots[kEntries] = Slot{NameField(playerName), score};
    count = kEntries + 1;
  }

  // Selection sort, highest first. Only a strictly higher score displaces
  // the best found so far, and the swap moves the displaced slot down, so
  // equal scores need not keep their old order.
  for (int i = 0; i < count; ++i) {
    int best = i;
    for (int j = i + 1; j < count; ++j)
      if (slots[j].score > slots[best].score) best = j;
    if (best != i) std::swap(slots[i], slots[best]);
  }

  std::string listBytes;
  for (int k = 0; k < kEntries; ++k)
    listBytes += game::QuotedLine(
        {game::QuotedText(slots[k].name), game::CurrencyText(slots[k].score)});
  game::ReplaceFile(kTopTenFile, listBytes, where::kTopTenWrite);

  std::string scores[kEntries];
  for (int k = 0; k < kEntries; ++k) scores[k] = game::MoneyText(slots[k].score);
  const std::string highText = game::MoneyText(highScore);
  platform::Clock& clock = *platform::Sys().clock;
  const std::string stamp = clock.DateText() + "  " + clock.TimeText();

  const std::string colour =
      ColourLayout(slots, highName, highText, stamp, scores);
  game::ReplaceFile(colourPath, colour, where::kColourWrite);
  game::ReplaceFile(kLocalBulletin, colour, where::kLocalWrite);
  game::ReplaceFile(monoPath, MonoLayout(slots, highName, highText, stamp, scores),
                    where::kMonoWrite);
}

}  // namespace bulletin
