// linux_keys.cpp -- decoding the terminal's key sequences into the PC's
// keys: ordinary keys as their character, extended keys as the pair 0,
// scan code. The sequences come from the common terminals' forms and from
// the terminfo entry (unibilium reads it).
#include <poll.h>
#include <time.h>
#include <unistd.h>
extern "C" {  // the header does not say so itself
#include <unibilium.h>
}

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/screen_model.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1b;

Key Extended(unsigned char scan) { return Key{0, scan}; }
Key Char(unsigned char ch) { return Key{ch, 0}; }

// PC scan codes of the Alt-letters, 'a' to 'z'.
constexpr unsigned char kAltScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

constexpr unsigned char kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83;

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
    {"\x1b[5~", Extended(kPgUp)},       {"\x1b[6~", Extended(kPgDn)},
    {"\x1b[2~", Extended(kIns)},        {"\x1b[3~", Extended(kDel)},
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

// The terminfo capabilities read, and the keys they stand for.
struct Capability {
  unibi_string cap;
  Key key;
};

const Capability kCapabilities[] = {
    {unibi_key_up, Extended(scan::kUp)},       {unibi_key_down, Extended(scan::kDown)},
    {unibi_key_left, Extended(scan::kLeft)},   {unibi_key_right, Extended(scan::kRight)},
    {unibi_key_home, Extended(scan::kHome)},   {unibi_key_find, Extended(scan::kHome)},
    {unibi_key_end, Extended(scan::kEnd)},     {unibi_key_select, Extended(scan::kEnd)},
    {unibi_key_ppage, Extended(kPgUp)},        {unibi_key_npage, Extended(kPgDn)},
    {unibi_key_ic, Extended(kIns)},            {unibi_key_dc, Extended(kDel)},
    {unibi_key_enter, Char(13)},
    {unibi_key_f1, Extended(scan::kF1)},       {unibi_key_f2, Extended(scan::kF2)},
    {unibi_key_f3, Extended(scan::kF3)},       {unibi_key_f4, Extended(scan::kF4)},
    {unibi_key_f5, Extended(scan::kF5)},       {unibi_key_f6, Extended(scan::kF6)},
    {unibi_key_f7, Extended(scan::kF7)},       {unibi_key_f8, Extended(scan::kF8)},
    {unibi_key_f9, Extended(scan::kF9)},       {unibi_key_f10, Extended(scan::kF10)},
};

// The bytes form exactly one escape sequence of the grammar, ending at the
// last byte (a terminfo string of any other shape could never be matched).
bool OneSequence(std::string_view seq) {
  if (seq.size() < 2 || static_cast<unsigned char>(seq[0]) != kEsc) return false;
  KeyParser probe(nullptr);
  std::deque<Key> ignored;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (i > 0 && !probe.Pending()) return false;
    probe.Feed(seq.substr(i, 1), ignored);
  }
  return !probe.Pending();
}

}  // namespace

// ---- the table --------------------------------------------------------------

KeyTable::KeyTable(const char* term) {
  for (const Form& f : kCommonForms) Add(f.seq, f.key);
  for (int i = 0; i < 26; ++i) {
    const char lower[] = {static_cast<char>(kEsc), static_cast<char>('a' + i), 0};
    const char upper[] = {static_cast<char>(kEsc), static_cast<char>('A' + i), 0};
    Add(lower, Extended(kAltScan[i]));
    Add(upper, Extended(kAltScan[i]));
  }
  // A terminal name is a file name below the terminfo directories.
  if (term == nullptr || *term == '\0' || std::strchr(term, '/') != nullptr) return;
  unibi_term* ut = unibi_from_term(term);
  if (ut == nullptr) return;
  // Only sequences that begin with Esc: a terminal whose cursor keys send
  // Ctrl-H or Ctrl-J must not turn Backspace or Enter into arrows.
  for (const Capability& c : kCapabilities) {
    const char* s = unibi_get_str(ut, c.cap);
    if (s != nullptr && OneSequence(s)) Add(s, c.key);
  }
  unibi_destroy(ut);
}

void KeyTable::Add(std::string_view seq, Key key) { keys_[std::string(seq)] = key; }

