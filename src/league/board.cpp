// board.cpp -- this board's part in the league: league.dat (its own state
// and the newest state verified from each member), tossing the inbound
// packets, sending its own, the session's growth, wins and scores, and
// league.log.
//
// A toss applies every packet in memory, replaces league.dat whole (a new
// file renamed over the old one) and only then deletes the packets. A kill
// at any instant leaves either the old league.dat with the packets still
// there, to be tossed again, or the new one, beside which the packets left
// over are no newer than what it holds and are refused as duplicates: none
// is lost, none counts twice.
#include <algorithm>

#include "gamedata/data_files.h"
#include "league/league.h"
#include "platform/platform.h"

namespace league {
namespace {

constexpr char kStoreMagic[] = "SPFORT LEAGUE STATE 1\n";
constexpr int64_t kResendSeconds = kSilentSeconds / 2;
constexpr int kStoreWrite = 400;  // the line reference of league.dat's writes

bool IsHub(const Config& config) { return config.hub && *config.hub == config.address; }

// A file of the inbound that may be a league packet: a name holding
// ".lgp". A dot-named one may still be being written by whatever put it
// there; once it is older than this it is taken like any other.
bool IsPacketName(const std::string& name) { return name.find(".lgp") != std::string::npos; }
constexpr int64_t kDotNameSeconds = 60;

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Who this board sends its own packets to: the hub, or, for the hub and
// in a league without one, every other member.
std::vector<Address> Destinations(const Config& config) {
  if (config.hub && !IsHub(config)) return {*config.hub};
  std::vector<Address> to;
  for (const Member& m : config.members)
    if (!(m.address == config.address)) to.push_back(m.address);
  return to;
}

// Folds this board's oldest wins into its totals: those older than the
// time kept, and, when `room` is asked for, enough to leave room for one
// more. A function of the wins alone: the ledger counts a win the same
// kept apart or folded, so boards folding at different times still agree.
bool Fold(Board* board, bool room) {
  BoardState& own = board->store.own;
  const int64_t now = Now(*board->sys->clock);
  bool folded = false;
  while (!own.wins.empty() && ((room && own.wins.size() >= kWinsMax) ||
                               now - own.wins.front().time > kWinKeepSeconds)) {
    const Win& oldest = own.wins.front();
    own.foldedWins += 1;
    own.foldedPaid = std::min(own.foldedPaid + oldest.amount, kTotalMax);
    own.foldedCovered = std::max(own.foldedCovered, oldest.growthSeen);
    own.wins.erase(own.wins.begin());
    folded = true;
  }
  return folded;
}

// The hub's packets to pass on, attached for every member waiting for
// one whose mailer is free; those still waiting stay for the next toss.
// True when any went out.
bool PassOn(Board* board) {
  return TakePassedOn(&board->store,
                      PassOnAll(*board->sys, board->config, board->store.forwards));
}

}  // namespace

std::map<std::string, Forward> PassOnAll(platform::Services& sys, const Config& config,
                                         const std::map<std::string, Forward>& forwards) {
  std::map<std::string, Forward> waiting;
  for (const auto& [from, f] : forwards) {
    Forward& still = waiting[from];
    still.number = f.number;
    for (const Address& to : f.to)
      if (Attach(sys, config, to, "forward " + from + " " + std::to_string(f.number), f.packet) !=
          Attached::kDone)
        still.to.push_back(to);
  }
  return waiting;
}

bool TakePassedOn(Store* store, const std::map<std::string, Forward>& waiting) {
  bool changed = false;
  for (const auto& entry : waiting) {
    const std::string& from = entry.first;
    const Forward& still = entry.second;  // a plain name: lambdas capture it
    auto it = store->forwards.find(from);
    // A newer packet of that sender came meanwhile: it waits for all again.
    if (it == store->forwards.end() || it->second.number != still.number) continue;
    const size_t before = it->second.to.size();
    std::erase_if(it->second.to, [&](const Address& to) {
      return std::find(still.to.begin(), still.to.end(), to) == still.to.end();
    });
    changed = changed || it->second.to.size() != before;
    if (it->second.to.empty()) store->forwards.erase(it);
  }
  return changed;
}

std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return out;
}

