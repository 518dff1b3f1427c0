// bulletins.cpp -- the top-ten list (spfort.bul) and the colour, local and
// plain bulletins rewritten from it after every completed session, and the
// web bulletins beside them.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin.h"
#include "bulletin/web_bulletins.h"
#include "gamedata/game_files.h"
#include "terminal/text.h"

namespace bulletin {

namespace {

using gamedata::Currency;

constexpr const char* kLocalBulletin = "local.bul";
constexpr const char* kDoorConfig = "spfort.cfg";  // line 2: the BBS's name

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

// A name as the bulletins show it: no byte of it ever acts on a terminal.
using terminal::ControlsAsBlanks;

std::string MonoLayout(const Standing& s) {
  std::string out;
  out += kCrLf;
  out += Blanks(23) + "Spinfortune's Top Ten Players!" + kCrLf;
  out += Blanks(23) + Rule(30) + kCrLf;
  out += Blanks(16) + "Players Name" + Blanks(16) + "Score" + kCrLf;
  out += Blanks(13) + Rule(50) + kCrLf;
  for (int k = 1; k <= kEntries; ++k)
    out += Blanks(k < 10 ? 10 : 9) + std::to_string(k) + ".] " +
           ControlsAsBlanks(s.names[k - 1]) + "  " +
           gamedata::MoneyText(s.scores[k - 1]) + kCrLf;
  out += kCrLf;
  out += Blanks(9) + "Alltime High Score Is: " + gamedata::MoneyText(s.highScore) +
         kCrLf;
  out += Blanks(10) + "The Score Was Set By: " + ControlsAsBlanks(s.highName) +
         kCrLf;
  out += Blanks(11) + "Bulletin Updated On: " + s.date + "  " + s.time + kCrLf;
  out += kCrLf;
  return out;
}

// sfhigh.dat's holder and score; its date only for the web bulletins, so a
// file of two items still serves the others.
void ReadHigh(platform::Disk& disk, Standing* s, bool withDate) {
  const gamedata::HighScore high = gamedata::ReadHighScore(
      disk, withDate ? gamedata::HighPart::kDated : gamedata::HighPart::kHolder,
      {where::kHighRead, where::kHighItem});
  s->highName = high.holder;
  s->highScore = high.score;
  if (withDate) s->highDate = high.date;
}

void ReadTopTen(platform::Disk& disk, Slot (&slots)[kEntries + 1]) {
  const std::vector<gamedata::TopTenEntry> list =
      gamedata::ReadTopTen(disk, kEntries, {where::kTopTenRead, where::kTopTenItem});
  for (int k = 0; k < kEntries; ++k) {
    slots[k].name = NameField(list[k].name);
    slots[k].score = list[k].score;
  }
}

// The first ten slots as the bulletins show them.
void TakeTopTen(const Slot (&slots)[kEntries + 1], Standing* s) {
  for (int k = 0; k < kEntries; ++k) {
    s->names[k] = slots[k].name;
    s->scores[k] = slots[k].score;
  }
}

}  // namespace

std::string WebBbsName(platform::Disk& disk, const std::string& given) {
  auto usable = [](const std::string& name) {
    const std::string upper = terminal::UpperCase(terminal::Trim(name));
    return !upper.empty() && upper != "YOUR BBS";
  };
  if (usable(given)) return terminal::Trim(given);
  if (!gamedata::FileExists(disk, kDoorConfig)) return "";
  const std::vector<std::string> lines =
      terminal::SplitLines(gamedata::ReadFile(disk, kDoorConfig, where::kDoorConfigRead), 2);
  if (lines.size() < 2 || !usable(lines[1])) return "";
  return terminal::Trim(lines[1]);
}

void StampNow(platform::Clock& clock, Standing* s) {
  s->stamp = clock.IsoStampText();
  // yyyy-mm-ddThh:mm:ss...: the date and time of that same second.
  if (s->stamp.size() >= 19 && s->stamp[4] == '-' && s->stamp[10] == 'T') {
    s->date = s->stamp.substr(5, 2) + "-" + s->stamp.substr(8, 2) + "-" + s->stamp.substr(0, 4);
    s->time = s->stamp.substr(11, 8);
  } else {
    s->date = clock.DateText();
    s->time = clock.TimeText();
  }
}

// Entry k stands on screen row k + 5, its name from column 15 and its score
// from column 42.
std::string ColourLayout(const Standing& s) {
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
    out += kEsc + "[37m" + ControlsAsBlanks(s.names[k - 1]) + "  " +
           gamedata::MoneyText(s.scores[k - 1]) + kCrLf;
  }
  out += kEsc + "[16H" + kCrLf;
  out += kEsc + "[17H" + kEsc + "[9C" + kEsc + "[36mAlltime High Score Is: " +
         kEsc + "[37m" + gamedata::MoneyText(s.highScore) + kCrLf;
  out += kEsc + "[18H" + kEsc + "[10C" + kEsc + "[36mThe Score Was Set By: " +
         kEsc + "[37m" + ControlsAsBlanks(s.highName) + kCrLf;
  out += kEsc + "[19H" + kEsc + "[20H" + kEsc + "[11C" + kEsc +
         "[36mBulletin Updated On: " + kEsc + "[37m" + s.date + "  " + s.time +
         kEsc + "[21H" + kEsc + "[0m" + kCrLf;
  return out;
}

