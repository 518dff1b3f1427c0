// packet.cpp -- the league's packet: a board's whole own state as text
// lines, signed with the board's Ed25519 key (libsodium's crypto_sign,
// RFC 8032), and the strict reader that takes a packet from outside apart.
//
//   SPFORT LEAGUE 1
//   league <league name>
//   from <zone:net/node[.point]>
//   number <packet number>
//   growth <cents>
//   folded <wins> <cents paid> <cents reseeded> <cents of growth covered>
//   week <day number of the Monday>
//   win <seq> <time> <cents> <growth seen> <winner>                 (0..32 lines)
//   top <cents> <time> <name>                                       (0..10 lines)
//   end
//   sig <128 hex digits: the signature of every byte above>
//
// Lines end in LF; numbers are plain decimals, a win's amount at most the
// ceiling and every other total at most kTotalMax, so no sum of the ledger
// can overflow; a name is the rest of its line, as TextFault has it: the
// league's 1 to 80 bytes, a player's 1 to 25, no control bytes.
#include <sodium.h>

#include <charconv>
#include <set>

#include "league/league.h"

namespace league {
namespace {

constexpr char kMagic[] = "SPFORT LEAGUE 1";
constexpr int64_t kNumberMax = kTotalMax;
// 2^40 is 1099511627776, 13 digits, so the largest time still fits Field's limit of 16 digits.
constexpr int64_t kTimeMax = int64_t{1} << 40;

bool Sodium() {
  // sodium_init gives 0 the first time, 1 when already set up and -1 on failure. The static makes
  // it run once, at the first call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The lines of a body, each taken apart in turn.
class Lines {
 public:
  // Keeps a view, so the text must outlive this object.
  explicit Lines(std::string_view text) : text_(text) {}
  // The next line, which must start with `keyword` and a blank; its rest.
  bool Next(std::string_view keyword, std::string_view* rest) {
    std::string_view line;
    if (!Peek(&line)) return false;
    // The blank must follow the keyword directly, so "winner x" is no "win" line. On a mismatch
    // the position stays put and the same line can be tried again.
    if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword ||
        line[keyword.size()] != ' ')
      return false;
    *rest = line.substr(keyword.size() + 1);
    Skip();
    return true;
  }
  bool Exactly(std::string_view whole) {
    std::string_view line;
    if (!Peek(&line) || line != whole) return false;
    Skip();
    return true;
  }
  // Looks without moving on, which lets ParseState loop over a varying number of win and top lines
  // and stop at the first other line.
  bool Starts(std::string_view keyword) {
    std::string_view line;
    return Peek(&line) && line.size() > keyword.size() &&
           line.substr(0, keyword.size()) == keyword && line[keyword.size()] == ' ';
  }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  bool Peek(std::string_view* line) const {
    // A last line without its LF does not count as a line, so a text cut off there is refused.
    const size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) return false;
    *line = text_.substr(pos_, end - pos_);
    return true;
  }
  // Call only after a successful Peek: with no LF left, npos + 1 would wrap to 0 and start the
  // text over.
  void Skip() { pos_ = text_.find('\n', pos_) + 1; }
  std::string_view text_;
  size_t pos_ = 0;
};

// The next blank-separated number of `fields`, in 0..max.
bool Field(std::string_view* fields, int64_t max, int64_t* out) {
  const size_t blank = fields->find(' ');
  const std::string_view digits = fields->substr(0, blank);
  // Sixteen digits always fit an int64_t, so from_chars cannot overflow. An empty field, as two
  // blanks in a row make, is refused.
  if (digits.empty() || digits.size() > 16) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  // Leading zeros are refused, which leaves each value a single spelling; "0" itself passes.
  if (digits.size() > 1 && digits[0] == '0') return false;
  int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (value > max) return false;
  *out = value;
  // Takes off the digits and one blank. After the four numbers of "6 100 2500 90000 Ann" what
  // remains is "Ann", the name as the rest of the line.
  fields->remove_prefix(blank == std::string_view::npos ? fields->size() : blank + 1);
  return true;
}

// Reads one number per target, all under the same bound, and fails if a further number is left
// over. Earlier targets may already be written when a later one fails.
bool Numbers(std::string_view fields, std::initializer_list<int64_t*> outs, int64_t max) {
  for (int64_t* out : outs)
    if (!Field(&fields, max, out)) return false;
  return fields.empty();
}

bool GoodName(std::string_view name) { return TextFault(name, kNameMax, "").empty(); }

}  // namespace

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Read as unsigned, or the shift of a byte from 128 up would give a negative index. Byte 0xAF
  // gives 10 and 15, so "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  // Both letter cases are read, though Hex writes only small ones; -1 marks anything else.
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // For "4f" this is 4 * 16 + 15 = 79.
    out += static_cast<char>(hi * 16 + lo);
  }
  *bytes = std::move(out);
  return true;
}

