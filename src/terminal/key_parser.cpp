// key_parser.cpp -- the terminal's key sequences cut out of a byte stream
// and mapped to the PC's keys: ordinary keys as their character, extended
// keys as the pair 0, scan code. The sequences are cut by the escape
// tokenizer's keyboard dialect; X10 mouse reports are skipped here.
#include "terminal/key_parser.h"

#include "terminal/cp437.h"

namespace terminal {
namespace {

constexpr unsigned char kEsc = 0x1b;

Key Extended(unsigned char code) { return Key{0, code}; }
Key Char(unsigned char ch) { return Key{ch, 0}; }

// PC scan codes of the Alt-letters, 'a' to 'z'.
constexpr unsigned char kAltScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

struct Form {
  const char* seq;
  Key key;
};

// What xterm, the Linux console, rxvt, screen/tmux, PuTTY and the VT220
// send, in normal and in application cursor and keypad mode. They do not
// clash, so all of them are known whatever the terminal says it is.
const Form kCommonForms[] = {
    {"\x1b[A", Extended(scan::kUp)},    {"\x1bOA", Extended(scan::kUp)},
    {"\x1b[B", Extended(scan::kDown)},  {"\x1bOB", Extended(scan::kDown)},
    {"\x1b[C", Extended(scan::kRight)}, {"\x1bOC", Extended(scan::kRight)},
    {"\x1b[D", Extended(scan::kLeft)},  {"\x1bOD", Extended(scan::kLeft)},
    // Home and End; the VT220's Find and Select sit where the PC has them.
    {"\x1b[H", Extended(scan::kHome)},  {"\x1bOH", Extended(scan::kHome)},
    {"\x1b[1~", Extended(scan::kHome)}, {"\x1b[7~", Extended(scan::kHome)},
    {"\x1b[F", Extended(scan::kEnd)},   {"\x1bOF", Extended(scan::kEnd)},
    {"\x1b[4~", Extended(scan::kEnd)},  {"\x1b[8~", Extended(scan::kEnd)},
    {"\x1b[5~", Extended(scan::kPgUp)},       {"\x1b[6~", Extended(scan::kPgDn)},
    {"\x1b[2~", Extended(scan::kIns)},        {"\x1b[3~", Extended(scan::kDel)},
    // F1-F5: VT100/xterm, rxvt/PuTTY, the Linux console.
    {"\x1bOP", Extended(scan::kF1)},    {"\x1b[11~", Extended(scan::kF1)},
    {"\x1b[[A", Extended(scan::kF1)},   {"\x1bOQ", Extended(scan::kF2)},
    {"\x1b[12~", Extended(scan::kF2)},  {"\x1b[[B", Extended(scan::kF2)},
    {"\x1bOR", Extended(scan::kF3)},    {"\x1b[13~", Extended(scan::kF3)},
    {"\x1b[[C", Extended(scan::kF3)},   {"\x1bOS", Extended(scan::kF4)},
    {"\x1b[14~", Extended(scan::kF4)},  {"\x1b[[D", Extended(scan::kF4)},
    {"\x1b[15~", Extended(scan::kF5)},  {"\x1b[[E", Extended(scan::kF5)},
    {"\x1b[17~", Extended(scan::kF6)},  {"\x1b[18~", Extended(scan::kF7)},
    {"\x1b[19~", Extended(scan::kF8)},  {"\x1b[20~", Extended(scan::kF9)},
    {"\x1b[21~", Extended(scan::kF10)},
    // The keypad in application mode counts as the keys it is labelled with.
    {"\x1bOM", Char(13)}, {"\x1bOj", Char('*')}, {"\x1bOk", Char('+')},
    {"\x1bOl", Char(',')}, {"\x1bOm", Char('-')}, {"\x1bOn", Char('.')},
    {"\x1bOo", Char('/')}, {"\x1bOX", Char('=')},
};

}  // namespace

// ---- the table --------------------------------------------------------------

KeyTable::KeyTable() {
  for (const Form& f : kCommonForms) Add(f.seq, f.key);
  for (int i = 0; i < 26; ++i) {
    const char lower[] = {static_cast<char>(kEsc), static_cast<char>('a' + i), 0};
    const char upper[] = {static_cast<char>(kEsc), static_cast<char>('A' + i), 0};
    Add(lower, Extended(kAltScan[i]));
    Add(upper, Extended(kAltScan[i]));
  }
}

void KeyTable::Add(std::string_view seq, Key key) { keys_[std::string(seq)] = key; }

std::optional<Key> KeyTable::Find(std::string_view seq) const {
  auto it = keys_.find(std::string(seq));
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

// The bytes form exactly one escape sequence of the grammar, ending at the
// last byte (a sequence of any other shape could never be matched).
bool KeyTable::OneSequence(std::string_view seq) {
  if (seq.size() < 2 || static_cast<unsigned char>(seq[0]) != kEsc) return false;
  KeyParser probe{KeyTable()};
  std::deque<Key> ignored;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (i > 0 && !probe.Pending()) return false;
    probe.Feed(seq.substr(i, 1), ignored);
  }
  return !probe.Pending();
}

// ---- the parser -------------------------------------------------------------

void KeyParser::Feed(std::string_view bytes, std::deque<Key>& out, int64_t nowMs) {
  now_ = nowMs;
  for (char c : bytes) Byte(static_cast<unsigned char>(c), out);
}

// A byte on its own: printable characters and control keys as they are
// (NUL, which would read as the first byte of an extended key, is dropped).
void KeyParser::Plain(unsigned char b, std::deque<Key>& out) const {
  if (b == 0 || b >= 0x80) return;
  if (b == 0x7f) b = 8;
  out.push_back(Char(b));
}

void KeyParser::Complete(std::deque<Key>& out) const {
  if (tokens_.Length() > kMaxSequence || tokens_.Malformed()) return;
  if (std::optional<Key> k = table_.Find(tokens_.Sequence())) out.push_back(*k);
}

void KeyParser::Utf8(std::deque<Key>& out) const {
  // 2 to 4 bytes: the lead's low bits, then 6 bits per continuation.
  const size_t n = utf8_.size();
  char32_t cp = static_cast<unsigned char>(utf8_[0]) & (0x7f >> n);
  for (size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<unsigned char>(utf8_[i]) & 0x3f);
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  unsigned char b = cp >= least[n] ? Utf8ToCp437(cp) : '?';
  if (b >= 0x80) out.push_back(Char(b));  // '?' and ASCII: not what was typed
}

void KeyParser::Byte(unsigned char b, std::deque<Key>& out) {
  if (mouse_ > 0) {  // an X10 mouse report's raw bytes
    --mouse_;
    return;
  }
  if (need_ > 0) {
    if (b >= 0x80 && b <= 0xbf) {
      utf8_ += static_cast<char>(b);
      if (--need_ == 0) Utf8(out);
      return;
    }
    need_ = 0;  // broken off: dropped, and the byte starts afresh
  }
  Token token = tokens_.Step(b);
  if (token == Token::kCut) {
    // A sequence broken off by a byte that cannot continue it is dropped;
    // Esc followed by a control byte, another Esc or UTF-8 was a key of
    // its own.
    if (tokens_.Sequence().size() == 1) out.push_back(Char(kEsc));
    token = tokens_.Step(b);
  }
  switch (token) {
    case Token::kHeld:
      if (tokens_.Length() == 1) since_ = now_;
      return;
    case Token::kText:
    case Token::kControl:
      if (b >= 0xc2 && b <= 0xf4) {
        utf8_.assign(1, static_cast<char>(b));
        need_ = b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
        since_ = now_;
        return;
      }
      return Plain(b, out);
    case Token::kCsi:
      if (tokens_.Sequence() == "\x1b[M") {
        mouse_ = 3;  // an X10 mouse report: three raw bytes follow
        return;
      }
      return Complete(out);
    case Token::kEscape:  // Alt and a key (DEL: Alt-Backspace)
    case Token::kSs3:
      return Complete(out);
    default:
      return;  // a keyboard sends no strings
  }
}

void KeyParser::Flush(std::deque<Key>& out) {
  if (tokens_.InSequence()) {
    const std::string_view seq = tokens_.Sequence();
    if (seq.size() == 1) {
      out.push_back(Char(kEsc));
    } else if (tokens_.Length() <= kMaxSequence && !tokens_.Malformed()) {
      if (std::optional<Key> k = table_.Find(seq)) {
        out.push_back(*k);  // ESC O: Alt-O
      } else {
        out.push_back(Char(kEsc));
        for (size_t i = 1; i < seq.size(); ++i) Plain(static_cast<unsigned char>(seq[i]), out);
      }
    }
  }
  tokens_.Reset();
  need_ = 0;
  mouse_ = 0;
}

}  // namespace terminal
