// league_config.cpp -- FTN addresses and league.cfg: text lines of a
// keyword, a blank and a value; blank lines and # comments skipped.
#include <charconv>
#include <set>

#include "league/league.h"
#include "terminal/text.h"

namespace league {
namespace {

// A decimal number of 1 to 5 digits in lo..hi, nothing else.
bool Number(std::string_view text, int lo, int hi, int* out) {
  // Five digits reach at most 99999, so from_chars cannot overflow an int and its result needs no
  // check.
  if (text.empty() || text.size() > 5) return false;
  // from_chars alone would take a leading minus and would read "12x" as 12. Leading zeros pass, so
  // "007" reads as 7.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < lo || value > hi) return false;
  *out = value;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A line's keyword and its value, blanks or tabs between and around them.
void SplitLine(const std::string& whole, std::string* keyword, std::string_view* value) {
  // The value handed back is a view into `whole`, good only as long as the caller keeps that
  // string.
  const std::string_view line = TrimBlanks(whole);
  // A line without a blank inside it becomes all keyword with an empty value; an empty line leaves
  // both empty.
  const size_t blank = line.find_first_of(" \t");
  *keyword = std::string(line.substr(0, blank));
  *value = blank == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(blank));
}

// What the values of text keywords are, for their errors, and how long
// they may be; null for the other keywords.
const char* TextValue(const std::string& keyword, size_t* max) {
  *max = kPathMax;
  if (keyword == "name") {
    *max = kLeagueNameMax;
    return "the league's name";
  }
  if (keyword == "key") return "the key file's name";
  if (keyword == "outbound") return "the outbound folder's name";
  if (keyword == "inbound") return "the inbound folder's name";
  return nullptr;
}

}  // namespace

// Gives the fault as a message, or an empty string when the text is acceptable. Callers that only
// need a yes or no pass an empty `what` and test the result for emptiness.
std::string TextFault(std::string_view text, size_t max, const std::string& what) {
  if (text.empty()) return what + " is empty";
  if (text.size() > max) return what + " is longer than " + std::to_string(max) + " characters";
  // Read as unsigned, so bytes from 128 up pass instead of counting as negative and therefore
  // below 32.
  for (unsigned char c : text)
    if (c < 32 || c == 127) return "a control character in " + what;
  // ParseConfig trims blanks around a value, so a text with a blank at either edge would not
  // survive being written by ConfigText and read again.
  if (text.front() == ' ' || text.back() == ' ') return "a blank at the end of " + what;
  return "";
}

bool ParsePublicKey(std::string_view hex, std::string* key) {
  // FromHex takes any even length, so the size is held to the key's length here first.
  return hex.size() == 2 * kKeyBytes && FromHex(hex, key);
}

// Looks for the key file's name alone, so it works on a text that ParseConfig would refuse for
// other lines. Without a key line the default name stands and the result is still true.
bool KeyFileOf(std::string_view text, std::string* file, std::string* error) {
  *file = kDefaultKeyFile;
  int lineNumber = 0;
  for (const std::string& whole : terminal::TextLines(std::string(text))) {
    ++lineNumber;
    std::string keyword;
    std::string_view value;
    SplitLine(whole, &keyword, &value);
    // A key line without a value is passed over here, while ParseConfig fails on it. The first key
    // line with a value decides.
    if (keyword != "key" || value.empty()) continue;
    size_t max = 0;
    const char* what = TextValue(keyword, &max);
    const std::string fault = TextFault(value, max, what);
    if (!fault.empty()) {
      *error = "line " + std::to_string(lineNumber) + ": " + fault;
      return false;
    }
    *file = std::string(value);
    return true;
  }
  return true;
}

// Splits at the colon, slash and dot: "2:280/464.5" has them at 1, 5 and 9, giving zone "2", net
// "280" (3 characters from 2), node "464" (3 from 6) and point "5". `out` is written only once all
// parts are good.
bool ParseAddress(std::string_view text, Address* out) {
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon)
    return false;
  // Searched from the slash on, so a dot further left stays in the zone or net, where Number
  // refuses it. A second colon, slash or dot likewise ends up inside some part and fails there.
  const size_t dot = text.find('.', slash);
  Address a;
  if (!Number(text.substr(0, colon), 1, 32767, &a.zone)) return false;
  if (!Number(text.substr(colon + 1, slash - colon - 1), 1, 32767, &a.net)) return false;
  const std::string_view node =
      text.substr(slash + 1, dot == std::string_view::npos ? std::string_view::npos
                                                           : dot - slash - 1);
  if (!Number(node, 0, 32767, &a.node)) return false;
  // A dot with nothing after it fails, because Number refuses an empty text.
  if (dot != std::string_view::npos && !Number(text.substr(dot + 1), 0, 32767, &a.point))
    return false;
  *out = a;
  return true;
}

std::string AddressText(const Address& a) {
  std::string text = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" +
                     std::to_string(a.node);
  // Point 0 is left out, so "1:2/3.0" is written back as "1:2/3".
  if (a.point != 0) {
    // Appended apart: GCC 12 at -O3 takes "." + a string for an
    // overlapping copy (-Wrestrict).
    text += '.';
    text += std::to_string(a.point);
  }
  return text;
}

