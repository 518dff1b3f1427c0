// web_bulletins.h -- what the bulletins share inside the module, and the
// web page and JSON feed made from the colour bulletin: the standing of
// the top ten, the all-time high and the jackpot at one moment, the text
// escapes of HTML and JSON, and web.cfg.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin.h"
#include "gamedata/data_files.h"
#include "gamedata/game_files.h"

namespace bulletin {

constexpr int kEntries = 10;
constexpr size_t kNameWidth = 25;

// Line references of the places that can fail, for the error log.
namespace where {
constexpr int kHighRead = 300, kHighItem = 301, kTopTenRead = 302,
              kTopTenItem = 303, kTopTenWrite = 304, kColourWrite = 305,
              kLocalWrite = 306, kMonoWrite = 307, kLock = 308,
              kWebCfgRead = 309, kJackpotRead = 310, kPageWrite = 311,
              kFeedWrite = 312, kLeagueColourWrite = 313, kLeaguePlainWrite = 314,
              kLeaguePageWrite = 315, kDoorConfigRead = 316;
}  // namespace where

// Everything a bulletin shows, as it stood when the bulletins were made.
struct Standing {
  std::string names[kEntries];  // kNameWidth characters each, CP437
  gamedata::Currency scores[kEntries] = {};
  std::string highName;         // CP437
  gamedata::Currency highScore = 0;
  std::string highDate;         // mm-dd-yyyy as sfhigh.dat holds it
  gamedata::Currency jackpot = 0;   // jackpot.dat
  std::string date, time;       // mm-dd-yyyy, hh:mm:ss
  std::string stamp;            // the same moment in ISO 8601 with its offset
  std::string bbs;              // the BBS's name, CP437; empty when unknown
};

// Sets the standing's moment from the clock: its date, time and stamp.
void StampNow(platform::Clock& clock, Standing* standing);

// The BBS the web bulletins name: `given` (the door's, from spfort.cfg or
// the drop file), else line 2 of spfort.cfg in the game directory; a name
// still the placeholder a new game directory comes with ("Your BBS") is
// none. Empty when there is none.
std::string WebBbsName(platform::Disk& disk, const std::string& given);

// The colour bulletin's bytes: ANSI cursor positions and colours, CP437.
std::string ColourLayout(const Standing& standing);

// Where web.cfg asks the web bulletins to go (gamedata/game_files.h); the
// play link is shown on the page.
using WebPaths = gamedata::WebConfig;

// UTF-8 as HTML text: & < > " and ' as character references.
std::string HtmlText(std::string_view utf8);
// UTF-8 as a JSON string (RFC 8259): in double quotes, the quote and the
// backslash escaped, control characters as \n, \t ... or \u00XX.
std::string JsonString(std::string_view utf8);

// The page: a heading naming the BBS, the progressive jackpot and the play
// link first; then the colour bulletin's screen drawn as an 80-column grid
// of glyphs in its 16 colours (with blink). The top ten, the all-time high
// and the time it was made follow as a plain table and text, which screen
// readers read (the grid is hidden from them) and a narrow screen shows in
// place of the grid; a wide one shows only the grid. One file, no script,
// nothing fetched from elsewhere.
std::string WebPage(const Standing& standing, const std::string& playLink = "");
// The league's page, league.html beside the page of web.cfg, laid out as
// the board's: the league's name and pot first, then its colour bulletin's
// grid, with its top ten and each player's board as a table for screen
// readers and narrow screens; `when` gives the time it was made.
constexpr const char* kLeaguePage = "league.html";
std::string LeagueWebPage(const std::string& leagueName, gamedata::Currency pot,
                          const std::vector<LeagueEntry>& entries,
                          const std::string& colourBytes, const Standing& when);
// The feed: the BBS, when it was made, the jackpot, the all-time high and
// the top ten, every amount in whole cents and as its money text, every
// time in ISO 8601.
std::string WebFeed(const Standing& standing, const std::string& playLink = "");

// Writes the page and the feed where `paths` asks (under the caller's
// hold of the nodes' lock). A file failure throws platform::FileError.
void WriteWebBulletins(platform::Disk& disk, const Standing& standing, const WebPaths& paths);

}  // namespace bulletin
