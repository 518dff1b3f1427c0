// key_parser.h -- the sysop's keys as the PC keyboard delivers them: bytes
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
#include <utility>

#include "terminal/escape_tokenizer.h"
#include "terminal/keys.h"

namespace terminal {

// The key sequences the door knows: the common forms of xterm, the Linux
// console, rxvt, screen/tmux and the VT220, to which the sequences of the
// terminal's own description are added.
class KeyTable {
 public:
  KeyTable();  // the common forms
  // `seq` stands for `key` from now on (replacing what it stood for).
  void Add(std::string_view seq, Key key);
  // The key a whole sequence stands for, if the table has it.
  std::optional<Key> Find(std::string_view seq) const;
  // The bytes are exactly one escape sequence of the grammar below (a
  // sequence of any other shape could never be found).
  static bool OneSequence(std::string_view seq);

 private:
  std::unordered_map<std::string, Key> keys_;
};

// Cuts bytes into keys with the escape tokenizer's keyboard dialect. Every
// byte sequence comes out as keys, as plain bytes or not at all (an unknown
// or malformed sequence, or one of more than 32 bytes, is dropped whole);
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
  explicit KeyParser(KeyTable table) : table_(std::move(table)) {}
  // Decodes bytes that arrived at `nowMs`; complete keys are appended to
  // `out`.
  void Feed(std::string_view bytes, std::deque<Key>& out, int64_t nowMs = 0);
  // Decides an incomplete sequence (the wait for its rest is over).
  void Flush(std::deque<Key>& out);
  bool Pending() const { return tokens_.InSequence() || need_ > 0 || mouse_ > 0; }
  // When the incomplete sequence began (meaningful while Pending).
  int64_t PendingSince() const { return since_; }

 private:
  static constexpr size_t kMaxSequence = 32;
  void Byte(unsigned char b, std::deque<Key>& out);
  void Plain(unsigned char b, std::deque<Key>& out) const;
  void Complete(std::deque<Key>& out) const;  // the tokenizer's sequence
  void Utf8(std::deque<Key>& out) const;      // the character in utf8_

  KeyTable table_;
  EscapeTokenizer tokens_{Dialect::kKeyboard};
  std::string utf8_;  // a UTF-8 character so far
  int need_ = 0;      // its bytes still to come
  int mouse_ = 0;     // bytes of an X10 mouse report still to come
  int64_t since_ = 0;
  int64_t now_ = 0;
};

}  // namespace terminal