// The pointer leads into `members` and is good only until that vector changes; null means no
// member has the address.
const Member* Config::Find(const Address& a) const {
  for (const Member& m : members)
    if (m.address == a) return &m;
  return nullptr;
}

// Everything is gathered in a local Config and moved to `out` after the last check, so a failure
// leaves `out` as it was.
bool ParseConfig(std::string_view text, Config* out, std::string* error) {
  Config cfg;
  cfg.keyFile = kDefaultKeyFile;
  std::set<std::string> seen;
  int lineNumber = 0;
  // Line number 0 stands for a fault of the whole text, reported without a line prefix.
  auto fail = [&](const std::string& why) {
    *error = (lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " : "") + why;
    return false;
  };
  for (const std::string& whole : terminal::TextLines(std::string(text))) {
    ++lineNumber;
    std::string keyword;
    std::string_view value;
    SplitLine(whole, &keyword, &value);
    if (keyword.empty() || keyword[0] == '#') continue;
    if (value.empty()) return fail("no value after " + Printable(keyword));
    size_t max = 0;
    if (const char* what = TextValue(keyword, &max)) {
      const std::string fault = TextFault(value, max, what);
      if (!fault.empty()) return fail(fault);
    }
    // Tabs are let through because they may separate the parts of a line; inside a text value
    // TextFault has already refused them.
    for (unsigned char c : whole)
      if ((c < 32 && c != '\t') || c == 127) return fail("a control character");
    // Only member lines may repeat; for the others a second line is an error, not an override.
    if (keyword != "member" && !seen.insert(keyword).second)
      return fail(keyword + " given twice");
    if (keyword == "name") {
      cfg.name = std::string(value);
    } else if (keyword == "address") {
      if (!ParseAddress(value, &cfg.address)) return fail("not an address: " + Printable(value));
    } else if (keyword == "key") {
      cfg.keyFile = std::string(value);
    } else if (keyword == "outbound") {
      cfg.outbound = std::string(value);
    } else if (keyword == "inbound") {
      cfg.inbound = std::string(value);
    } else if (keyword == "hub") {
      Address hub;
      if (!ParseAddress(value, &hub)) return fail("not an address: " + Printable(value));
      cfg.hub = hub;
    } else if (keyword == "start") {
      int64_t dollars = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), dollars);
      // The end pointer catches trailing characters, as in "100x". The limit is compared in
      // dollars, before the multiplication by 100, so that cannot overflow.
      if (ec != std::errc() || ptr != value.data() + value.size() || dollars < 0 ||
          dollars > kCeiling / 100)
        return fail("start is not a number of dollars up to the ceiling");
      cfg.start = dollars * 100;
    } else if (keyword == "member") {
      const size_t gap = value.find_first_of(" \t");
      Member m;
      if (gap == std::string_view::npos || !ParseAddress(value.substr(0, gap), &m.address))
        return fail("member needs an address and a public key");
      const std::string_view hex = TrimBlanks(value.substr(gap));
      if (!ParsePublicKey(hex, &m.publicKey))
        return fail("member " + AddressText(m.address) +
                    ": the public key is not 64 hex digits");
      // Searches the members read so far, which keeps addresses unique. Parsed numbers are
      // compared, so "01:2/3" repeats "1:2/3".
      if (cfg.Find(m.address) != nullptr)
        return fail("member " + AddressText(m.address) + " given twice");
      cfg.members.push_back(m);
    } else {
      return fail("unknown keyword " + Printable(keyword));
    }
  }
  // From here on faults belong to no single line, so fail leaves out the prefix.
  lineNumber = 0;
  // The key, hub and start lines may be missing; their defaults then stand.
  for (const char* needed : {"name", "address", "outbound", "inbound"})
    if (seen.count(needed) == 0) return fail(std::string("no ") + needed + " line");
  // Checked after the loop, so that member lines may follow the address and hub lines that refer
  // to them.
  if (cfg.Find(cfg.address) == nullptr)
    return fail("this board (" + AddressText(cfg.address) + ") is not among the members");
  if (cfg.hub && cfg.Find(*cfg.hub) == nullptr)
    return fail("the hub " + AddressText(*cfg.hub) + " is not among the members");
  *out = std::move(cfg);
  return true;
}

// Writes the lines ParseConfig reads. The start amount appears only when it differs from the
// default, in whole dollars, which is all ParseConfig can produce.
std::string ConfigText(const Config& cfg) {
  std::string text = "# Spinfortune! league: one jackpot and one top ten across BBSes\n";
  text += "name " + cfg.name + "\n";
  text += "address " + AddressText(cfg.address) + "\n";
  text += "key " + cfg.keyFile + "\n";
  text += "outbound " + cfg.outbound + "\n";
  text += "inbound " + cfg.inbound + "\n";
  if (cfg.hub) text += "hub " + AddressText(*cfg.hub) + "\n";
  if (cfg.start != Config().start) text += "start " + std::to_string(cfg.start / 100) + "\n";
  for (const Member& m : cfg.members)
    text += "member " + AddressText(m.address) + " " + Hex(m.publicKey) + "\n";
  return text;
}

}  // namespace league
