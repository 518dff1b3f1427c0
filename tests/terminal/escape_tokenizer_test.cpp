// escape_tokenizer_test.cpp -- the escape grammar, one row per case: what
// each byte becomes in each dialect, written as a trace (the tokens below),
// and random bytes never holding more than a sequence.
#include "terminal/escape_tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace terminal {
namespace {

// A sequence as text: ESC as "^", other bytes below space as "~" and their
// letter, bytes from 0x80 up in hex within braces, the rest as they are.
std::string Shown(std::string_view seq) {
  std::string s;
  for (char c : seq) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      s += '^';
    } else if (b < 0x20) {
      s += '~';
      s += static_cast<char>('@' + b);
    } else if (b >= 0x80) {
      const char* hex = "0123456789abcdef";
      s += {'{', hex[b >> 4], hex[b & 15], '}'};
    } else {
      s += c;
    }
  }
  return s;
}

// Each token: t text, c control, (nothing for a byte held), E[..] escape,
// C[..] CSI, C![..] malformed CSI, S[..] SS3, <[..] a string begins, s a
// byte of it, > BEL ends it, x[..] a cut (the byte then stepped again).
std::string Trace(Dialect dialect, const std::string& bytes) {
  EscapeTokenizer tok(dialect);
  std::string trace;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    Token token = tok.Step(b);
    if (token == Token::kCut) {
      trace += "x[" + Shown(tok.Sequence()) + "]";
      token = tok.Step(b);
      if (token == Token::kCut) return trace + " cut twice";
    }
    switch (token) {
      case Token::kHeld: break;
      case Token::kText: trace += 't'; break;
      case Token::kControl: trace += 'c'; break;
      case Token::kEscape: trace += "E[" + Shown(tok.Sequence()) + "]"; break;
      case Token::kCsi:
        trace += std::string(tok.Malformed() ? "C![" : "C[") + Shown(tok.Sequence()) + "]";
        break;
      case Token::kSs3: trace += "S[" + Shown(tok.Sequence()) + "]"; break;
      case Token::kStringStart: trace += "<[" + Shown(tok.Sequence()) + "]"; break;
      case Token::kStringByte: trace += 's'; break;
      case Token::kStringEnd: trace += '>'; break;
      case Token::kCut: break;
    }
  }
  if (tok.InSequence()) trace += " held[" + Shown(tok.Sequence()) + "]";
  if (tok.InString()) trace += " in a string";
  return trace;
}

