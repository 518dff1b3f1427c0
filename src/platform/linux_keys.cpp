// linux_keys.cpp -- the sysop's keys read from his terminal: the key
// sequences its terminfo entry names (unibilium reads it) added to the
// common forms, and the descriptor read only when a wait found bytes.
#include <poll.h>
#include <unistd.h>
extern "C" {  // the header does not say so itself
#include <unibilium.h>
}

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"

namespace platform {
namespace {

using terminal::Key;
namespace scan = terminal::scan;

Key Extended(unsigned char code) { return Key{0, code}; }
Key Char(unsigned char ch) { return Key{ch, 0}; }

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
    {unibi_key_ppage, Extended(scan::kPgUp)},        {unibi_key_npage, Extended(scan::kPgDn)},
    {unibi_key_ic, Extended(scan::kIns)},            {unibi_key_dc, Extended(scan::kDel)},
    {unibi_key_enter, Char(13)},
    {unibi_key_f1, Extended(scan::kF1)},       {unibi_key_f2, Extended(scan::kF2)},
    {unibi_key_f3, Extended(scan::kF3)},       {unibi_key_f4, Extended(scan::kF4)},
    {unibi_key_f5, Extended(scan::kF5)},       {unibi_key_f6, Extended(scan::kF6)},
    {unibi_key_f7, Extended(scan::kF7)},       {unibi_key_f8, Extended(scan::kF8)},
    {unibi_key_f9, Extended(scan::kF9)},       {unibi_key_f10, Extended(scan::kF10)},
};

}  // namespace

terminal::KeyTable TerminalKeys(const char* term) {
  terminal::KeyTable table;
  // A terminal name is a file name below the terminfo directories.
  if (term == nullptr || *term == '\0' || std::strchr(term, '/') != nullptr) return table;
  unibi_term* ut = unibi_from_term(term);
  if (ut == nullptr) return table;
  // Only sequences that begin with Esc: a terminal whose cursor keys send
  // Ctrl-H or Ctrl-J must not turn Backspace or Enter into arrows.
  for (const Capability& c : kCapabilities) {
    const char* s = unibi_get_str(ut, c.cap);
    if (s != nullptr && terminal::KeyTable::OneSequence(s)) table.Add(s, c.key);
  }
  unibi_destroy(ut);
  return table;
}

// ---- reading the terminal ---------------------------------------------------

namespace {
const char* TermName(const char* term) {
  if (term == nullptr) term = std::getenv("TERM");
  return term != nullptr ? term : "";
}
}  // namespace

KeyDecoder::KeyDecoder(int fd, const char* term)
    : fd_(fd), parser_(TerminalKeys(TermName(term))) {}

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