void WriteBulletins(platform::Services& sys, Currency score, std::string playerName,
                    std::string colourPath, std::string monoPath,
                    const std::string& bbsName) {
  // Reading the list, sorting it and writing it and the bulletins is one
  // step under the nodes' lock: two nodes finishing at once both count.
  gamedata::DataLock lock(sys, where::kLock);
  platform::Disk& disk = *sys.disk;
  const std::optional<WebPaths> web = gamedata::ReadWebConfig(disk, where::kWebCfgRead);
  Standing standing;
  ReadHigh(disk, &standing, web.has_value());
  Slot slots[kEntries + 1];
  ReadTopTen(disk, slots);

  // Every entry under the player's name takes his new score, even a lower
  // one; a player not on the list competes from an eleventh slot. The name
  // is compared as the list keeps it (cut to 25, quotes made single), so a
  // long or quoted name finds its own entry again.
  const std::string listedName =
      terminal::Trim(gamedata::QuotesMended(NameField(playerName)));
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

  std::vector<gamedata::TopTenEntry> list;
  for (int k = 0; k < kEntries; ++k) list.push_back({slots[k].name, slots[k].score});
  gamedata::WriteTopTen(disk, list, where::kTopTenWrite);

  TakeTopTen(slots, &standing);
  StampNow(*sys.clock, &standing);
  const std::string colour = ColourLayout(standing);
  // The list must survive a crash; the bulletins are made from it again at
  // the next session's end.
  gamedata::RewriteFile(disk, colourPath, colour, where::kColourWrite);
  gamedata::RewriteFile(disk, kLocalBulletin, colour, where::kLocalWrite);
  gamedata::RewriteFile(disk, monoPath, MonoLayout(standing), where::kMonoWrite);

  if (web) {
    standing.jackpot = gamedata::ReadJackpot(disk, where::kJackpotRead);
    standing.bbs = WebBbsName(disk, bbsName);
    WriteWebBulletins(disk, standing, *web);
  }
}

void UpdateWebBulletins(platform::Services& sys) {
  gamedata::DataLock lock(sys, where::kLock);
  platform::Disk& disk = *sys.disk;
  const std::optional<WebPaths> web = gamedata::ReadWebConfig(disk, where::kWebCfgRead);
  if (!web) return;
  Standing standing;
  ReadHigh(disk, &standing, true);
  Slot slots[kEntries + 1];
  ReadTopTen(disk, slots);
  TakeTopTen(slots, &standing);
  standing.jackpot = gamedata::ReadJackpot(disk, where::kJackpotRead);
  standing.bbs = WebBbsName(disk, "");
  StampNow(*sys.clock, &standing);
  WriteWebBulletins(disk, standing, *web);
}

}  // namespace bulletin
