// league.h -- an InterBBS league: one progressive jackpot and one top ten
// across BBSes, carried as signed packets by the boards' own FTN mailers.
//
// Each board publishes its whole own state (its jackpot growth so far, its
// jackpot wins, its best scores of the week) under a rising number; every
// board keeps the newest state it has verified from each member and works
// the league out of them alone. Whatever the order, delay or duplication
// of the packets, boards that hold the same newest states show the same
// league. The state of a board is bounded: a total and a few maxima per
// member, the wins of the last weeks, ten scores.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace league {

using Cents = int64_t;

// ---- Members and league.cfg -----------------------------------------------
// An FTN address zone:net/node[.point].
struct Address {
  int zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const Address&) const = default;
};
// Strict: decimal numbers, zone and net 1..32767, node and point 0..32767.
bool ParseAddress(std::string_view text, Address* out);
std::string AddressText(const Address& address);  // "1:100/2", "1:100/2.7"

constexpr size_t kKeyBytes = 32;  // an Ed25519 public key

struct Member {
  Address address;
  std::string publicKey;  // kKeyBytes raw bytes
};

struct Config {
  std::string name;      // the league's name: packets of another league are refused
  Address address;       // this board
  std::string keyFile;   // this board's secret key
  std::string outbound;  // the mailer's BSO outbound for this board's zone
  std::string inbound;   // where the mailer puts what it received
  std::optional<Address> hub;
  std::vector<Member> members;  // this board among them
  Cents start = 100'000'000;    // the league's first pot, and where it restarts after a win
  const Member* Find(const Address& address) const;
};
constexpr size_t kLeagueNameMax = 80;
constexpr size_t kPathMax = 4095;  // a file or folder name of league.cfg

// The one rule for the text of a league's name, a player's name and the
// file and folder names of league.cfg, held to alike by league.cfg, the
// utility's editor, packets and league.dat: 1 to `max` bytes, no control
// byte (a tab and DEL among them), no blank at either end. "" when `text`
// keeps to it, else what is wrong with `what` ("a control character in
// the league's name").
std::string TextFault(std::string_view text, size_t max, const std::string& what);
// A member's public key as league.cfg and the editor take it: 64 hex
// digits, into its kKeyBytes raw bytes.
bool ParsePublicKey(std::string_view hex, std::string* key);
// The key file league.cfg's text names, its key line read as ParseConfig
// reads it, whatever else the file holds (a key is made before the members
// are filled in); kDefaultKeyFile without a key line. False with the
// reason ("line 2: ...") when the key line breaks the rule above.
bool KeyFileOf(std::string_view text, std::string* file, std::string* error);
constexpr const char* kConfigFile = "league.cfg";
constexpr const char* kDefaultKeyFile = "league.key";

// Reads league.cfg's text: false with the reason in *error ("line 4:
// unknown keyword ...") when it is not a whole, consistent league file.
bool ParseConfig(std::string_view text, Config* out, std::string* error);
std::string ConfigText(const Config& config);

// ---- A board's own state ---------------------------------------------------
constexpr size_t kNameMax = 25;   // a player's name, as the top ten keeps it
constexpr size_t kTopMax = 10;    // scores a board publishes
constexpr size_t kWinsMax = 32;   // wins a board keeps apart before folding
constexpr int64_t kWinKeepSeconds = 14 * 86400;

struct Win {
  int64_t seq = 0;         // the board's wins counted from 1
  int64_t time = 0;        // seconds since 1970 on the board's clock
  Cents amount = 0;        // the pot as the board knew it
  Cents growthSeen = 0;    // all boards' growth, as the board knew it then
  std::string winner;
};

struct Score {
  Cents score = 0;
  int64_t time = 0;
  std::string name;
};

struct BoardState {
  Address address;
  int64_t number = 0;        // the packet number: rises with every packet
  Cents growth = 0;          // every session's jackpot growth, summed
  int64_t foldedWins = 0;    // old wins summed up: how many,
  Cents foldedPaid = 0;      //   what they paid
  Cents foldedReseeded = 0;  //   (kept as read: the ledger no longer needs it)
  Cents foldedCovered = 0;   //   and the most growth any of them knew of
  int64_t week = 0;          // day number of the Monday the scores are of
  std::vector<Win> wins;     // seq foldedWins+1, +2, ... in order
  std::vector<Score> top;    // best first, one per name
};

// ---- The league as a board sees it -----------------------------------------
struct TopEntry {
  Cents score = 0;
  int64_t time = 0;
  Address board;
  std::string name;
};
struct Ledger {
  Cents start = 0;
  Cents growth = 0;
  Cents reseeded = 0;
  Cents paid = 0;
  Cents pot = 0;  // start + growth + reseeded - paid
  int boards = 0;
  std::vector<TopEntry> top;  // at most ten, best first
};
constexpr Cents kCeiling = 1'000'000'000'000;  // $10,000,000,000, the game's ceiling
// The bound of every total a state carries (growth, what the folded wins
// paid and covered, the growth a win knew of, a score, the packet number):
// a thousand times the ceiling, so a thousand members' totals added up stay
// far inside 64 bits. A win pays at most the ceiling.
constexpr Cents kTotalMax = 1000 * kCeiling;

