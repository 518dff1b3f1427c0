// key_parser_test.cpp -- the key grammar on its own: bytes that are no key
// the door uses, sequences broken off, and random bytes.
#include "terminal/key_parser.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace terminal {
namespace {

using Keys = std::vector<std::pair<int, int>>;

Keys ToPairs(const std::deque<Key>& keys) {
  Keys pairs;
  for (const Key& k : keys) pairs.emplace_back(k.first, k.second);
  return pairs;
}

// The keys of `bytes` fed as two reads, cut before byte `cut`, with what is
// still held decided at the end.
Keys ParseCut(KeyParser& parser, const std::string& bytes, size_t cut) {
  std::deque<Key> out;
  parser.Feed(std::string_view(bytes).substr(0, cut), out);
  parser.Feed(std::string_view(bytes).substr(cut), out);
  parser.Flush(out);
  return ToPairs(out);
}

constexpr std::pair<int, int> kUp{0, 72}, kEscKey{27, 0}, kEnter{13, 0};

// Sequences that are no key the door uses are dropped whole, however they
// are built; what follows them is read as usual.
TEST(KeyParser, UnknownAndMalformedSequencesAreDroppedWhole) {
  const std::string many(300, '1');
  const Keys q = {{'q', 0}};
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\x1b[(Sq", q},                          // an intermediate byte
      {"\x1b[<0;1;1Mq", q},                     // an SGR mouse report
      {"\x1b[;2uq", q},                         // CSI u without a key code
      {"\x1b[" + many + "~q", q},               // 300 parameter bytes
      {"\x1b[" + many + ";" + many + "Aq", q},
      {"\x1b[(1Sq", q},                         // a parameter after an intermediate
      {"\x1b[1;5A\x1b[1;3A\x1b[24~q", q},       // Ctrl-Up, Alt-Up, F12
      {"\x1b[?1;2c\x1b[12;40Rq", q},            // terminal answers
      {"\x1b[M !!q", q},                        // an X10 mouse report
      {"\x1b[23$q", q},                         // rxvt's Shift-F1
      {"\x1bO2Pq", q},                          // Shift-F1 of an old xterm
      {"\x1b" "1\x1b\x7fq", q},                 // Alt-1, Alt-Backspace
      {"\x1b[1\rq", {kEnter, {'q', 0}}},        // broken off by Enter
      {"\x1b[\x1b[A", {kUp}},                   // broken off by a new sequence
      {"\x1b\x1b[A", {kEscKey, kUp}},           // Esc, then Up
      {"\x1b\x1b", {kEscKey, kEscKey}},
      {"\x1b\r", {kEscKey, kEnter}},
      {std::string("a\0b", 3), {{'a', 0}, {'b', 0}}},  // NUL is no key
      {"\xc3\xa9\xe2\x82\xac\xff\xc3(", {{0x82, 0}, {'(', 0}}},  // é, € and bad UTF-8
      {"\xe0\x80\xa0q", q},                     // an overlong UTF-8 form
  };
  for (const auto& c : cases) {
    KeyParser parser{KeyTable()};
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
      ASSERT_EQ(ParseCut(parser, c.bytes, cut), c.keys)
          << testing::PrintToString(c.bytes) << " cut at " << cut;
  }
}

// A sequence broken off by the end of the input (or the end of the wait)
// counts as the bytes it is, never as a key it might have become.
TEST(KeyParser, AnIncompleteSequenceIsItsBytes) {
  const struct {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"\x1b", {kEscKey}},
      {"\x1bO", {{0, 24}}},  // Alt-O
      {"\x1b[", {kEscKey, {'[', 0}}},
      {"\x1b[?", {kEscKey, {'[', 0}, {'?', 0}}},
      {"\x1b[1;5", {kEscKey, {'[', 0}, {'1', 0}, {';', 0}, {'5', 0}}},
      {"\x1b[" + std::string(300, '1'), {}},  // too long to be anything
      {"\x1b[(1", {}},                         // malformed already
      {"\x1b[M !", {}},                        // most of a mouse report
      {"\xe2\x82", {}},                        // most of a UTF-8 character
  };
  for (const auto& c : cases) {
    KeyParser parser{KeyTable()};
    std::deque<Key> out;
    parser.Feed(c.bytes, out);
    EXPECT_TRUE(parser.Pending()) << testing::PrintToString(c.bytes);
    parser.Flush(out);
    EXPECT_FALSE(parser.Pending());
    parser.Feed("q", out);
    Keys expected = c.keys;
    expected.emplace_back('q', 0);
    EXPECT_EQ(ToPairs(out), expected) << testing::PrintToString(c.bytes);
  }
}

// Random bytes, rich in the bytes of escape sequences, cut into random
// reads: the parser survives, yields only keys a PC keyboard has, and is
// ready for the next key afterwards.
TEST(KeyParser, RandomBytesNeverBreakIt) {
  std::mt19937 rng(20261224);
  const std::string alphabet =
      "\x1b\x1b\x1b[[[OO0123456789;;:<=>?  !\"#$%&'()*+,-./"
      "@AHMPSZ[\\]^_`auz{|}~\x7f\x08\r\n\x01\x18\x1a";
  std::uniform_int_distribution<int> length(0, 80), any(0, 255), pick(0, 3);
  KeyParser parser{KeyTable()};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int n = length(rng); n > 0; --n)
      bytes += pick(rng) == 0 ? static_cast<char>(any(rng))
                              : alphabet[static_cast<size_t>(any(rng)) % alphabet.size()];
    std::deque<Key> out;
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::uniform_int_distribution<size_t>(1, bytes.size() - at)(rng);
      parser.Feed(std::string_view(bytes).substr(at, n), out);
      at += n;
    }
    parser.Flush(out);
    for (const Key& k : out) {
      ASSERT_FALSE(k.first == 0 && k.second == 0) << testing::PrintToString(bytes);
      const bool pcKey = k.first != 0 || (k.second >= 16 && k.second <= 50) ||
                         (k.second >= 59 && k.second <= 83);
      ASSERT_TRUE(pcKey) << int(k.second) << " from " << testing::PrintToString(bytes);
    }
    out.clear();
    parser.Feed("\x1b[A", out);
    ASSERT_EQ(ToPairs(out), Keys{kUp}) << "after " << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace terminal
