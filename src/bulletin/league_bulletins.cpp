// league_bulletins.cpp -- the league's top ten, the best scores of the week
// on every member board, as a colour bulletin and a plain one, laid out as
// the board's own top ten is, with each player's board beside his name;
// and as a web page beside the board's when web.cfg names one.
#include <string>

#include "bulletin/bulletin.h"
#include "bulletin/web_bulletins.h"

namespace bulletin {
namespace {

constexpr size_t kBoardWidth = 16;

const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";

std::string Field(std::string text, size_t width) {
  text = text.substr(0, width);
  text.resize(width, ' ');
  return text;
}

// Only what cannot act on a terminal: control bytes become blanks. The
// names come from other boards.
std::string Shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

struct Row {
  std::string name, board, score;
};

std::string Centred(const std::string& text) {
  return std::string(text.size() < 80 ? (80 - text.size()) / 2 : 0, ' ') + text;
}

}  // namespace

void WriteLeagueBulletins(platform::Disk& disk, platform::Clock& clock,
                          const std::string& leagueName, gamedata::Currency pot,
                          const std::vector<LeagueEntry>& entries) {
  Row rows[kEntries];
  for (int k = 0; k < kEntries; ++k) {
    const bool filled = static_cast<size_t>(k) < entries.size();
    rows[k].name = Field(filled ? Shown(entries[k].name) : "NOBODY", kNameWidth);
    rows[k].board = Field(filled ? Shown(entries[k].board) : "", kBoardWidth);
    rows[k].score = gamedata::MoneyText(filled ? entries[k].score : 0);
  }
  const std::string title = "Spinfortune! League Top Ten";
  const std::string name = Shown(leagueName).substr(0, 76);
  const std::string potText = gamedata::MoneyText(pot);
  const std::string stamp = clock.DateText() + "  " + clock.TimeText();

  std::string colour = kEsc + "[40m" + kEsc + "[2J" + kCrLf;
  colour += kEsc + "[2H" + kEsc + "[0;1;36m" + Centred(title) + kCrLf;
  colour += kEsc + "[3H" + kEsc + "[0;36m" + Centred(name) + kCrLf;
  colour += kEsc + "[4H" + kEsc + "[1;31m" + Centred(std::string(60, '\xC4')) + kCrLf;
  colour += kEsc + "[5H" + kEsc + "[10C" + kEsc + "[36mPlayers Name" + kEsc + "[15CBoard" +
            kEsc + "[12CScore" + kCrLf;
  std::string plain = kCrLf + Centred(title) + kCrLf + Centred(name) + kCrLf +
                      Centred(std::string(60, '-')) + kCrLf + std::string(10, ' ') +
                      "Players Name" + std::string(15, ' ') + "Board" + std::string(12, ' ') +
                      "Score" + kCrLf;
  for (int k = 0; k < kEntries; ++k) {
    const std::string rank = std::to_string(k + 1) + ".] ";
    const std::string indent(k < 9 ? 6 : 5, ' ');
    colour += kEsc + "[" + std::to_string(k + 6) + "H" + kEsc + "[36m" + indent + rank + kEsc +
              "[37m" + rows[k].name + "  " + kEsc + "[33m" + rows[k].board + " " + kEsc +
              "[37m" + rows[k].score + kCrLf;
    plain += indent + rank + rows[k].name + "  " + rows[k].board + " " + rows[k].score + kCrLf;
  }
  colour += kEsc + "[17H" + kEsc + "[10C" + kEsc + "[36mLeague Jackpot Is: " + kEsc + "[1;37m" +
            potText + kCrLf;
  colour += kEsc + "[19H" + kEsc + "[10C" + kEsc + "[0;36mBulletin Updated On: " + kEsc +
            "[37m" + stamp + kEsc + "[21H" + kEsc + "[0m" + kCrLf;
  plain += kCrLf + std::string(10, ' ') + "League Jackpot Is: " + potText + kCrLf + kCrLf +
           std::string(10, ' ') + "Bulletin Updated On: " + stamp + kCrLf + kCrLf;
  gamedata::ReplaceFile(disk, kLeagueColourBulletin, colour, where::kLeagueColourWrite);
  gamedata::ReplaceFile(disk, kLeaguePlainBulletin, plain, where::kLeaguePlainWrite);
  // With a web page in web.cfg, the league's page beside it.
  const std::optional<WebPaths> web = gamedata::ReadWebConfig(disk, where::kWebCfgRead);
  if (web && !web->page.empty()) {
    const size_t slash = web->page.rfind('/');
    const std::string page =
        (slash == std::string::npos ? std::string() : web->page.substr(0, slash + 1)) + kLeaguePage;
    Standing when;
    StampNow(clock, &when);
    gamedata::ReplaceFile(disk, page, LeagueWebPage(leagueName, pot, entries, colour, when),
                          where::kLeaguePageWrite);
  }
}

}  // namespace bulletin