// The league out of the boards' states, the same on every board that holds
// the same states. The growth the wins have covered is the most growth any
// winner knew of; the pot is the start plus the growth not covered yet, up
// to the ceiling. Each win paid what its board knew as the pot and restarted
// it at the start amount; where two boards won before either heard of the
// other, the second's pay beyond what the pot then held was reseeded too.
// `reseeded` is what all that put in: start + growth + reseeded - paid is
// the pot. It depends on the wins alone, never on their order, so a board
// may fold its wins into totals at any time and every board still agrees.
Ledger Work(const std::vector<const BoardState*>& boards, Cents start);

// ---- Packets ----------------------------------------------------------------
constexpr size_t kPacketMax = 16384;

// The body of a state (league name, board, number, totals, wins, scores).
std::string StateText(const std::string& leagueName, const BoardState& state);
// Reads one body strictly. False, with the reason, for anything else.
bool ParseState(std::string_view text, std::string* leagueName, BoardState* out,
                std::string* error);

// A signed packet: the body and its Ed25519 signature line.
std::string SignPacket(std::string_view body, const std::string& secretKey);
// Checks a packet from outside: its size, form, league, sender (a member
// other than this board), signature. False with the reason (printable
// ASCII) when any of it is wrong; the number is left to the caller.
bool OpenPacket(std::string_view bytes, const Config& config, BoardState* out,
                std::string* error);

// ---- Keys -------------------------------------------------------------------
// A new secret key file's text (the seed, 64 hex digits) and its public key.
void MakeKeyPair(std::string* secretFileText, std::string* publicKey);
// The secret key (crypto_sign's 64 bytes) of a key file's text; false when
// it is not one.
bool ReadSecretKey(std::string_view fileText, std::string* secretKey);
std::string PublicKeyOf(const std::string& secretKey);
std::string Hex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string* bytes);

// ---- This board's league: league.dat ----------------------------------------
// A packet the hub took and has still to pass on to some members (their
// mailer was busy with them, or the disk was full).
struct Forward {
  std::string packet;        // as it came, signature and all
  int64_t number = 0;
  std::vector<Address> to;   // the members still waiting for it
};

// When this board last took a packet of a member (0: never yet), and since
// when it has listed that member, on its own clock: a member not heard
// from for long is a broken link.
struct Heard {
  int64_t last = 0;
  int64_t since = 0;
};

struct Store {
  BoardState own;
  std::map<std::string, BoardState> others;  // by address text
  std::map<std::string, Forward> forwards;   // the hub's, by sender: the newest only
  std::map<std::string, Heard> heard;        // every other member, by address text
  bool dirty = true;         // the own state changed since it was last sent whole
  int64_t lastSent = 0;      // when it was
  std::vector<const BoardState*> All() const;
};
// A member not heard from for longer than this is warned of: a member
// sends its state at least twice as often, whether it changed or not.
constexpr int64_t kSilentSeconds = 86400;
constexpr const char* kStoreFile = "league.dat";
constexpr const char* kLogFile = "league.log";
constexpr const char* kSpoolDir = "league/out";

std::string StoreText(const std::string& leagueName, const Store& store);
bool ParseStore(std::string_view text, const Config& config, Store* out,
                std::string* error);

