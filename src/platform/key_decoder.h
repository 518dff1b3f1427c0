// key_decoder.h -- the sysop's keys as the PC keyboard delivers them: bytes
// from a terminal (xterm, the Linux console, rxvt, screen, tmux ...) cut
// into keys by the escape grammar, looked up in a table of the terminal's
// key sequences and mapped to ordinary keys and 0/scan-code pairs.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/platform.h"

namespace platform {

// The key sequences the door knows: the common forms of xterm, the Linux
// console, rxvt, screen/tmux and the VT220, overridden by what the
// terminfo entry of `term` says (nullptr or an unknown name: the common
// forms alone).
class KeyTable {
 public:
  explicit KeyTable(const char* term);
  // The key a whole sequence stands for, if the table has it.
  std::optional<Key> Find(std::string_view seq) const;

 private:
  void Add(std::string_view seq, Key key);
  std::unordered_map<std::string, Key> keys_;
};

// Cuts bytes into keys. Every byte sequence comes out as keys, as plain
// bytes or not at all (an unknown or malformed sequence is dropped whole);
// memory is bounded whatever the bytes are.
//
//   ESC                      Esc, once the wait time has passed
//   ESC c                    Alt-c (c from space to DEL)
//   ESC [ P* I* F            CSI: parameter bytes 0x30-0x3F, intermediate
//                            bytes 0x20-0x2F, a final byte 0x40-0x7E
//   ESC [ [ F                the Linux console's F1-F5
//   ESC O P* F               SS3 (keypad and F1-F4)
//   UTF-8 character          its CP437 byte, if it has one
//   any other byte           itself (DEL and Ctrl-H are Backspace)
//
// A sequence broken off by a byte that cannot continue it is dropped and
// the byte starts afresh. One still incomplete when Flush is called counts
// as the bytes it is: ESC alone is Esc, ESC c is Alt-c, a longer one Esc
// followed by its bytes as typed.
class KeyParser {
 public:
  explicit KeyParser(const char* term) : table_(term) {}
  // Decodes bytes that arrived at `nowMs`; complete keys are appended to
  // `out`.
  void Feed(std::string_view bytes, std::deque<Key>& out, int64_t nowMs = 0);
  // Decides an incomplete sequence (the wait for its rest is over).
  void Flush(std::deque<Key>& out);
  bool Pending() const { return state_ != State::kGround; }
  // When the incomplete sequence began (meaningful while Pending).
  int64_t PendingSince() const { return since_; }

 private:
  enum class State { kGround, kEscape, kCsi, kLinuxFn, kSs3, kUtf8, kMouse };
  static constexpr size_t kMaxSequence = 32;
  void Byte(unsigned char b, std::deque<Key>& out);
  void Hold(unsigned char b);
  void Plain(unsigned char b, std::deque<Key>& out) const;
  void Emit(std::deque<Key>& out);  // the held sequence is complete
  void Reset();

  KeyTable table_;
  State state_ = State::kGround;
  std::string seq_;           // the sequence so far (at most kMaxSequence bytes)
  bool overlong_ = false;     // bytes beyond kMaxSequence were dropped
  bool malformed_ = false;    // a parameter byte after an intermediate one
  bool intermediate_ = false;
  int need_ = 0;              // bytes still to come (UTF-8, mouse report)
  int64_t since_ = 0;
  int64_t now_ = 0;
};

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
  int WaitTimeMs() const { return kWaitMs; }

  static int64_t NowMs();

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
  KeyParser parser_;
  std::deque<Key> ready_;
  bool atEnd_ = false;
  enum class Hint { Ask, None, Bytes } hint_ = Hint::Ask;
};

}  // namespace platform