std::string CleanName(std::string_view name) {
  std::string out(name.substr(0, kNameMax));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "?";
  out = out.substr(first, out.find_last_not_of(' ') - first + 1);
  return out;
}

int64_t MondayOf(int64_t day) {
  return day - (gamedata::Weekday(static_cast<double>(day)) + 5) % 7;
}

int64_t Now(platform::Clock& clock) {
  // Day 25569 is 1 January 1970.
  return (static_cast<int64_t>(gamedata::DayNumber(clock.DateText())) - 25569) * 86400 +
         clock.SecondOfDay();
}

void Note(platform::Services& sys, const std::string& text) {
  platform::Clock& clock = *sys.clock;
  // A log that cannot be written never stops the league's work.
  sys.disk->Append(kLogFile,
                   clock.DateText() + " " + clock.TimeText() + " " + Printable(text) + "\r\n");
}

std::vector<const BoardState*> Store::All() const {
  std::vector<const BoardState*> all{&own};
  for (const auto& [address, state] : others) all.push_back(&state);
  return all;
}

std::string StoreText(const std::string& leagueName, const Store& store) {
  std::string text = kStoreMagic;
  text += "sent " + std::to_string(store.dirty ? 1 : 0) + " " +
          std::to_string(store.lastSent) + "\n";
  for (const auto& [address, h] : store.heard)
    text += "heard " + address + " " + std::to_string(h.last) + " " + std::to_string(h.since) +
            "\n";
  text += StateText(leagueName, store.own);
  for (const auto& [address, state] : store.others) text += StateText(leagueName, state);
  // The hub's packets still to pass on: "forward" and the members waiting,
  // then the packet as it came.
  for (const auto& [from, f] : store.forwards) {
    text += "forward";
    // Appended piece by piece: GCC 12 at -O3 takes a literal put before a
    // string for an overlapping copy (-Wrestrict).
    for (const Address& to : f.to) {
      text += ' ';
      text += AddressText(to);
    }
    text += '\n';
    text += f.packet;
  }
  return text;
}