// Writes the body without a signature, in the fixed line order ParseState insists on; SignPacket
// adds the last line.
std::string StateText(const std::string& leagueName, const BoardState& s) {
  auto n = [](int64_t v) { return std::to_string(v); };
  std::string text = std::string(kMagic) + "\n";
  text += "league " + leagueName + "\n";
  text += "from " + AddressText(s.address) + "\n";
  text += "number " + n(s.number) + "\n";
  text += "growth " + n(s.growth) + "\n";
  text += "folded " + n(s.foldedWins) + " " + n(s.foldedPaid) + " " + n(s.foldedReseeded) +
          " " + n(s.foldedCovered) + "\n";
  text += "week " + n(s.week) + "\n";
  for (const Win& w : s.wins)
    text += "win " + n(w.seq) + " " + n(w.time) + " " + n(w.amount) + " " + n(w.growthSeen) +
            " " + w.winner + "\n";
  for (const Score& t : s.top)
    text += "top " + n(t.score) + " " + n(t.time) + " " + t.name + "\n";
  text += "end\n";
  return text;
}

// Reads a body without its signature line, each line in its fixed place. The name and state are
// handed out only at the end, so a failure leaves both targets untouched.
bool ParseState(std::string_view text, std::string* leagueName, BoardState* out,
                std::string* error) {
  Lines lines(text);
  BoardState s;
  std::string_view rest;
  auto fail = [&](const char* why) {
    *error = why;
    return false;
  };
  if (!lines.Exactly(kMagic)) return fail("not a league packet");
  if (!lines.Next("league", &rest)) return fail("no league line");
  if (!TextFault(rest, kLeagueNameMax, "").empty()) return fail("a bad league name");
  const std::string name(rest);
  if (!lines.Next("from", &rest) || !ParseAddress(rest, &s.address)) return fail("no sender");
  if (!lines.Next("number", &rest) || !Numbers(rest, {&s.number}, kNumberMax))
    return fail("no packet number");
  if (!lines.Next("growth", &rest) || !Numbers(rest, {&s.growth}, kNumberMax))
    return fail("no growth (or growth out of bounds)");
  if (!lines.Next("folded", &rest) ||
      !Numbers(rest, {&s.foldedWins, &s.foldedPaid, &s.foldedReseeded, &s.foldedCovered},
               kNumberMax))
    return fail("no folded wins (or totals out of bounds)");
  if (!lines.Next("week", &rest) || !Numbers(rest, {&s.week}, 10'000'000)) return fail("no week");
  while (lines.Starts("win")) {
    // Checked before the line is read, so the list never grows past its limit.
    if (s.wins.size() == kWinsMax) return fail("too many wins");
    lines.Next("win", &rest);
    Win w;
    if (!Field(&rest, kNumberMax, &w.seq) || !Field(&rest, kTimeMax, &w.time) ||
        !Field(&rest, kCeiling, &w.amount) || !Field(&rest, kNumberMax, &w.growthSeen))
      return fail("a bad win line (or an amount out of bounds)");
    if (!GoodName(rest)) return fail("a bad winner's name");
    w.winner = std::string(rest);
    // Unfolded wins carry on the count of the folded ones without gaps: with 5 folded, the first
    // win line must be 6 and the next 7.
    if (w.seq != s.foldedWins + static_cast<int64_t>(s.wins.size()) + 1)
      return fail("wins out of sequence");
    s.wins.push_back(std::move(w));
  }
  std::set<std::string> names;
  while (lines.Starts("top")) {
    if (s.top.size() == kTopMax) return fail("too many scores");
    lines.Next("top", &rest);
    Score t;
    if (!Field(&rest, kNumberMax, &t.score) || !Field(&rest, kTimeMax, &t.time))
      return fail("a bad score line (or a score out of bounds)");
    if (!GoodName(rest)) return fail("a bad player's name");
    t.name = std::string(rest);
    // Names are compared byte for byte, so "Ann" and "ANN" are two names.
    if (!names.insert(t.name).second) return fail("a name twice among the scores");
    s.top.push_back(std::move(t));
  }
  // The end line must also be the last one; any byte after it fails the body.
  if (!lines.Exactly("end") || !lines.AtEnd()) return fail("no end line");
  *leagueName = name;
  *out = std::move(s);
  return true;
}

