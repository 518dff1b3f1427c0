// linux_keys.cpp -- decoding the terminal's key sequences with libtermkey
// into the PC's keys: ordinary keys as their character, extended keys as
// the pair 0, scan code.
#include <poll.h>
#include <termkey.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/key_decoder.h"
#include "platform/screen_model.h"

namespace platform {
namespace {

// PC scan codes of the Alt-letters, 'a' to 'z'.
constexpr unsigned char kAltScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
};

std::optional<Key> Extended(unsigned char scan) { return Key{0, scan}; }
std::optional<Key> Plain(unsigned char ch) { return Key{ch, 0}; }

std::optional<Key> FromSym(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_BACKSPACE:
    case TERMKEY_SYM_DEL:
      return Plain(8);
    case TERMKEY_SYM_TAB:
      return Plain(9);
    case TERMKEY_SYM_ENTER:
      return Plain(13);
    case TERMKEY_SYM_ESCAPE:
      return Plain(27);
    case TERMKEY_SYM_SPACE:
      return Plain(' ');
    case TERMKEY_SYM_UP:
      return Extended(scan::kUp);
    case TERMKEY_SYM_DOWN:
      return Extended(scan::kDown);
    case TERMKEY_SYM_LEFT:
      return Extended(scan::kLeft);
    case TERMKEY_SYM_RIGHT:
      return Extended(scan::kRight);
    // VT220-style terminals send Find and Select from the keys where the
    // PC has Home and End.
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:
      return Extended(scan::kHome);
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:
      return Extended(scan::kEnd);
    case TERMKEY_SYM_PAGEUP:
      return Extended(73);
    case TERMKEY_SYM_PAGEDOWN:
      return Extended(81);
    case TERMKEY_SYM_INSERT:
      return Extended(82);
    case TERMKEY_SYM_DELETE:
      return Extended(83);
    default:
      return std::nullopt;
  }
}

// The PC key of a decoded key; nothing for keys the PC keyboard would not
// deliver (mouse reports, F11 and up, Ctrl- or Alt-modified specials ...).
std::optional<Key> MapKey(const TermKeyKey& k) {
  const bool alt = k.modifiers & TERMKEY_KEYMOD_ALT;
  const bool ctrl = k.modifiers & TERMKEY_KEYMOD_CTRL;
  switch (k.type) {
    case TERMKEY_TYPE_UNICODE: {
      long c = k.code.codepoint;
      if (alt) {
        if (ctrl) return std::nullopt;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c >= 'a' && c <= 'z') return Extended(kAltScan[c - 'a']);
        return std::nullopt;
      }
      if (ctrl) {
        if (c >= 'a' && c <= 'z') return Plain(static_cast<unsigned char>(c - 'a' + 1));
        if (c >= 'A' && c <= '_') return Plain(static_cast<unsigned char>(c & 0x1F));
        return std::nullopt;
      }
      if (c >= 0x20 && c < 0x7F) return Plain(static_cast<unsigned char>(c));
      if (c < 0x80) return std::nullopt;
      unsigned char b = Utf8ToCp437(static_cast<char32_t>(c));
      if (b == '?' || b < 0x80) return std::nullopt;
      return Plain(b);
    }
    case TERMKEY_TYPE_FUNCTION:
      if (k.modifiers != 0) return std::nullopt;
      if (k.code.number >= 1 && k.code.number <= 10)
        return Extended(static_cast<unsigned char>(scan::kF1 + k.code.number - 1));
      return std::nullopt;
    case TERMKEY_TYPE_KEYSYM:
      if (alt || ctrl) return std::nullopt;
      return FromSym(k.code.sym);
    default:
      return std::nullopt;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(int fd, const char* term) : fd_(fd) {
  if (term == nullptr) term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') term = "xterm";
  // The terminal is UTF-8 (the console writes UTF-8 to it) whatever the
  // locale says; keypad keys count as the keys they are labelled with.
  const int flags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP |
                    TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CTRLC;
  tk_ = termkey_new_abstract(term, flags);
  if (tk_ == nullptr) tk_ = termkey_new_abstract("xterm", flags);
  if (tk_ == nullptr) atEnd_ = true;
}

KeyDecoder::~KeyDecoder() {
  if (tk_ != nullptr) termkey_destroy(tk_);
}

int64_t KeyDecoder::NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int KeyDecoder::WaitTimeMs() const {
  return tk_ != nullptr ? termkey_get_waittime(tk_) : 0;
}

void KeyDecoder::ReadAvailable() {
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
  size_t room = termkey_get_buffer_remaining(tk_);
  if (room == 0) return;
  if (room > sizeof buf) room = sizeof buf;
  ssize_t got = read(fd_, buf, room);
  if (got > 0) {
    termkey_push_bytes(tk_, buf, static_cast<size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    atEnd_ = true;
  }
}

void KeyDecoder::Pump(int64_t nowMs) {
  if (tk_ == nullptr) return;
  ReadAvailable();
  for (;;) {
    TermKeyKey key;
    TermKeyResult r = termkey_getkey(tk_, &key);
    if (r == TERMKEY_RES_AGAIN) {
      if (!heldSince_) heldSince_ = nowMs;
      if (nowMs - *heldSince_ < WaitTimeMs() && !atEnd_) return;
      r = termkey_getkey_force(tk_, &key);
    }
    if (r != TERMKEY_RES_KEY) {
      heldSince_.reset();
      return;
    }
    heldSince_.reset();
    if (std::optional<Key> k = MapKey(key)) ready_.push_back(*k);
  }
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
  if (!heldSince_) return -1;
  int64_t left = *heldSince_ + WaitTimeMs() - nowMs;
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace platform
