// web_bulletins.cpp -- the top ten for the BBS's web site: an HTML page that
// names the BBS, shows its jackpot first and draws the colour bulletin as
// its screen shows it (the bulletin played on the screen model, then each
// cell's glyph in its colours), with a plain table for screen readers and
// narrow screens, and a JSON feed of the same standing. Both are written
// only where web.cfg asks.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin.h"
#include "bulletin/web_bulletins.h"
#include "terminal/cp437.h"
#include "terminal/screen_model.h"
#include "terminal/text.h"

namespace bulletin {

namespace {

using gamedata::Currency;

// The PC's 16 text colours as a VGA card shows them.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
    "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
constexpr int kPlainAttribute = 0x07;  // grey on black: the page's own colours

constexpr const char* kTitle = "Spinfortune! Top Ten";
// Wider than this the page shows the grid; narrower, the table instead.
constexpr const char* kNarrow = "(max-width:640px)";

// A text of the game's files as the page and the feed give it: in UTF-8,
// its control bytes as blanks, as the bulletins show them.
std::string ShownText(const std::string& cp437) {
  return terminal::Cp437ToUtf8(terminal::ControlsAsBlanks(cp437));
}

// A name, blanks around it removed (a control byte at its end too).
std::string NameText(const std::string& cp437) {
  return terminal::Trim(ShownText(cp437));
}

// The moment of a standing in ISO 8601: its stamp, or its date and time
// (local, offset unknown) where it has none.
std::string IsoStamp(const Standing& s) {
  if (!s.stamp.empty()) return s.stamp;
  if (s.date.size() != 10) return s.date + " " + s.time;
  return s.date.substr(6, 4) + "-" + s.date.substr(0, 2) + "-" +
         s.date.substr(3, 2) + "T" + s.time;
}

// sfhigh.dat's mm-dd-yyyy as an ISO 8601 date; anything else as it is.
std::string IsoDate(const std::string& date) {
  const bool form = date.size() == 10 && date[2] == '-' && date[5] == '-';
  if (!form) return date;
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

std::string Style() {
  std::string css =
      "html{background:#000;color:#aaaaaa}\n"
      "body{margin:0;padding:8px;font:16px/1.4 system-ui,sans-serif}\n"
      // 80 cells of a monospace font, narrowed to the window on a phone
      // (a cell is about 0.6 em wide).
      ".art{margin:0 auto 16px;width:80ch;max-width:100%;overflow-x:auto;"
      "white-space:pre;line-height:1.2;font-family:\"DejaVu Sans Mono\","
      "\"Liberation Mono\",Menlo,Consolas,\"Courier New\",monospace;"
      "font-size:min(16px,calc((100vw - 16px) / 48.5))}\n"
      "header{max-width:40em;margin:0 auto 12px;text-align:center}\n"
      "h1{margin:.2em 0;font-size:1.6em;font-weight:normal;color:#ffffff}\n"
      "h1 small{display:block;font-size:.6em;color:#00aaaa}\n"
      "#jackpot{margin:.3em 0;font-size:1.3em}\n"
      "#jackpot b{display:block;font-size:1.6em;color:#ffff55}\n"
      "#play a{color:#55ff55}\n"
      "main{max-width:36em;margin:0 auto}\n"
      "p{margin:.4em 0}\n"
      "b{color:#ffffff;font-weight:normal}\n"
      ".label{color:#00aaaa}\n"
      "table{border-collapse:collapse;width:100%;margin:.8em 0}\n"
      "caption{color:#55ffff;text-align:left;padding:.2em .4em}\n"
      "th{color:#00aaaa;font-weight:normal;text-align:left;"
      "border-bottom:1px solid #aa0000}\n"
      "th,td{padding:.2em .4em}\n"
      "td{overflow-wrap:anywhere;white-space:pre-wrap}\n"
      ".rank,.score{text-align:right;white-space:nowrap}\n"
      // The list for screen readers only: the grid shows it to the eye.
      ".list{position:absolute;width:1px;height:1px;overflow:hidden;"
      "clip:rect(0 0 0 0)}\n";
  // A narrow screen gets the list as text, the grid being too small there.
  css += std::string("@media ") + kNarrow +
         "{.art.with-list{display:none}.list{position:static;width:auto;"
         "height:auto;overflow:visible;clip:auto}}\n";
  for (int c = 0; c < 16; ++c)
    css += ".f" + std::to_string(c) + "{color:" + kPalette[c] + "}\n";
  for (int c = 0; c < 8; ++c)
    css += ".b" + std::to_string(c) + "{background:" + kPalette[c] + "}\n";
  css +=
      "@keyframes blink{50%{color:transparent}}\n"
      ".k{animation:blink 1s step-end infinite}\n"
      "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
  return css;
}

// The classes of a PC attribute: foreground, background, blink; "" for the
// page's own grey on black.
std::string Classes(int attribute) {
  std::string classes;
  const int fg = attribute & 15, bg = (attribute >> 4) & 7;
  // Appended piece by piece: GCC 12 takes a literal put before a string for
  // an overlapping copy (-Wrestrict) at -O3.
  auto add = [&](char kind, const std::string& number) {
    if (!classes.empty()) classes += ' ';
    classes += kind;
    classes += number;
  };
  if (fg != (kPlainAttribute & 15)) add('f', std::to_string(fg));
  if (bg != 0) add('b', std::to_string(bg));
  if ((attribute & 0x80) != 0) add('k', "");
  return classes;
}

// The screen of the colour bulletin, row by row down to its last row with
// anything on it; each row's blanks on black at its end left out, each run
// of one attribute one span.
std::string Art(const std::string& colourBytes) {
  terminal::ScreenModel screen;
  screen.FeedCp437(colourBytes);
  auto blank = [](uint16_t cell) {
    const unsigned char ch = cell & 0xFF;
    return (ch == ' ' || ch == 0) && ((cell >> 12) & 7) == 0;
  };
  std::vector<std::string> rows;
  size_t lastUsed = 0;
  for (int row = 1; row <= terminal::ScreenModel::kRows; ++row) {
    int end = terminal::ScreenModel::kCols;
    while (end > 0 && blank(screen.Cell(row, end))) --end;
    std::string line;
    int col = 1;
    while (col <= end) {
      const int attribute = screen.Cell(row, col) >> 8;
      std::string text;
      for (; col <= end && (screen.Cell(row, col) >> 8) == attribute; ++col)
        text += HtmlText(terminal::Cp437Glyph(screen.Cell(row, col) & 0xFF));
      const std::string classes = Classes(attribute);
      if (classes.empty()) {
        line += text;
      } else {
        line += "<span class=\"";
        line += classes;
        line += "\">";
        line += text;
        line += "</span>";
      }
    }
    rows.push_back(line);
    if (end > 0) lastUsed = rows.size();
  }
  rows.resize(lastUsed);
  std::string art;
  for (const std::string& row : rows) art += row + "\n";
  return art;
}

std::string Amount(Currency amount) {
  return "{\"cents\": " + std::to_string(gamedata::WholeCents(amount)) +
         ", \"text\": " + JsonString(gamedata::MoneyText(amount)) + "}";
}

}  // namespace

std::string HtmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20 || b == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", b);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

namespace {

// A page: the head, `header` (what a visitor looks at first), the colour
// bulletin's screen as the picture, then `main`, which holds what the
// picture shows as text: for screen readers (the picture is hidden from
// them) and, in its place, for a narrow screen; a wide screen shows the
// picture only.
std::string Document(const std::string& title, const std::string& header,
                     const std::string& colourBytes, const std::string& main) {
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" + HtmlText(title) + "</title>\n"
         "<style>\n" + Style() + "</style>\n"
         "</head>\n"
         "<body>\n"
         "<header>\n" + header + "</header>\n"
         // A line break right after <pre> is not content: row 1 follows it.
         "<pre class=\"art with-list\" aria-hidden=\"true\">\n" + Art(colourBytes) +
         "</pre>\n"
         "<main class=\"list\">\n" + main +
         "</main>\n"
         "</body>\n"
         "</html>\n";
}

// The time a page was made, as text and as its machine-readable stamp.
std::string Updated(const Standing& s) {
  return "<p id=\"updated\"><span class=\"label\">Bulletin Updated On:</span> "
         "<time datetime=\"" + HtmlText(IsoStamp(s)) + "\">" + HtmlText(s.date + "  " + s.time) +
         "</time></p>\n";
}

// The play link: the address, a link to itself.
std::string PlayLink(const std::string& link) {
  if (!gamedata::PlayLinkAllowed(link)) return "";
  return "<p id=\"play\"><span class=\"label\">Play it:</span> <a href=\"" + HtmlText(link) +
         "\">" + HtmlText(link) + "</a></p>\n";
}

}  // namespace

std::string WebPage(const Standing& s, const std::string& playLink) {
  const std::string bbs = NameText(s.bbs);
  const std::string title = bbs.empty() ? std::string(kTitle) : bbs + ": " + kTitle;
  std::string header =
      bbs.empty() ? "<h1>" + HtmlText(kTitle) + "</h1>\n"
                  : "<h1>" + HtmlText(bbs) + " <small>" + HtmlText(kTitle) + "</small></h1>\n";
  header += "<p id=\"jackpot\"><span class=\"label\">Progressive Jackpot</span> <b>" +
            HtmlText(gamedata::MoneyText(s.jackpot)) + "</b></p>\n" + PlayLink(playLink);
  std::string main =
      "<table id=\"top-ten\">\n"
      "<caption>Top Ten Players</caption>\n"
      "<thead><tr><th scope=\"col\" class=\"rank\">Rank</th>"
      "<th scope=\"col\">Name</th>"
      "<th scope=\"col\" class=\"score\">Score</th></tr></thead>\n"
      "<tbody>\n";
  for (int k = 0; k < kEntries; ++k)
    main += "<tr><td class=\"rank\">" + std::to_string(k + 1) + "</td><td>" +
            HtmlText(NameText(s.names[k])) + "</td><td class=\"score\">" +
            HtmlText(gamedata::MoneyText(s.scores[k])) + "</td></tr>\n";
  main += "</tbody>\n</table>\n"
          "<p id=\"high\"><span class=\"label\">Alltime High Score:</span> <b>" +
          HtmlText(gamedata::MoneyText(s.highScore)) +
          "</b> <span class=\"label\">set by</span> <b>" +
          HtmlText(NameText(s.highName)) +
          "</b> <span class=\"label\">on</span> <b>" +
          HtmlText(ShownText(s.highDate)) + "</b></p>\n" + Updated(s);
  return Document(title, header, ColourLayout(s), main);
}

std::string LeagueWebPage(const std::string& leagueName, Currency pot,
                          const std::vector<LeagueEntry>& entries,
                          const std::string& colourBytes, const Standing& when) {
  constexpr const char* kLeagueTitle = "Spinfortune! League Top Ten";
  const std::string league = NameText(leagueName);
  const std::string title = league.empty() ? std::string(kLeagueTitle) : league + ": " + kLeagueTitle;
  const std::string header =
      "<h1 id=\"league\">" + HtmlText(league) + " <small>" + HtmlText(kLeagueTitle) +
      "</small></h1>\n"
      "<p id=\"jackpot\"><span class=\"label\">League Jackpot</span> <b>" +
      HtmlText(gamedata::MoneyText(pot)) + "</b></p>\n";
  std::string main =
      "<table id=\"top-ten\">\n"
      "<caption>League Top Ten Players</caption>\n"
      "<thead><tr><th scope=\"col\" class=\"rank\">Rank</th>"
      "<th scope=\"col\">Name</th><th scope=\"col\">Board</th>"
      "<th scope=\"col\" class=\"score\">Score</th></tr></thead>\n"
      "<tbody>\n";
  for (size_t k = 0; k < entries.size(); ++k)
    main += "<tr><td class=\"rank\">" + std::to_string(k + 1) + "</td><td>" +
            HtmlText(NameText(entries[k].name)) + "</td><td>" +
            HtmlText(NameText(entries[k].board)) + "</td><td class=\"score\">" +
            HtmlText(gamedata::MoneyText(entries[k].score)) + "</td></tr>\n";
  main += "</tbody>\n</table>\n" + Updated(when);
  // The league's grid shows every place with its board: the table is the
  // list for screen readers and narrow screens, as on the board's page.
  return Document(title, header, colourBytes, main);
}

std::string WebFeed(const Standing& s, const std::string& playLink) {
  const std::string bbs = NameText(s.bbs);
  std::string feed = "{\n";
  feed += "  \"bbs\": " + (bbs.empty() ? std::string("null") : JsonString(bbs)) + ",\n";
  feed += "  \"play\": " +
          (gamedata::PlayLinkAllowed(playLink) ? JsonString(playLink) : std::string("null")) + ",\n";
  feed += "  \"made\": " + JsonString(IsoStamp(s)) + ",\n";
  feed += "  \"jackpot\": " + Amount(s.jackpot) + ",\n";
  feed += "  \"all_time_high\": {\"name\": " + JsonString(NameText(s.highName)) +
          ", \"score\": " + Amount(s.highScore) + ", \"date\": " +
          JsonString(IsoDate(ShownText(s.highDate))) + "},\n";
  feed += "  \"top_ten\": [\n";
  for (int k = 0; k < kEntries; ++k)
    feed += "    {\"rank\": " + std::to_string(k + 1) +
            ", \"name\": " + JsonString(NameText(s.names[k])) +
            ", \"score\": " + Amount(s.scores[k]) + "}" +
            (k + 1 < kEntries ? ",\n" : "\n");
  feed += "  ]\n}\n";
  return feed;
}

void WriteWebBulletins(platform::Disk& disk, const Standing& standing, const WebPaths& paths) {
  if (!paths.page.empty())
    gamedata::RewriteFile(disk, paths.page, WebPage(standing, paths.playLink),
                          where::kPageWrite);
  if (!paths.feed.empty())
    gamedata::RewriteFile(disk, paths.feed, WebFeed(standing, paths.playLink),
                          where::kFeedWrite);
}

}  // namespace bulletin