bool ParseStore(std::string_view text, const Config& config, Store* out,
                std::string* error) {
  Store store;
  const std::string_view magic = kStoreMagic;
  if (text.substr(0, magic.size()) != magic) {
    *error = "not a league state file";
    return false;
  }
  text.remove_prefix(magic.size());
  const size_t eol = text.find('\n');
  int dirty = 0;
  long long lastSent = 0;
  if (eol == std::string_view::npos ||
      std::sscanf(std::string(text.substr(0, eol)).c_str(), "sent %d %lld", &dirty, &lastSent) != 2) {
    *error = "no sent line";
    return false;
  }
  store.dirty = dirty != 0;
  store.lastSent = lastSent;
  text.remove_prefix(eol + 1);
  // When each member was heard from last: "heard <address> <last> <since>".
  while (text.substr(0, 6) == "heard ") {
    const size_t end = text.find('\n');
    char address[32];
    long long last = 0, since = 0;
    Address member;
    if (end == std::string_view::npos || end > 80 ||
        std::sscanf(std::string(text.substr(0, end)).c_str(), "heard %31s %lld %lld", address,
                    &last, &since) != 3 ||
        !ParseAddress(address, &member)) {
      *error = "a bad heard line";
      return false;
    }
    if (config.Find(member) != nullptr) store.heard[AddressText(member)] = {last, since};
    text.remove_prefix(end + 1);
  }
  bool first = true;
  while (!text.empty()) {
    if (!first && text.substr(0, 8) == "forward ") {
      // A packet to pass on, checked again as it was on arrival.
      const size_t line = text.find('\n');
      const size_t sig = text.find("\nsig ", line);
      const size_t end = sig == std::string_view::npos ? sig : text.find('\n', sig + 1);
      if (end == std::string_view::npos) {
        *error = "a packet to pass on cut short";
        return false;
      }
      Forward f;
      f.packet = std::string(text.substr(line + 1, end - line));
      std::string targets(text.substr(8, line - 8)), why;
      text.remove_prefix(end + 1);
      BoardState state;
      if (!OpenPacket(f.packet, config, &state, &why)) continue;  // no member now
      f.number = state.number;
      for (size_t at = 0; at < targets.size();) {
        size_t blank = targets.find(' ', at);
        if (blank == std::string::npos) blank = targets.size();
        Address to;
        if (ParseAddress(std::string_view(targets).substr(at, blank - at), &to) &&
            config.Find(to) != nullptr)
          f.to.push_back(to);
        at = blank + 1;
      }
      if (!f.to.empty()) store.forwards[AddressText(state.address)] = std::move(f);
      continue;
    }
    const size_t end = text.find("\nend\n");
    if (end == std::string_view::npos) {
      *error = "a state cut short";
      return false;
    }
    std::string name;
    BoardState state;
    if (!ParseState(text.substr(0, end + 5), &name, &state, error)) return false;
    text.remove_prefix(end + 5);
    if (first) {
      if (!(state.address == config.address)) {
        *error = "it is the state of " + AddressText(state.address) + ", not of this board";
        return false;
      }
      store.own = std::move(state);
      first = false;
    } else if (config.Find(state.address) != nullptr && !(state.address == config.address)) {
      // A board no longer among the members drops out of the league.
      store.others[AddressText(state.address)] = std::move(state);
    }
  }
  if (first) {
    *error = "no state of this board";
    return false;
  }
  *out = std::move(store);
  return true;
}

bool Open(platform::Services& sys, Board* board, std::string* error) {
  platform::Disk& disk = *sys.disk;
  std::string text;
  int code = disk.Read(kConfigFile, &text);
  if (code != 0) {
    *error = code == platform::fileerr::kNotFound ? std::string("no league.cfg")
                                                  : "cannot read league.cfg: " +
                                                        platform::FileErrorWords(code);
    return false;
  }
  Board b;
  b.sys = &sys;
  if (!ParseConfig(text, &b.config, error)) {
    *error = "league.cfg: " + *error;
    return false;
  }
  std::string keyText;
  code = disk.Read(b.config.keyFile, &keyText);
  if (code != 0 || !ReadSecretKey(keyText, &b.secretKey)) {
    *error = code != 0 ? "cannot read the key " + Printable(b.config.keyFile) + ": " +
                             platform::FileErrorWords(code)
                       : "the key " + Printable(b.config.keyFile) + " is no league key";
    return false;
  }
  if (PublicKeyOf(b.secretKey) != b.config.Find(b.config.address)->publicKey) {
    *error = "the key " + Printable(b.config.keyFile) + " is not the one league.cfg gives " +
             AddressText(b.config.address);
    return false;
  }
  code = disk.Read(kStoreFile, &text);
  if (code == platform::fileerr::kNotFound) {
    b.store.own.address = b.config.address;
  } else if (code != 0) {
    *error = "cannot read league.dat: error " + std::to_string(code);
    return false;
  } else if (!ParseStore(text, b.config, &b.store, error)) {
    *error = "league.dat: " + *error;
    return false;
  }
  // A member listed since this run: its silence counted from now.
  for (const Member& m : b.config.members) {
    if (m.address == b.config.address) continue;
    const std::string address = AddressText(m.address);
    if (b.store.heard.count(address) != 0) continue;
    Heard& h = b.store.heard[address];
    h.since = Now(*sys.clock);
    // A league.dat from before heard lines: the member's state it holds
    // was sent no later than its number (the sender's clock) says.
    auto known = b.store.others.find(address);
    if (known != b.store.others.end()) h.last = std::clamp<int64_t>(known->second.number, 1, Now(*sys.clock));
  }
  *board = std::move(b);
  return true;
}