// The body must end in LF, as StateText leaves it, or OpenPacket will not accept the signature
// line. The key must be the full crypto_sign secret key from ReadSecretKey, since libsodium reads
// a fixed number of bytes through the pointer.
std::string SignPacket(std::string_view body, const std::string& secretKey) {
  unsigned char sig[crypto_sign_BYTES];
  Sodium();
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(body.data()),
                       body.size(), reinterpret_cast<const unsigned char*>(secretKey.data()));
  return std::string(body) +
         "sig " + Hex(std::string_view(reinterpret_cast<const char*>(sig), sizeof sig)) + "\n";
}

// Checks the shape first, then parses, then verifies: the sender's address in the body is needed
// to find the public key. `out` is written only after the signature holds.
bool OpenPacket(std::string_view bytes, const Config& config, BoardState* out,
                std::string* error) {
  auto fail = [&](std::string why) {
    *error = std::move(why);
    return false;
  };
  if (bytes.size() > kPacketMax) return fail("oversized");
  // "sig " is 4 characters, the 64 signature bytes make 128 digits and the LF is 1: 133 in all.
  constexpr size_t kSigLine = 4 + 2 * crypto_sign_BYTES + 1;
  if (bytes.size() < kSigLine || bytes.back() != '\n') return fail("truncated");
  // The signature line has a fixed length, so it is cut off from the end without a search.
  const std::string_view body = bytes.substr(0, bytes.size() - kSigLine);
  const std::string_view sigLine = bytes.substr(body.size());
  std::string sig;
  // Exactly 128 digits are decoded, so `sig` has the 64 bytes the verification reads. The body
  // must end in LF for "sig " to start a line.
  if (sigLine.substr(0, 4) != "sig " ||
      !FromHex(sigLine.substr(4, 2 * crypto_sign_BYTES), &sig) ||
      (!body.empty() && body.back() != '\n'))
    return fail("no signature");
  std::string leagueName, why;
  BoardState state;
  if (!ParseState(body, &leagueName, &state, &why)) return fail("malformed: " + why);
  // Only league.dat holds a state never sent, number 0.
  if (state.number == 0) return fail("malformed: no packet number");
  const std::string from = AddressText(state.address);
  if (leagueName != config.name) return fail("from " + from + ": another league");
  if (state.address == config.address) return fail("from " + from + ": this board's own");
  // The key comes from this board's own configuration; the packet carries only the address it is
  // looked up by.
  const Member* member = config.Find(state.address);
  if (member == nullptr) return fail("from " + from + ": not a member");
  Sodium();
  // The signature covers the body's bytes as received, not a text rebuilt from the parsed state. A
  // result of 0 means it holds.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                  reinterpret_cast<const unsigned char*>(body.data()),
                                  body.size(),
                                  reinterpret_cast<const unsigned char*>(
                                      member->publicKey.data())) != 0)
    return fail("from " + from + ": bad signature");
  *out = std::move(state);
  return true;
}

// The secret file's text is just the 32-byte seed as 64 hex digits and an LF; ReadSecretKey
// derives the full key from it again.
void MakeKeyPair(std::string* secretFileText, std::string* publicKey) {
  Sodium();
  unsigned char seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed);
  *secretFileText = Hex(std::string_view(reinterpret_cast<const char*>(seed), sizeof seed)) + "\n";
  *publicKey = std::string(reinterpret_cast<const char*>(pk), sizeof pk);
  // sodium_memzero is used because a compiler may drop a plain memset of arrays that are not read
  // again.
  sodium_memzero(seed, sizeof seed);
  sodium_memzero(sk, sizeof sk);
}

// Line ends and blanks are tolerated after the digits, not before them. False means the text is
// not a seed, and `secretKey` is then unchanged.
bool ReadSecretKey(std::string_view fileText, std::string* secretKey) {
  while (!fileText.empty() && (fileText.back() == '\n' || fileText.back() == '\r' ||
                               fileText.back() == ' '))
    fileText.remove_suffix(1);
  std::string seed;
  if (fileText.size() != 2 * crypto_sign_SEEDBYTES || !FromHex(fileText, &seed)) return false;
  Sodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  // The same seed always gives the same pair, so this key matches the public key MakeKeyPair
  // handed out.
  crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
  *secretKey = std::string(reinterpret_cast<const char*>(sk), sizeof sk);
  sodium_memzero(sk, sizeof sk);
  return true;
}

// Takes the last 32 of the 64 bytes. A key shorter than 32 bytes would make substr throw.
std::string PublicKeyOf(const std::string& secretKey) {
  // crypto_sign's secret key is the seed followed by the public key.
  return secretKey.substr(crypto_sign_SECRETKEYBYTES - crypto_sign_PUBLICKEYBYTES);
}

}  // namespace league
