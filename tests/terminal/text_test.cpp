// text_test.cpp -- the shared text helpers that outside text passes through:
// control bytes shown as blanks, and the lines of a text file.
#include "terminal/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

TEST(ControlsAsBlanks, OnlyTheControlBytesBecomeBlanks) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = ControlsAsBlanks(all);
  ASSERT_EQ(shown.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 32 || b == 127;
    EXPECT_EQ(static_cast<unsigned char>(shown[b]), control ? ' ' : b) << b;
  }
}

TEST(SplitLines, EachLineEndEndsALine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* bytes;
    size_t maxLines;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", 9, {"a", "b"}},
      {"a\nb", 9, {"a", "b"}},        // the last line without its end
      {"a\rb\r", 9, {"a", "b"}},
      {"a\n\r\nb\n", 9, {"a", "", "b"}},
      {"a\r\rb", 9, {"a", "", "b"}},
      {"a\n\rb", 9, {"a", "", "b"}},  // LF CR is two ends
      {"a\r\nb\r\nc\r\n", 2, {"a", "b"}},
      {"", 9, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitLines(c.bytes, c.maxLines), c.lines) << c.bytes;
}

}  // namespace
}  // namespace terminal