Ledger View(const Board& board) { return Work(board.store.All(), board.config.start); }

void Save(const Board& board) {
  gamedata::ReplaceFile(*board.sys->disk, kStoreFile, StoreText(board.config.name, board.store),
                        kStoreWrite);
}

int Toss(Board* board, bool passOn) {
  const Config& config = board->config;
  platform::Services& sys = *board->sys;
  platform::Disk& disk = *sys.disk;
  std::vector<std::string> names;
  if (int code = disk.List(config.inbound, &names)) {
    Note(sys, "cannot read the inbound folder " + config.inbound + ": " +
                  platform::FileErrorWords(code));
    return 0;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> done, taken;
  int applied = 0;
  for (const std::string& name : names) {
    if (!IsPacketName(name)) continue;
    const std::string path = Join(config.inbound, name);
    // Only a regular file is read, and no more of it than a packet may
    // hold: a FIFO, a link or a device in the inbound never holds the
    // toss (and with it every node) nor fills its memory.
    std::string bytes;
    bool regular = false;
    int code = disk.ReadRegular(path, kPacketMax, &bytes, &regular);
    if (code == 0 && !regular) {
      Note(sys, "left " + name + " alone: not a regular file");
      continue;
    }
    int64_t age = 0;
    if (code == 0 && name[0] == '.' && (disk.Age(path, &age) != 0 || age < kDotNameSeconds))
      continue;
    if (code != 0) {
      Note(sys, "cannot read " + name + ": " + platform::FileErrorWords(code));
      continue;
    }
    if (bytes.size() > kPacketMax) {
      Note(sys, "refused " + name + ": oversized");
      done.push_back(path);
      continue;
    }
    BoardState state;
    std::string why;
    if (!OpenPacket(bytes, config, &state, &why)) {
      Note(sys, "refused " + name + ": " + why);
      done.push_back(path);
      continue;
    }
    const std::string from = AddressText(state.address);
    auto known = board->store.others.find(from);
    if (known != board->store.others.end() && state.number <= known->second.number) {
      Note(sys, "refused " + name + ": from " + from + ": number " + std::to_string(state.number) +
           " is no newer than " + std::to_string(known->second.number) +
           " (a duplicate or a replay)");
      done.push_back(path);
      continue;
    }
    // The hub sends the packet on as it came, signature and all, to every
    // other member; it replaces an older one of the same sender still
    // waiting to be passed on.
    if (IsHub(config)) {
      Forward f{bytes, state.number, {}};
      for (const Member& m : config.members)
        if (!(m.address == config.address) && !(m.address == state.address))
          f.to.push_back(m.address);
      board->store.forwards[from] = std::move(f);
    }
    taken.push_back("took " + name + ": from " + from + " number " + std::to_string(state.number));
    board->store.others[from] = std::move(state);
    board->store.heard[from].last = Now(*sys.clock);
    done.push_back(path);
    ++applied;
  }
  if ((passOn && PassOn(board)) || applied > 0) Save(*board);
  // Noted once on disk: a toss killed before the save takes them again.
  for (const std::string& line : taken) Note(sys, line);
  for (const std::string& path : done) disk.Remove(path);
  return applied;
}

int SweepSpool(platform::Services& sys) {
  constexpr int64_t kOldSeconds = 2 * 86400;
  platform::Disk& disk = *sys.disk;
  std::vector<std::string> names;
  if (disk.List(kSpoolDir, &names) != 0) return 0;
  int swept = 0;
  for (const std::string& name : names) {
    const std::string path = Join(kSpoolDir, name);
    int64_t age = 0;
    if (disk.Age(path, &age) != 0 || age < kOldSeconds) continue;
    if (disk.Remove(path) == 0) ++swept;
  }
  if (swept > 0) Note(sys, "deleted " + std::to_string(swept) + " old packet files of league/out");
  return swept;
}

bool StartSend(Board* board, Sending* out) {
  Store& store = board->store;
  const int64_t now = Now(*board->sys->clock);
  if (Fold(board, false)) store.dirty = true;
  const int64_t monday = MondayOf(now / 86400 + 25569);
  if (store.own.week != monday && !store.own.top.empty()) {
    store.own.top.clear();
    store.own.week = monday;
    store.dirty = true;
  }
  if (!store.dirty && now - store.lastSent < kResendSeconds && now >= store.lastSent) return false;
  // The number is on disk before any packet holds it. It is at least the
  // clock's seconds, so a board whose league.dat was lost or restored from
  // a backup still sends numbers newer than the ones it sent before.
  store.own.number = std::max(store.own.number + 1, now);
  store.dirty = true;
  Save(*board);
  out->body = StateText(board->config.name, store.own);
  out->packet = SignPacket(out->body, board->secretKey);
  out->number = store.own.number;
  out->time = now;
  return true;
}

Attached AttachAll(platform::Services& sys, const Config& config, const Sending& sending) {
  Attached result = Attached::kDone;
  for (const Address& to : Destinations(config)) {
    const Attached done =
        Attach(sys, config, to, "own " + std::to_string(sending.number), sending.packet);
    if (done == Attached::kFailed || result == Attached::kDone) result = done;
  }
  return result;
}

void FinishSend(Board* board, const Sending& sending, Attached result) {
  Store& store = board->store;
  // Not every destination has it, or a newer packet was made meanwhile:
  // the state stays to be sent.
  if (result != Attached::kDone || store.own.number != sending.number) return;
  // What a session changed since the packet was made goes in the next one.
  store.dirty = StateText(board->config.name, store.own) != sending.body;
  store.lastSent = sending.time;
  Save(*board);
}

bool Send(Board* board) {
  Sending sending;
  if (!StartSend(board, &sending)) return true;
  const Attached result = AttachAll(*board->sys, board->config, sending);
  FinishSend(board, sending, result);
  return result != Attached::kFailed;
}

Cents AddGrowth(Board* board, Cents growth) {
  const Cents pot = View(*board).pot;
  const Cents room = std::max<Cents>(0, kCeiling - pot);
  const Cents added = std::clamp<Cents>(growth, 0, room);
  if (added > 0) {
    board->store.own.growth = std::min(board->store.own.growth + added, kTotalMax);
    board->store.dirty = true;
  }
  return pot + added;
}

Cents PayWin(Board* board, const std::string& winner) {
  Fold(board, true);
  const Ledger ledger = View(*board);
  BoardState& own = board->store.own;
  Win win;
  win.seq = own.foldedWins + static_cast<int64_t>(own.wins.size()) + 1;
  win.time = std::max<int64_t>(0, Now(*board->sys->clock));
  win.amount = std::clamp<Cents>(ledger.pot, 0, kCeiling);
  win.growthSeen = ledger.growth;
  win.winner = CleanName(winner);
  own.wins.push_back(win);
  board->store.dirty = true;
  return win.amount;
}

void AddScore(Board* board, const std::string& name, Cents score) {
  BoardState& own = board->store.own;
  const int64_t now = Now(*board->sys->clock);
  const int64_t monday = MondayOf(now / 86400 + 25569);
  if (own.week != monday) {
    own.top.clear();
    own.week = monday;
  }
  const std::string listed = CleanName(name);
  std::erase_if(own.top, [&](const Score& s) { return s.name == listed; });
  own.top.push_back({std::clamp<Cents>(score, 0, kTotalMax), std::max<int64_t>(0, now), listed});
  std::stable_sort(own.top.begin(), own.top.end(),
                   [](const Score& a, const Score& b) { return a.score > b.score; });
  if (own.top.size() > kTopMax) own.top.resize(kTopMax);
  board->store.dirty = true;
}

}  // namespace league
