// game_files.cpp -- each game file's typed read and write, over the quoted
// form's reader, and the check of the forms made with the same reads.
#include "gamedata/game_files.h"

#include <utility>

#include "terminal/text.h"

namespace gamedata {

namespace {

// Reads one file's items with `decode`, the file read with `lines.read`
// and its items with `lines.item`.
template <class Decode>
auto ReadWith(platform::Disk& disk, const std::string& name, FailLines lines, Decode decode) {
  // The whole file is in memory before the first item is taken, so a missing or unreadable file
  // fails with `lines.read` and the decoder never runs.
  ListReader reader(ReadFile(disk, name, lines.read), name);
  return decode(reader, lines.item);
}

// ---- The items of each file, in the order they stand ----------------------------

SysopConfig DecodeSysopConfig(ListReader& r, int line) {
  // Each call takes the next item, so the order of these statements is the file's layout. It has
  // to stay in step with WriteSysopConfig, which puts the same seven items down in the same order.
  SysopConfig c;
  c.jackpotStart = r.Money(line);
  c.playsPerSession = r.Single(line);
  c.startingMoney = r.Money(line);
  c.playMode = r.Single(line);
  c.colourBulletin = r.Text(line);
  c.monoBulletin = r.Text(line);
  c.playsPerDay = r.Single(line);
  return c;
}

Currency DecodeJackpot(ListReader& r, int line) { return r.Money(line); }

HighScore DecodeHighScore(ListReader& r, HighPart part, int line) {
  HighScore h;
  h.holder = r.Text(line);
  h.score = r.Money(line);
  // Returning here leaves the items further on untouched, so a file holding just a holder and a
  // score reads without error.
  if (part == HighPart::kHolder) return h;
  h.date = r.Text(line);
  if (part == HighPart::kDated) return h;
  h.lastWinner = r.Text(line);
  h.lastWinnerScore = r.Money(line);
  return h;
}

std::vector<TopTenEntry> DecodeTopTen(ListReader& r, int count, int line) {
  std::vector<TopTenEntry> entries;
  // An entry takes two items, so ten entries need twenty. A shorter file throws from the reader
  // instead of giving back a shorter list, and a count of zero reads nothing.
  for (int k = 0; k < count; ++k) {
    TopTenEntry e;
    e.name = r.Text(line);
    e.score = r.Money(line);
    entries.push_back(std::move(e));
  }
  return entries;
}

Maintenance DecodeMaintenance(ListReader& r, int line) {
  Maintenance m;
  m.nextReset = r.Single(line);
  m.lastCheck = r.Single(line);
  return m;
}

int DecodeSwitch(ListReader& r, int line) { return r.Int16(line); }

// ---- The checks of the forms ------------------------------------------------------

// Reads `bytes` with `decode`: where the read stops. The item and the code
// are all a check tells, so the reader needs no file name.
template <class Decode>
std::optional<FormFault> Check(const std::string& bytes, Decode decode) {
  ListReader reader(bytes, "");
  try {
    // The decoded value is dropped, since only a throw matters here: a number of the right type
    // but an odd value passes. The line is 0 because a FormFault carries none.
    decode(reader, 0);
  } catch (const platform::FileError& failure) {
    // ItemsRead counts the items already taken, so the one that failed is the next. A maint.dat
    // with a single number gives item 2, code 62.
    return FormFault{reader.ItemsRead() + 1, failure.code};
  }
  return std::nullopt;
}

std::optional<FormFault> CheckSysopConfig(const std::string& bytes) {
  return Check(bytes, DecodeSysopConfig);
}
std::optional<FormFault> CheckJackpot(const std::string& bytes) {
  return Check(bytes, DecodeJackpot);
}
std::optional<FormFault> CheckHighScore(const std::string& bytes) {
  // kWhole makes all five items compulsory, though some readers of this file manage with fewer.
  return Check(bytes, [](ListReader& r, int line) { DecodeHighScore(r, HighPart::kWhole, line); });
}
std::optional<FormFault> CheckTopTen(const std::string& bytes) {
  return Check(bytes, [](ListReader& r, int line) { DecodeTopTen(r, kTopTenEntries, line); });
}
std::optional<FormFault> CheckSwitch(const std::string& bytes) {
  return Check(bytes, DecodeSwitch);
}
std::optional<FormFault> CheckMaintenance(const std::string& bytes) {
  return Check(bytes, DecodeMaintenance);
}

// FileForms hands out a view of this table, so the order here is the order its callers see. A
// caller has to test `check` for nullptr before calling it.
constexpr FileForm kForms[] = {
    {kSysopCfg, CheckSysopConfig},
    {kJackpotFile, CheckJackpot},
    {kHighFile, CheckHighScore},
    {kTopTenFile, CheckTopTen},
    {kDisplayFile, CheckSwitch},
    {kTimeoutFile, CheckSwitch},
    {kNoStatusFile, CheckSwitch},
    {kMaintFile, CheckMaintenance},
    {"sf1.dat", nullptr},  {"sf2.dat", nullptr},  {"sf4.dat", nullptr},
    {"sf5.dat", nullptr},  {"sf6.dat", nullptr},  {"sf7.dat", nullptr},
    {"sf8.dat", nullptr},  {"sf9.dat", nullptr},  {"sf10.dat", nullptr},
    {"sf11.dat", nullptr},
};

// A number in print form: a blank or the minus sign, the shortest decimal,
// a blank (" 3 ", " 1.5 ", "-2 ").
std::string PrintForm(double value) {
  // NumberText already brings the minus sign, which stands where a positive number has its leading
  // blank.
  if (value < 0) return NumberText(value) + " ";
  // Negative zero is not below 0 and so gets this far; putting plain 0.0 in its place keeps a
  // minus sign from following the blank.
  return " " + NumberText(value == 0 ? 0.0 : value) + " ";
}

}  // namespace

// ---- sysop.cfg ------------------------------------------------------------

SysopConfig ReadSysopConfig(platform::Disk& disk, FailLines lines) {
  return ReadWith(disk, kSysopCfg, lines, DecodeSysopConfig);
}

void WriteSysopConfig(platform::Disk& disk, const SysopConfig& c, int line) {
  std::string bytes = QuotedLine({CurrencyText(c.jackpotStart)});
  bytes += QuotedLine({NumberText(c.playsPerSession)});
  bytes += QuotedLine({CurrencyText(c.startingMoney)});
  bytes += QuotedLine({NumberText(c.playMode)});
  // The path goes out bare, without QuotedText, so a comma in it would split it into two items and
  // shift every later one.
  bytes += c.colourBulletin + "\r\n";
  bytes += c.monoBulletin + "\r\n";
  bytes += PrintForm(c.playsPerDay) + "\r\n";
  ReplaceFile(disk, kSysopCfg, bytes, line);
}

// ---- jackpot.dat ----------------------------------------------------------

Currency ReadJackpot(platform::Disk& disk, FailLines lines) {
  return ReadWith(disk, kJackpotFile, lines, DecodeJackpot);
}

void WriteJackpot(platform::Disk& disk, Currency jackpot, int line) {
  ReplaceFile(disk, kJackpotFile, QuotedLine({CurrencyText(jackpot)}), line);
}

// ---- sfhigh.dat -----------------------------------------------------------

HighScore ReadHighScore(platform::Disk& disk, HighPart part, FailLines lines) {
  return ReadWith(disk, kHighFile, lines,
                  [part](ListReader& r, int line) { return DecodeHighScore(r, part, line); });
}

void WriteHighScore(platform::Disk& disk, const HighScore& h, int line) {
  // All five fields are replaced together. A HighScore read with kHolder or kDated has empty later
  // fields, and writing it back would wipe the last winner from the file.
  ReplaceFile(disk, kHighFile,
              QuotedLine({QuotedText(h.holder), CurrencyText(h.score), QuotedText(h.date),
                          QuotedText(h.lastWinner), CurrencyText(h.lastWinnerScore)}),
              line);
}

// ---- spfort.bul -----------------------------------------------------------

std::vector<TopTenEntry> ReadTopTen(platform::Disk& disk, int count, FailLines lines) {
  return ReadWith(disk, kTopTenFile, lines,
                  [count](ListReader& r, int line) { return DecodeTopTen(r, count, line); });
}

void WriteTopTen(platform::Disk& disk, const std::vector<TopTenEntry>& entries, int line) {
  std::string bytes;
  // The list is written at the length given, neither padded nor cut. With nine entries the file
  // holds 18 items, and a read of ten stops at item 19 with code 62.
  for (const TopTenEntry& e : entries)
    bytes += QuotedLine({QuotedText(e.name), CurrencyText(e.score)});
  ReplaceFile(disk, kTopTenFile, bytes, line);
}

std::vector<TopTenEntry> EmptyTopTen() {
  return std::vector<TopTenEntry>(kTopTenEntries, TopTenEntry{"NOBODY", 0});
}

// ---- maint.dat ------------------------------------------------------------

Maintenance ReadMaintenance(platform::Disk& disk, FailLines lines) {
  return ReadWith(disk, kMaintFile, lines, DecodeMaintenance);
}

void WriteMaintenance(platform::Disk& disk, const Maintenance& m, int line) {
  // Two lines here, where sfhigh.dat has its five items on one: the reader counts items, not
  // lines.
  ReplaceFile(disk, kMaintFile,
              QuotedLine({NumberText(m.nextReset)}) + QuotedLine({NumberText(m.lastCheck)}),
              line);
}

// ---- the switch files -----------------------------------------------------

int ReadSwitch(platform::Disk& disk, const std::string& name, FailLines lines) {
  return ReadWith(disk, name, lines, DecodeSwitch);
}

void WriteSwitch(platform::Disk& disk, const std::string& name, int value, int line) {
  // `value` has to fit 16 bits. 40000 would be written without complaint, but ReadSwitch takes the
  // item with Int16, whose top is 32767.
  ReplaceFile(disk, name, QuotedLine({std::to_string(value)}), line);
}

// ---- web.cfg --------------------------------------------------------------

std::optional<WebConfig> ReadWebConfig(platform::Disk& disk, int line) {
  // Testing first turns a missing file into "no web bulletins" instead of a thrown error 53. Other
  // read failures still throw with `line`.
  if (!FileExists(disk, kWebCfg)) return std::nullopt;
  std::vector<std::string> lines = terminal::SplitLines(ReadFile(disk, kWebCfg, line), 3);
  // Exactly three strings from here on: missing lines become empty ones, so indexing up to 2 below
  // is valid.
  lines.resize(3);
  for (std::string& text : lines) {
    text = terminal::Trim(text);
    // Compared after trimming, so " none " counts too. Only a copy is raised to upper case; a real
    // path keeps its letters as typed.
    if (terminal::UpperCase(text) == "NONE") text.clear();
  }
  // A refused link costs only the link, and both paths stay in force. An empty one is refused as
  // well, which changes nothing.
  if (!PlayLinkAllowed(lines[2])) lines[2].clear();
  return WebConfig{lines[0], lines[1], lines[2]};
}

void WriteWebConfig(platform::Disk& disk, const WebConfig& c, int line) {
  // The link is not checked on the way out. ReadWebConfig applies PlayLinkAllowed whenever the
  // file is read.
  ReplaceFile(disk, kWebCfg, c.page + "\r\n" + c.feed + "\r\n" + c.playLink + "\r\n", line);
}

bool PlayLinkAllowed(std::string_view link) {
  constexpr size_t kLongest = 200;
  auto starts = [&](std::string_view scheme) {
    return link.size() > scheme.size() &&
           terminal::UpperCase(std::string(link.substr(0, scheme.size()))) == scheme;
  };
  if (link.size() > kLongest || !(starts("TELNET://") || starts("HTTPS://"))) return false;
  for (char c : link) {
    // As an unsigned value a byte from 0x80 up falls under the 0x7F test, whether or not plain
    // char is signed.
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' ||
        c == '\\' || c == '`')
      return false;
  }
  return true;
}

// ---- players.dat ----------------------------------------------------------

void ResetPlayers(platform::Disk& disk, int line) {
  // Round brackets matter: they give kPlayerRecordSize zero bytes, where braces would make a list
  // of two characters. Replacing the file drops every earlier record.
  ReplaceFile(disk, kPlayersFile, std::string(kPlayerRecordSize, '\0'), line);
}

// ---- The forms --------------------------------------------------------------

std::span<const FileForm> FileForms() { return kForms; }

}  // namespace gamedata
