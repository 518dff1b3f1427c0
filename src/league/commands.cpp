// commands.cpp -- `spfort LEAGUE KEYGEN` (a key pair), `spfort LEAGUE KEY`
// (this board's member line for league.cfg, again), `spfort LEAGUE` (toss
// and send, for cron or the BBS's timed event) and `spfort LEAGUE STATUS`
// (this board's view of the league, one "key value" line each).
#include <cstdio>

#include "gamedata/data_files.h"
#include "league/league.h"
#include "platform/platform.h"
#include "terminal/cp437.h"
#include "terminal/text.h"

namespace league {
namespace {

constexpr int kLockLine = 401;

// The key file league.cfg names, read from its key line alone, so a key
// can be made before the members are filled in; league.key without one.
bool KeyFileName(platform::Disk& disk, std::string* file, std::string* error) {
  std::string text;
  *file = kDefaultKeyFile;
  if (disk.Read(kConfigFile, &text) != 0) return true;
  if (KeyFileOf(text, file, error)) return true;
  *error = "league.cfg: " + *error;
  return false;
}

int KeyGen(platform::Disk& disk, std::string* out, std::string* err) {
  std::string file, why;
  if (!KeyFileName(disk, &file, &why)) {
    *err = why + "\n";
    return 1;
  }
  std::string secret, publicKey;
  MakeKeyPair(&secret, &publicKey);
  const int code = disk.CreateNew(file, secret, true);
  if (code == platform::fileerr::kFileExists) {
    *err = "The key file " + Printable(file) + " exists already; it is not replaced.\n";
    return 1;
  }
  if (code != 0) {
    *err = "Cannot write the key file " + Printable(file) + ": " + platform::FileErrorWords(code) + "\n";
    return 1;
  }
  *out = Hex(publicKey) + "\n";
  return 0;
}

// `spfort LEAGUE KEY`: the public key of the key file, as the member line
// the other boards put in their league.cfg. The address is league.cfg's
// when it has one already.
int Key(platform::Disk& disk, std::string* out, std::string* err) {
  std::string file, why, text;
  if (!KeyFileName(disk, &file, &why)) {
    *err = why + "\n";
    return 1;
  }
  int code = disk.Read(file, &text);
  std::string secret;
  if (code != 0 || !ReadSecretKey(text, &secret)) {
    *err = code == platform::fileerr::kNotFound
               ? "There is no key file " + Printable(file) + ": make one with spfort LEAGUE KEYGEN.\n"
           : code != 0 ? "Cannot read the key file " + Printable(file) + ": " +
                             platform::FileErrorWords(code) + "\n"
                       : "The key file " + Printable(file) + " is no league key.\n";
    return 1;
  }
  std::string address = "<this board's address>";
  if (disk.Read(kConfigFile, &text) == 0)
    for (const std::string& whole : terminal::TextLines(text)) {
      const std::string line = terminal::Trim(whole);
      Address parsed;
      if (line.compare(0, 8, "address ") == 0 && ParseAddress(terminal::Trim(line.substr(8)), &parsed))
        address = AddressText(parsed);
    }
  *out = "member " + address + " " + Hex(PublicKeyOf(secret)) + "\n";
  return 0;
}

// A time on the board's clock as the game writes one: mm-dd-yyyy hh:mm:ss.
std::string WhenText(int64_t seconds) {
  const int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t rest = seconds - day * 86400;
  char clock[16];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return gamedata::DateTextOf(static_cast<double>(day + 25569)) + clock;
}

std::string SpanText(int64_t seconds) {
  if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " hours";
  return std::to_string(seconds / 86400) + " days";
}

int Status(platform::Services& sys, std::string* out, std::string* err) {
  Board board;
  std::string why;
  if (!Open(sys, &board, &why)) {
    *err = why + "\n";
    return 1;
  }
  const Ledger ledger = View(board);
  auto line = [&](const char* key, int64_t value) {
    *out += std::string(key) + " " + std::to_string(value) + "\n";
  };
  line("pot", ledger.pot);
  line("start", ledger.start);
  line("growth", ledger.growth);
  line("reseeded", ledger.reseeded);
  line("paid", ledger.paid);
  line("boards", ledger.boards);
  for (const MemberNews& m : Members(board))
    *out += "member " + AddressText(m.address) + " " + m.heard + "\n";
  for (const MemberNews& m : Members(board))
    if (!m.warning.empty()) *out += "warning " + AddressText(m.address) + " " + m.warning + "\n";
  int rank = 0;
  for (const TopEntry& t : ledger.top)
    *out += "top " + std::to_string(++rank) + " " + std::to_string(t.score) + " " +
            AddressText(t.board) + " " + terminal::Cp437ToUtf8(t.name) + "\n";
  return 0;
}

// The toss and the state made into a packet under the nodes' lock; the
// packet attached for every member without it (each destination under its
// own .bsy flag), and a hub's packets passed on, so sessions on the other
// nodes never wait for the work per member; then league.dat told, under
// the lock again.
int TossAndSend(platform::Services& sys, std::string* err,
                const std::function<void(const Board&)>& changed) {
  try {
    Board board;
    Sending sending;
    std::string why;
    bool sends = false;
    std::map<std::string, Forward> forwards;
    {
      gamedata::DataLock lock(sys, kLockLine);
      if (!Open(sys, &board, &why)) {
        *err = why + "\n";
        return 1;
      }
      if (Toss(&board, false) > 0 && changed) changed(board);
      SweepSpool(sys);
      SweepOutbound(sys, board.config);
      sends = StartSend(&board, &sending);
      forwards = board.store.forwards;
    }
    if (!sends && forwards.empty()) return 0;
    const auto waiting = PassOnAll(sys, board.config, forwards);
    const Attached result = sends ? AttachAll(sys, board.config, sending) : Attached::kDone;
    {
      gamedata::DataLock lock(sys, kLockLine);
      if (!Open(sys, &board, &why)) {
        *err = why + "\n";
        return 1;
      }
      if (TakePassedOn(&board.store, waiting)) Save(board);
      if (sends) FinishSend(&board, sending, result);
    }
    if (result == Attached::kFailed) {
      *err = "Not every packet could be written; they are sent next time (see league.log).\n";
      return 1;
    }
    return 0;
  } catch (const platform::FileError& failure) {
    *err = "Error " + (failure.what.empty() ? std::string("with a file") : failure.what) +
           ": " + platform::FileErrorWords(failure.code) + "\n";
    return 1;
  }
}

}  // namespace

std::vector<MemberNews> Members(const Board& board) {
  const int64_t now = Now(*board.sys->clock);
  std::vector<MemberNews> news{{board.config.address, "this board", ""}};
  for (const Member& m : board.config.members) {
    if (m.address == board.config.address) continue;
    MemberNews n{m.address, "never", ""};
    auto it = board.store.heard.find(AddressText(m.address));
    const Heard h = it == board.store.heard.end() ? Heard{0, now} : it->second;
    const int64_t silent = now - (h.last > 0 ? h.last : h.since);
    if (h.last > 0) n.heard = "last packet " + WhenText(h.last);
    if (silent > kSilentSeconds)
      n.warning = (h.last > 0 ? "not heard from for " : "never heard from in ") + SpanText(silent) +
                  ": its packets do not arrive; see the mailer's log for the link to it "
                  "(a wrong password, address, host or port)";
    news.push_back(std::move(n));
  }
  return news;
}

int RunCommand(platform::Services& sys, const std::string& args, std::string* out,
               std::string* err, const std::function<void(const Board&)>& changed) {
  const std::string what = terminal::UpperCase(terminal::Trim(args));
  if (what == "KEYGEN") return KeyGen(*sys.disk, out, err);
  if (what == "KEY") return Key(*sys.disk, out, err);
  if (what == "STATUS") return Status(sys, out, err);
  if (what.empty()) return TossAndSend(sys, err, changed);
  *err = "Usage: spfort LEAGUE [KEYGEN | KEY | STATUS]\n";
  return 1;
}

}  // namespace league
