// caller_input_test.cpp -- the caller's input chain: what his bytes come
// out as once his terminal's answers are taken out and the rest read as
// keys, one row per case, whole and byte by byte.
#include "terminal/caller_input.h"

#include <gtest/gtest.h>

#include <string>

namespace terminal {
namespace {

// The keys of `bytes` received in pieces of `piece` bytes: each as itself,
// a '*' where an ESC said a key was pressed.
std::string Keys(const std::string& bytes, size_t piece, CallerInput* in) {
  std::string keys;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    in->Receive(std::string_view(bytes).substr(at, piece));
    while (const std::optional<unsigned char> b = in->NextByte()) {
      bool sequence = false;
      if (const std::optional<unsigned char> key = in->Key(*b, &sequence)) {
        keys += static_cast<char>(*key);
      } else if (sequence) {
        keys += '*';
      }
    }
  }
  return keys;
}

TEST(CallerInput, BytesAsKeys) {
  const std::string e = "\x1b";
  const struct {
    const char* name;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"plain keys", "y1 q", "y1 q"},
      {"CR LF, CR NUL and a lone LF are one Enter each", "a\r\nb\r" + std::string(1, '\0') + "c\n",
       "a\rb\rc\r"},
      {"arrows and function keys are no keys", "1" + e + "[A" + e + "OP" + e + "[15~2",
       "1***2"},
      {"an Alt key counts as its key", e + "a", "*a"},
      {"Enter cuts a sequence off and counts", e + "[1\r", "*\r"},
      {"Esc alone, then a key", e + e + "x", "**x"},
      {"late cursor answers vanish", "k" + e + "[24;80Rm", "km"},
      {"a broken answer is a sequence like any other", e + "[24;80x", "*"},
      {"the Linux console's F1 leaves no letter", e + "[[Az", "*z"},
      {"an old xterm's Shift-F1 leaves no letter", e + "O2Pz", "*z"},
      {"rxvt's Shift-F1 keeps the next key", e + "[23$z", "*z"},
      {"DEL is itself", "\x7f", "\x7f"},
  };
  for (const auto& c : cases) {
    CallerInput whole, slow;
    EXPECT_EQ(Keys(c.bytes, c.bytes.size(), &whole), c.keys) << c.name;
    EXPECT_EQ(Keys(c.bytes, 1, &slow), c.keys) << c.name << " (byte by byte)";
  }
}

TEST(CallerInput, AnswersAreKeptOnlyWhileAsking) {
  CallerInput in;
  in.Receive("\x1b[24;80R");
  EXPECT_TRUE(in.Answers().empty());
  in.Ask();
  in.Receive("a\x1b[25;8");
  in.Receive("0R\x1b[25;2R");
  in.StopAsking();
  in.Receive("\x1b[9;9R");
  ASSERT_EQ(in.Answers().size(), 2u);
  EXPECT_EQ(in.Answers()[0].row, 25);
  EXPECT_EQ(in.Answers()[0].col, 80);
  EXPECT_EQ(in.Answers()[1].col, 2);
  EXPECT_EQ(in.Queued(), 1u);  // the 'a'
}

}  // namespace
}  // namespace terminal
