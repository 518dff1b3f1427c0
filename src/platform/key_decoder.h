// key_decoder.h -- the sysop's keys read from his terminal's descriptor and
// decoded with the key sequences its terminfo entry names.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/monotonic_clock.h"
#include "platform/platform.h"
#include "terminal/key_parser.h"

namespace platform {

// The common key sequences and those the terminfo entry of `term` names
// (nullptr or an unknown name: the common forms alone).
terminal::KeyTable TerminalKeys(const char* term);

class KeyDecoder {
 public:
  // Reads from `fd` (which is never switched to non-blocking mode: every
  // read follows a poll that found bytes). `term` names the terminal type
  // whose key sequences are recognised besides the common ones; nullptr
  // takes $TERM.
  explicit KeyDecoder(int fd, const char* term = nullptr);
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // The next key, if one is complete. Never blocks. An Esc byte on its own
  // is held back until the rest of a sequence could have arrived (the wait
  // time) and then comes out as Esc. `nowMs` is a monotonic time; the
  // overloads without it read the system's monotonic clock.
  std::optional<Key> ReadKey(int64_t nowMs);
  std::optional<Key> ReadKey() { return ReadKey(MonotonicMs()); }
  // A key can be read now; it stays to be read.
  bool KeyWaiting(int64_t nowMs);
  bool KeyWaiting() { return KeyWaiting(MonotonicMs()); }
  // Milliseconds until a held-back Esc will be decided (0: it can be now),
  // or -1 when nothing is held back. A wait for input must not sleep past
  // this.
  int MsUntilDecision(int64_t nowMs) const;
  int MsUntilDecision() const { return MsUntilDecision(MonotonicMs()); }
  // The input has ended (the terminal hung up or the pipe was closed).
  bool AtEnd() const { return atEnd_; }
  int WaitTimeMs() const { return kWaitMs; }

  // What the last wait found: with `bytes` false the descriptor is not
  // read until the next wait says it may be; with true it is read once
  // without asking (and then not until the next wait). Never told, each
  // read first asks poll() whether anything is there.
  void AfterWait(bool bytes) { hint_ = bytes ? Hint::Bytes : Hint::None; }

 private:
  static constexpr int kWaitMs = 50;
  void Pump(int64_t nowMs);  // reads what is there and decodes what it can
  void ReadAvailable(int64_t nowMs);

  int fd_;
  terminal::KeyParser parser_;
  std::deque<Key> ready_;
  bool atEnd_ = false;
  enum class Hint { Ask, None, Bytes } hint_ = Hint::Ask;
};

}  // namespace platform