// ---- The run on the game directory -------------------------------------------
// Every step below runs under the nodes' lock and throws platform::FileError
// for a file of the game directory it cannot read or write. A board works
// through the services it was opened with: the game directory's disk, the
// clock, the shell (whose process ids the mailer's flags hold).
struct Board {
  Config config;
  std::string secretKey;
  Store store;
  platform::Services* sys = nullptr;  // set by Open
};
// league.cfg and the key read through `sys`, league.dat loaded (a new one
// when missing). False with the reason when league.cfg or the key is
// missing or broken.
bool Open(platform::Services& sys, Board* board, std::string* error);
// The league's pot and top ten as this board knows them.
Ledger View(const Board& board);
// Reads the inbound folder: every packet applied or refused (noted in
// league.log), league.dat saved, the packets deleted. A hub sends every
// packet it took on to the other members, when `passOn`; otherwise (a
// session's start) they wait in league.dat for a run of spfort LEAGUE.
// Returns the packets applied.
int Toss(Board* board, bool passOn = true);
// Sends this board's state to the members when it changed, or a day has
// passed: league.dat saved first (the number never serves twice), then the
// packet files and their attaches. A destination whose mailer is busy
// with it, or a file that cannot be written, leaves the state to be sent
// next time (noted in league.log); returns false for the second only.
bool Send(Board* board);
void Save(const Board& board);
// Send in its three steps, so that the work per member runs outside the
// nodes' lock: StartSend under it (the state folded, and when it is to be
// sent its new number saved in league.dat and the packet made; false when
// there is nothing to send), AttachAll without it (the packet attached for
// every destination, each under its own .bsy flag), FinishSend under it
// again, on league.dat as it is by then (the state sent, when every
// destination has it and no newer packet was made meanwhile).
struct Sending {
  std::string body, packet;
  int64_t number = 0;
  int64_t time = 0;
};
bool StartSend(Board* board, Sending* out);
// A hub's passing on in two steps likewise: PassOnAll without the lock
// (each packet attached for the members waiting for it; what is returned
// holds, by sender, the number and the members still waiting), then
// TakePassedOn under it, on league.dat as it is by then (a packet of the
// sender newer than the one passed on still waits for every member). True
// when any went out.
std::map<std::string, Forward> PassOnAll(platform::Services& sys, const Config& config,
                                         const std::map<std::string, Forward>& forwards);
bool TakePassedOn(Store* store, const std::map<std::string, Forward>& waiting);
// What attaching a packet came to; of several, the worst: kFailed, kBusy.
enum class Attached { kDone, kBusy, kFailed };
Attached AttachAll(platform::Services& sys, const Config& config, const Sending& sending);
void FinishSend(Board* board, const Sending& sending, Attached result);
// Deletes the files of league/out/ older than two days: a packet the
// mailer has not sent by then is replaced by a newer one anyway, and a
// program killed between writing a packet and listing it leaves one the
// mailer would never send. Returns how many went.
int SweepSpool(platform::Services& sys);
// Deletes what a run killed in the outbound left there: the half-written
// .flo lists of the destinations (their flags taken meanwhile). Returns
// how many went.
int SweepOutbound(platform::Services& sys, const Config& config);

// What a session does with the league's pot. The board's clock in seconds.
int64_t Now(platform::Clock& clock);
// This board's growth added; the pot as it is now returned. Growth beyond
// the ceiling (as the board knows the pot) is dropped, as the game does.
Cents AddGrowth(Board* board, Cents growth);
// A jackpot win: the pot as the board knows it is paid to `winner`.
Cents PayWin(Board* board, const std::string& winner);
// A session's final score under the player's name, in the week's top.
void AddScore(Board* board, const std::string& name, Cents score);

// league.log: one line, dated, anything but printable ASCII shown as '?'.
void Note(platform::Services& sys, const std::string& text);
// Printable ASCII only; every other byte as '?'.
std::string Printable(std::string_view text);
// A player's name as a packet carries it: control bytes as '?', cut to
// kNameMax, blanks around it removed; "?" for an empty one.
std::string CleanName(std::string_view name);
// The Monday (a day number) of the week of a day number.
int64_t MondayOf(int64_t day);

// ---- The mailer's outbound (binkd-style BSO) ---------------------------------
// Attaches a packet for `to`: written whole into league/out/ under a name
// made from `tag` (never the same twice), listed as "^<path>" in the
// destination's .flo under its .bsy flag. kBusy when the mailer holds the
// flag, kFailed when a file could not be written: nothing is left behind
// then, and the packet is to be sent later. kDone too when a newer packet
// of the same board is listed already (another run got there first): the
// older one is not listed then.
Attached Attach(platform::Services& sys, const Config& config, const Address& to,
                const std::string& tag, std::string_view packet);
// Where the .flo of a destination is: <outbound>[.zzz]/nnnnffff.flo, or
// for a point <outbound>[.zzz]/nnnnffff.pnt/0000pppp.flo.
std::string FloPath(const Config& config, const Address& to);

// ---- What a sysop is told -----------------------------------------------------
// Each member, this board first: when its newest packet came ("last packet
// 01-10-2024 12:00:00", "never", "this board"), and, for a member silent
// longer than kSilentSeconds, the warning to show.
struct MemberNews {
  Address address;
  std::string heard;
  std::string warning;  // empty when all is well
};
std::vector<MemberNews> Members(const Board& board);

// ---- The commands -------------------------------------------------------------
// `spfort LEAGUE KEYGEN`, `spfort LEAGUE KEY`, `spfort LEAGUE`, `spfort
// LEAGUE STATUS`: the exit code; `out` and `err` receive standard output
// and error. A toss of `spfort LEAGUE` that took packets calls `changed`
// with the board, still under the nodes' lock (the league's bulletins are
// rewritten there).
int RunCommand(platform::Services& sys, const std::string& args, std::string* out,
               std::string* err, const std::function<void(const Board&)>& changed = {});

}  // namespace league
