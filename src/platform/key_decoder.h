// key_decoder.h -- the sysop's keys as the PC keyboard delivers them: bytes
// from a terminal decoded by libtermkey (xterm, the Linux console, screen,
// tmux, rxvt ...) and mapped to ordinary keys and 0/scan-code pairs.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/platform.h"

struct TermKey;

namespace platform {

class KeyDecoder {
 public:
  // Reads from `fd` (which is never switched to non-blocking mode: every
  // read follows a poll that found bytes). `term` names the terminal type
  // whose key sequences are recognised besides the common ones; nullptr
  // takes $TERM.
  explicit KeyDecoder(int fd, const char* term = nullptr);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // The next key, if one is complete. Never blocks. An Esc byte on its own
  // is held back until the rest of a sequence could have arrived (the wait
  // time) and then comes out as Esc. `nowMs` is a monotonic time; the
  // overloads without it read the system's monotonic clock.
  std::optional<Key> ReadKey(int64_t nowMs);
  std::optional<Key> ReadKey() { return ReadKey(NowMs()); }
  // A key can be read now; it stays to be read.
  bool KeyWaiting(int64_t nowMs);
  bool KeyWaiting() { return KeyWaiting(NowMs()); }
  // Milliseconds until a held-back Esc will be decided (0: it can be now),
  // or -1 when nothing is held back. A wait for input must not sleep past
  // this.
  int MsUntilDecision(int64_t nowMs) const;
  int MsUntilDecision() const { return MsUntilDecision(NowMs()); }
  // The input has ended (the terminal hung up or the pipe was closed).
  bool AtEnd() const { return atEnd_; }
  int WaitTimeMs() const;

  static int64_t NowMs();

  // What the last wait found: with `bytes` false the descriptor is not
  // read until the next wait says it may be; with true it is read once
  // without asking (and then not until the next wait). Never told, each
  // read first asks poll() whether anything is there.
  void AfterWait(bool bytes) { hint_ = bytes ? Hint::Bytes : Hint::None; }

 private:
  void Pump(int64_t nowMs);  // reads what is there and decodes what it can
  void ReadAvailable();

  int fd_;
  TermKey* tk_ = nullptr;
  std::deque<Key> ready_;
  std::optional<int64_t> heldSince_;  // when an incomplete sequence began
  bool atEnd_ = false;
  enum class Hint { Ask, None, Bytes } hint_ = Hint::Ask;
};

}  // namespace platform