std::optional<Key> KeyTable::Find(std::string_view seq) const {
  auto it = keys_.find(std::string(seq));
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

// ---- the parser -------------------------------------------------------------

void KeyParser::Feed(std::string_view bytes, std::deque<Key>& out, int64_t nowMs) {
  now_ = nowMs;
  for (char c : bytes) Byte(static_cast<unsigned char>(c), out);
}

void KeyParser::Reset() {
  state_ = State::kGround;
  seq_.clear();
  overlong_ = malformed_ = intermediate_ = false;
  need_ = 0;
}

void KeyParser::Hold(unsigned char b) {
  if (seq_.empty()) since_ = now_;
  if (seq_.size() < kMaxSequence)
    seq_ += static_cast<char>(b);
  else
    overlong_ = true;
}

// A byte on its own: printable characters and control keys as they are
// (NUL, which would read as the first byte of an extended key, is dropped).
void KeyParser::Plain(unsigned char b, std::deque<Key>& out) const {
  if (b == 0 || b >= 0x80) return;
  if (b == 0x7f) b = 8;
  out.push_back(Char(b));
}

void KeyParser::Emit(std::deque<Key>& out) {
  if (!overlong_ && !malformed_) {
    if (state_ == State::kUtf8) {
      // 2 to 4 bytes: the lead's low bits, then 6 bits per continuation.
      const size_t n = seq_.size();
      char32_t cp = static_cast<unsigned char>(seq_[0]) & (0x7f >> n);
      for (size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<unsigned char>(seq_[i]) & 0x3f);
      const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      unsigned char b = cp >= least[n] ? Utf8ToCp437(cp) : '?';
      if (b >= 0x80) out.push_back(Char(b));  // '?' and ASCII: not what was typed
    } else if (std::optional<Key> k = table_.Find(seq_)) {
      out.push_back(*k);
    }
  }
  Reset();
}

void KeyParser::Byte(unsigned char b, std::deque<Key>& out) {
  const bool param = b >= 0x30 && b <= 0x3f;
  const bool inter = b >= 0x20 && b <= 0x2f;
  const bool finalByte = b >= 0x40 && b <= 0x7e;
  // A byte that cannot continue the sequence breaks it off: the sequence
  // is dropped and the byte starts afresh.
  auto restart = [&] {
    Reset();
    Byte(b, out);
  };
  switch (state_) {
    case State::kGround:
      if (b == kEsc) {
        Hold(b);
        state_ = State::kEscape;
      } else if (b >= 0xc2 && b <= 0xf4) {
        Hold(b);
        need_ = b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
        state_ = State::kUtf8;
      } else {
        Plain(b, out);
      }
      return;
    case State::kEscape:
      if (b < 0x20 || b > 0x7f) {
        // Esc followed by a control byte, another Esc or UTF-8: Esc was a
        // key of its own.
        out.push_back(Char(kEsc));
        return restart();
      }
      Hold(b);
      if (b == '[')
        state_ = State::kCsi;
      else if (b == 'O')
        state_ = State::kSs3;
      else
        Emit(out);  // Alt and a key (DEL: Alt-Backspace)
      return;
    case State::kCsi:
      if (!param && !inter && !finalByte) return restart();
      if (b == '[' && seq_.size() == 2) {
        Hold(b);
        state_ = State::kLinuxFn;
        return;
      }
      // rxvt's shifted keys (none the door uses) end in '$' after a number.
      if (b == '$' && seq_.size() > 2 &&
          seq_.find_first_not_of("0123456789", 2) == std::string::npos) {
        Hold(b);
        return Emit(out);
      }
      if (param && intermediate_) malformed_ = true;
      if (inter) intermediate_ = true;
      Hold(b);
      if (!finalByte) return;
      if (seq_ == "\x1b[M") {
        // An X10 mouse report: three raw bytes follow.
        Reset();
        need_ = 3;
        state_ = State::kMouse;
        return;
      }
      return Emit(out);
    case State::kLinuxFn:
      if (!finalByte) return restart();
      Hold(b);
      return Emit(out);
    case State::kSs3:
      if (!param && !inter && !finalByte) return restart();
      Hold(b);
      if (!param) Emit(out);
      return;
    case State::kUtf8:
      if (b < 0x80 || b > 0xbf) return restart();
      Hold(b);
      if (--need_ == 0) Emit(out);
      return;
    case State::kMouse:
      if (--need_ == 0) Reset();
      return;
  }
}

void KeyParser::Flush(std::deque<Key>& out) {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      out.push_back(Char(kEsc));
      break;
    case State::kCsi:
    case State::kLinuxFn:
    case State::kSs3:
      if (overlong_ || malformed_) break;
      if (std::optional<Key> k = table_.Find(seq_)) {
        out.push_back(*k);  // ESC O: Alt-O
        break;
      }
      out.push_back(Char(kEsc));
      for (size_t i = 1; i < seq_.size(); ++i) Plain(static_cast<unsigned char>(seq_[i]), out);
      break;
    case State::kUtf8:
    case State::kMouse:
      break;
  }
  Reset();
}

// ---- reading the terminal ---------------------------------------------------

namespace {
const char* TermName(const char* term) {
  if (term == nullptr) term = std::getenv("TERM");
  return term != nullptr ? term : "";
}
}  // namespace

KeyDecoder::KeyDecoder(int fd, const char* term) : fd_(fd), parser_(TermName(term)) {}

int64_t KeyDecoder::NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void KeyDecoder::ReadAvailable(int64_t nowMs) {
  if (fd_ < 0 || atEnd_ || hint_ == Hint::None) return;
  // One read per call: the bytes of a burst that are left over are read on
  // the next call, or after the next wait (which finds them at once) when
  // a wait told of these. Unless a wait found bytes, poll() is asked first.
  const Hint hint = hint_;
  if (hint == Hint::Ask) {
    pollfd p{fd_, POLLIN, 0};
    int n = poll(&p, 1, 0);
    if (n <= 0) return;
    if (p.revents & POLLNVAL) {
      atEnd_ = true;
      return;
    }
  }
  hint_ = hint == Hint::Bytes ? Hint::None : Hint::Ask;
  char buf[256];
  ssize_t got = read(fd_, buf, sizeof buf);
  if (got > 0) {
    parser_.Feed(std::string_view(buf, static_cast<size_t>(got)), ready_, nowMs);
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    atEnd_ = true;
  }
}

void KeyDecoder::Pump(int64_t nowMs) {
  ReadAvailable(nowMs);
  if (parser_.Pending() && (atEnd_ || nowMs - parser_.PendingSince() >= kWaitMs))
    parser_.Flush(ready_);
}

std::optional<Key> KeyDecoder::ReadKey(int64_t nowMs) {
  if (ready_.empty()) Pump(nowMs);
  if (ready_.empty()) return std::nullopt;
  Key k = ready_.front();
  ready_.pop_front();
  return k;
}

bool KeyDecoder::KeyWaiting(int64_t nowMs) {
  if (ready_.empty()) Pump(nowMs);
  return !ready_.empty();
}

int KeyDecoder::MsUntilDecision(int64_t nowMs) const {
  if (!parser_.Pending()) return -1;
  int64_t left = parser_.PendingSince() + kWaitMs - nowMs;
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace platform
