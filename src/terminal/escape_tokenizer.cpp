// escape_tokenizer.cpp -- the transition tables of the escape grammar, one
// per dialect, built at compile time from the rules below (ranges of bytes
// in a state -> an action and the next state), as DEC's parser is drawn on
// vt100.net and as tmux's input.c writes it down.
#include "terminal/escape_tokenizer.h"

namespace terminal {
namespace {

using T = EscapeTokenizer;
using S = EscapeTokenizer::State;
using A = EscapeTokenizer::Action;

constexpr int kEsc = 0x1b, kCan = 0x18, kSub = 0x1a, kBel = 0x07, kDel = 0x7f;

struct Builder {
  T::Table t{};

  constexpr void Set(S s, int lo, int hi, A a, S next) {
    for (int b = lo; b <= hi; ++b)
      t[s][static_cast<size_t>(b)] = T::Cell{static_cast<uint8_t>(a), static_cast<uint8_t>(next)};
  }
  constexpr void Set(S s, int b, A a, S next) { Set(s, b, b, a, next); }

  // Inside a sequence: a byte that fits nowhere cuts it off. On a screen
  // the C0 controls (but ESC, CAN and SUB) and DEL act and the sequence
  // goes on; to a keyboard they cut it too.
  constexpr void Sequence(S s, bool screen) {
    Set(s, 0x00, 0xff, A::kCut, S::kGround);
    if (screen) {
      Set(s, 0x00, 0x1f, A::kControl, s);
      Set(s, kDel, A::kControl, s);
      Set(s, kEsc, A::kCut, S::kGround);
      Set(s, kCan, A::kCut, S::kGround);
      Set(s, kSub, A::kCut, S::kGround);
    }
  }
};

constexpr T::Table Build(Dialect dialect) {
  Builder b;
  const bool keys = dialect == Dialect::kKeyboard;
  const bool screen = !keys;
  const bool utf8 = dialect == Dialect::kScreenUtf8;

  // Text.
  b.Set(S::kGround, 0x00, 0x1f, A::kControl, S::kGround);
  b.Set(S::kGround, 0x20, 0xff, A::kText, S::kGround);
  b.Set(S::kGround, kDel, A::kControl, S::kGround);
  b.Set(S::kGround, kEsc, A::kEnter, S::kEscape);
  if (utf8) b.Set(S::kGround, 0xc2, A::kEnter, S::kC1Lead);

  // ESC.
  b.Sequence(S::kEscape, screen);
  if (keys) {
    b.Set(S::kEscape, 0x20, 0x7f, A::kEscape, S::kGround);  // Alt and a key
    b.Set(S::kEscape, 'O', A::kKeep, S::kSs3);
  } else {
    b.Set(S::kEscape, 0x20, 0x2f, A::kKeep, S::kEscapeIntermediate);
    b.Set(S::kEscape, 0x30, 0x7e, A::kEscape, S::kGround);
    for (int opener : {']', 'P', 'X', '^', '_'}) b.Set(S::kEscape, opener, A::kStringStart, S::kString);
  }
  b.Set(S::kEscape, '[', A::kKeep, S::kCsiEntry);

  // ESC I* F (a screen's). After intermediates '[' still opens a CSI, as
  // libvterm reads it.
  b.Sequence(S::kEscapeIntermediate, screen);
  b.Set(S::kEscapeIntermediate, 0x20, 0x2f, A::kKeep, S::kEscapeIntermediate);
  b.Set(S::kEscapeIntermediate, 0x30, 0x7e, A::kEscape, S::kGround);
  b.Set(S::kEscapeIntermediate, '[', A::kKeep, S::kCsiEntry);

  // CSI.
  for (S s : {S::kCsiEntry, S::kCsiDigits, S::kCsiParam, S::kCsiIntermediate, S::kCsiIgnore}) {
    b.Sequence(s, screen);
    b.Set(s, 0x40, 0x7e, A::kCsi, S::kGround);
  }
  b.Set(S::kCsiEntry, 0x30, 0x3f, A::kKeep, S::kCsiParam);
  b.Set(S::kCsiEntry, 0x20, 0x2f, A::kKeep, S::kCsiIntermediate);
  b.Set(S::kCsiParam, 0x30, 0x3f, A::kKeep, S::kCsiParam);
  b.Set(S::kCsiParam, 0x20, 0x2f, A::kKeep, S::kCsiIntermediate);
  b.Set(S::kCsiIntermediate, 0x20, 0x2f, A::kKeep, S::kCsiIntermediate);
  b.Set(S::kCsiIntermediate, 0x30, 0x3f, A::kKeepMalformed, S::kCsiIgnore);
  b.Set(S::kCsiIgnore, 0x20, 0x3f, A::kKeep, S::kCsiIgnore);
  if (keys) {
    // Digits alone so far: rxvt ends its shifted keys with '$'.
    b.Set(S::kCsiEntry, '0', '9', A::kKeep, S::kCsiDigits);
    b.Set(S::kCsiDigits, 0x30, 0x3f, A::kKeep, S::kCsiParam);
    b.Set(S::kCsiDigits, '0', '9', A::kKeep, S::kCsiDigits);
    b.Set(S::kCsiDigits, 0x20, 0x2f, A::kKeep, S::kCsiIntermediate);
    b.Set(S::kCsiDigits, '$', A::kCsi, S::kGround);
    // The Linux console's F1-F5: ESC [ [ A to E.
    b.Set(S::kCsiEntry, '[', A::kKeep, S::kLinuxKey);
    b.Sequence(S::kLinuxKey, false);
    b.Set(S::kLinuxKey, 0x40, 0x7e, A::kCsi, S::kGround);
    // SS3: parameters, then any intermediate or final byte ends it.
    b.Sequence(S::kSs3, false);
    b.Set(S::kSs3, 0x30, 0x3f, A::kKeep, S::kSs3);
    b.Set(S::kSs3, 0x20, 0x2f, A::kSs3, S::kGround);
    b.Set(S::kSs3, 0x40, 0x7e, A::kSs3, S::kGround);
  }

  // Control strings: everything is the string's until BEL ends it or ESC,
  // CAN or SUB cuts it off (ESC \, ST, then reads as an escape sequence).
  if (screen) {
    b.Set(S::kString, 0x00, 0xff, A::kStringByte, S::kString);
    b.Set(S::kString, kBel, A::kStringEnd, S::kGround);
    b.Set(S::kString, kEsc, A::kCut, S::kGround);
    b.Set(S::kString, kCan, A::kCut, S::kGround);
    b.Set(S::kString, kSub, A::kCut, S::kGround);
  }

  if (utf8) {
    // C2 9B is the C1 CSI. It cuts a string off too: what ends a string is
    // read the same whatever the screen behind makes of the string.
    b.Set(S::kString, 0xc2, A::kCut, S::kGround);
    b.Set(S::kC1Lead, 0x00, 0xff, A::kCut, S::kGround);
    b.Set(S::kC1Lead, 0x9b, A::kKeep, S::kCsiEntry);
  }
  return b.t;
}

constexpr T::Table kKeyboardTable = Build(Dialect::kKeyboard);
constexpr T::Table kScreenTable = Build(Dialect::kScreen);
constexpr T::Table kScreenUtf8Table = Build(Dialect::kScreenUtf8);

}  // namespace

EscapeTokenizer::EscapeTokenizer(Dialect dialect)
    : table_(dialect == Dialect::kKeyboard ? &kKeyboardTable
             : dialect == Dialect::kScreen ? &kScreenTable
                                           : &kScreenUtf8Table) {}

}  // namespace terminal