TEST(EscapeTokenizer, Grammar) {
  const Dialect K = Dialect::kKeyboard, S = Dialect::kScreen, U = Dialect::kScreenUtf8;
  const std::string e = "\x1b";
  const struct {
    const char* name;
    Dialect dialect;
    std::string bytes;
    const char* trace;
  } cases[] = {
      {"text and controls", S, "ab\r\n\x7f\xb0", "ttccct"},
      {"a CSI", S, e + "[1;31m", "C[^[1;31m]"},
      {"a private CSI", S, e + "[?25l", "C[^[?25l]"},
      {"intermediates then a final", S, e + "[1 q", "C[^[1 q]"},
      {"a parameter after an intermediate", S, e + "[1 2q", "C![^[1 2q]"},
      {"an escape sequence", S, e + "7", "E[^7]"},
      {"an escape sequence with intermediates", S, e + "(B", "E[^(B]"},
      {"'[' after intermediates opens a CSI", S, e + "#[2J", "C[^#[2J]"},
      {"ESC O on a screen is an escape sequence", S, e + "OA", "E[^O]t"},
      {"a control acts inside a sequence", S, e + "[1\r2H", "cC[^[12H]"},
      {"ESC cuts a sequence", S, e + "[12" + e + "[H", "x[^[12]C[^[H]"},
      {"CAN cuts a sequence", S, e + "[12\x18x", "x[^[12]ct"},
      {"SUB cuts a sequence", S, e + "(\x1ax", "x[^(]ct"},
      {"a high byte cuts a sequence", S, e + "[1\xb0", "x[^[1]t"},
      {"OSC ended by BEL", S, e + "]0;title\a!", "<[^]]sssssss>t"},
      {"DCS ended by ST", S, e + "Pq#\x1b\\x", "<[^P]ssx[]E[^\\]t"},
      {"APC, PM and SOS are strings", S, e + "_a\a" + e + "^b\a" + e + "Xc\a",
       "<[^_]s><[^^]s><[^X]s>"},
      {"a string cut by CAN", S, e + "]ab\x18z", "<[^]]ssx[]ct"},
      {"controls are a string's", S, e + "]a\rb\a", "<[^]]sss>"},
      {"a string left open", S, e + "]abc", "<[^]]sss in a string"},
      {"C2 is text in CP437", S, "\xc2\x9b" "1m", "tttt"},
      {"C2 9B is a CSI in UTF-8", U, "\xc2\x9b" "1m", "C[{c2}{9b}1m]"},
      {"C2 and another byte is text", U, "\xc2\xa9x", "x[{c2}]tt"},
      {"C2 9B cuts a string in UTF-8", U, e + "]a\xc2\x9b" "5b", "<[^]]sx[]C[{c2}{9b}5b]"},
      {"an unfinished CSI is held", S, e + "[12;", " held[^[12;]"},
      {"keys: an arrow", K, e + "[A", "C[^[A]"},
      {"keys: SS3", K, e + "OP", "S[^OP]"},
      {"keys: SS3 with a parameter", K, e + "O2P", "S[^O2P]"},
      {"keys: SS3 ended by an intermediate", K, e + "O ", "S[^O ]"},
      {"keys: Alt and a letter", K, e + "x", "E[^x]"},
      {"keys: Alt and an intermediate", K, e + "(", "E[^(]"},
      {"keys: Alt-Backspace", K, e + "\x7f", "E[^\x7f]"},
      {"keys: the Linux console's F1", K, e + "[[A", "C[^[[A]"},
      {"keys: '[' later is a final byte", K, e + "[1[", "C[^[1[]"},
      {"keys: rxvt's Shift-F1", K, e + "[23$", "C[^[23$]"},
      {"keys: '$' after other parameters is an intermediate", K, e + "[2;3$~", "C[^[2;3$~]"},
      {"keys: a control cuts a sequence", K, e + "[1\r", "x[^[1]c"},
      {"keys: a control after ESC", K, e + "\r", "x[^]c"},
      {"keys: ESC ESC", K, e + e + "[B", "x[^]C[^[B]"},
      {"keys: a high byte after ESC", K, e + "\xe9", "x[^]t"},
      {"keys: no strings", K, e + "]x", "E[^]]t"},
      {"keys: DEL cuts a CSI", K, e + "[1\x7f", "x[^[1]c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Trace(c.dialect, c.bytes), c.trace) << c.name;
}

TEST(EscapeTokenizer, ALongSequenceKeepsItsStartAndItsLastByte) {
  EscapeTokenizer tok(Dialect::kScreen);
  const std::string seq = "\x1b[" + std::string(1000, '1') + "m";
  Token last = Token::kHeld;
  for (char c : seq) last = tok.Step(static_cast<unsigned char>(c));
  EXPECT_EQ(last, Token::kCsi);
  EXPECT_EQ(tok.Length(), seq.size());
  ASSERT_EQ(tok.Sequence().size(), EscapeTokenizer::kKept);
  EXPECT_EQ(tok.Sequence().substr(0, 3), "\x1b[1");
  EXPECT_EQ(tok.Sequence().back(), 'm');
}

// Whatever the bytes, a cut byte is always taken when stepped again and
// nothing but a sequence is ever held.
TEST(EscapeTokenizer, RandomBytesNeverBreakIt) {
  std::mt19937 rng(30);
  for (Dialect d : {Dialect::kKeyboard, Dialect::kScreen, Dialect::kScreenUtf8}) {
    EscapeTokenizer tok(d);
    for (int i = 0; i < 200000; ++i) {
      // Mostly the bytes sequences are made of.
      const unsigned char b = static_cast<unsigned char>(
          rng() % 4 == 0 ? rng() % 256 : "\x1b[O]P;1$ \a\x18\xc2\x9b"[rng() % 14]);
      Token t = tok.Step(b);
      if (t == Token::kCut) {
        ASSERT_LE(tok.Sequence().size(), EscapeTokenizer::kKept);
        t = tok.Step(b);
        ASSERT_NE(t, Token::kCut);
      }
      if (t == Token::kHeld) {
        ASSERT_TRUE(tok.InSequence());
      }
    }
  }
}

}  // namespace
}  // namespace terminal
