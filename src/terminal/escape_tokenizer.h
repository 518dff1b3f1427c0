// escape_tokenizer.h -- the escape-sequence grammar of ECMA-48 and the DEC
// VT terminals, cut into tokens by one table: for each state and each byte
// class, what becomes of the byte and which state follows (the states of
// DEC's parser as vt100.net describes it; tmux's input.c is laid out the
// same way). Every reader of escape sequences in the door goes through it:
// the sysop's keys, the caller's keys and cursor answers, the compact
// stream's encoder and the guard in front of the screen model.
//
//   ESC I* F           an escape sequence: intermediates 0x20-0x2F, a final
//                      byte 0x30-0x7E
//   ESC [ P* I* F      CSI: parameter bytes 0x30-0x3F, intermediates, a
//                      final byte 0x40-0x7E (a parameter byte after an
//                      intermediate makes it malformed; it runs on to its
//                      final byte all the same)
//   ESC ] P X ^ _      OSC, DCS, SOS, PM and APC: a control string, ended
//                      by BEL or by ST (ESC \, which is an escape sequence
//                      of its own)
//   C0 controls        act on their own; on a screen also inside a
//                      sequence, which goes on after them
//   ESC, CAN, SUB      cut a sequence (or a string) off
//
// A keyboard speaks a dialect of it: ESC and one byte is the Alt key,
// ESC O P* F is SS3 (the keypad and F1-F4), ESC [ [ F the Linux console's
// F1-F5, ESC [ digits $ rxvt's shifted keys; a keyboard sends no strings,
// and a control byte cuts a sequence off and counts on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace terminal {

enum class Dialect : uint8_t {
  kKeyboard,    // what a terminal sends for its keys
  kScreen,      // what a screen reads, in an 8-bit character set (CP437)
  kScreenUtf8,  // the same in UTF-8, where U+009B (C2 9B) is a CSI as well
};

// What became of a byte.
enum class Token : uint8_t {
  kHeld,         // it belongs to a sequence not yet complete
  kText,         // text: printable, or a byte from 0x80 up
  kControl,      // a C0 control or DEL, acting on its own
  kEscape,       // an escape sequence is complete: Sequence()
  kCsi,          // a CSI is complete: Sequence()
  kSs3,          // (keyboard) an SS3 is complete: Sequence()
  kStringStart,  // a control string begins: Sequence() is its opening
  kStringByte,   // a byte of the string (strings are not kept)
  kStringEnd,    // BEL ended the string
  kCut,          // the sequence so far, Sequence(), can not go on and is
                 // over. The byte was NOT taken: step it again.
};

class EscapeTokenizer {
 public:
  explicit EscapeTokenizer(Dialect dialect);

  // One byte of the stream; what became of it.
  Token Step(unsigned char b) {
    const Cell cell = (*table_)[state_][b];
    const State was = state_;
    state_ = static_cast<State>(cell.next);
    switch (static_cast<Action>(cell.action)) {
      case Action::kText:
        return Token::kText;
      case Action::kControl:
        return Token::kControl;
      case Action::kEnter:
        length_ = 0;
        malformed_ = false;
        Keep(b);
        return Token::kHeld;
      case Action::kKeep:
        Keep(b);
        return Token::kHeld;
      case Action::kKeepMalformed:
        malformed_ = true;
        Keep(b);
        return Token::kHeld;
      case Action::kEscape:
        Keep(b);
        return Token::kEscape;
      case Action::kCsi:
        Keep(b);
        return Token::kCsi;
      case Action::kSs3:
        Keep(b);
        return Token::kSs3;
      case Action::kStringStart:
        Keep(b);
        return Token::kStringStart;
      case Action::kStringByte:
        return Token::kStringByte;
      case Action::kStringEnd:
        return Token::kStringEnd;
      case Action::kCut:
        if (was == State::kString) length_ = 0;  // a string keeps nothing
        return Token::kCut;
    }
    return Token::kText;
  }

  // How many bytes at the start of `bytes` are text (with `controls`,
  // text or C0 controls) that leave the state as it is: what Step would
  // say of each of them, for a run of them at once. None inside a
  // sequence or a string.
  size_t TextRun(std::string_view bytes, bool controls = false) const {
    if (state_ != State::kGround) return 0;
    const std::array<Cell, 256>& ground = (*table_)[State::kGround];
    const auto control = static_cast<uint8_t>(controls ? Action::kControl : Action::kText);
    size_t n = 0;
    for (; n < bytes.size(); ++n) {
      const Cell cell = ground[static_cast<unsigned char>(bytes[n])];
      if (cell.next != State::kGround ||
          (cell.action != static_cast<uint8_t>(Action::kText) && cell.action != control))
        break;
    }
    return n;
  }

  // The sequence held, or the one just completed or cut off. Of one longer
  // than kKept bytes, the first kKept - 1 and the latest byte are kept.
  std::string_view Sequence() const {
    return {kept_.data(), length_ < kKept ? length_ : kKept};
  }
  // Its length, counting the bytes not kept.
  size_t Length() const { return length_; }
  // A CSI with a parameter byte after an intermediate.
  bool Malformed() const { return malformed_; }
  // Inside a sequence (not text, not a string).
  bool InSequence() const { return state_ != State::kGround && state_ != State::kString; }
  bool InString() const { return state_ == State::kString; }
  // Back to text, whatever was held.
  void Reset() {
    state_ = State::kGround;
    length_ = 0;
    malformed_ = false;
  }

  static constexpr size_t kKept = 256;

  // The states and actions of the table (public for the table's builder).
  enum State : uint8_t {
    kGround, kEscape, kEscapeIntermediate, kCsiEntry, kCsiDigits, kCsiParam,
    kCsiIntermediate, kCsiIgnore, kSs3, kLinuxKey, kString, kC1Lead,
    kStateCount
  };
  enum class Action : uint8_t {
    kText, kControl, kEnter, kKeep, kKeepMalformed, kEscape, kCsi, kSs3,
    kStringStart, kStringByte, kStringEnd, kCut
  };
  struct Cell {
    uint8_t action;
    uint8_t next;
  };
  using Table = std::array<std::array<Cell, 256>, kStateCount>;

 private:
  void Keep(unsigned char b) {
    kept_[length_ < kKept ? length_ : kKept - 1] = static_cast<char>(b);
    ++length_;
  }

  const Table* table_;
  State state_ = State::kGround;
  size_t length_ = 0;
  bool malformed_ = false;
  std::array<char, kKept> kept_{};
};

}  // namespace terminal
