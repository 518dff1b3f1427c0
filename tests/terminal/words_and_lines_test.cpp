// words_and_lines_test.cpp -- the command line's words and a text file's
// lines, as the start-up and the installation check split them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/text.h"

namespace {

using Strings = std::vector<std::string>;

TEST(Words, SplitAtRunsOfBlanks) {
  EXPECT_EQ(terminal::Words(""), Strings{});
  EXPECT_EQ(terminal::Words("   "), Strings{});
  EXPECT_EQ(terminal::Words("SPFORT.CFG /FD"), (Strings{"SPFORT.CFG", "/FD"}));
  EXPECT_EQ(terminal::Words("  /bbs/node1/DOOR32.SYS   /FD  "),
            (Strings{"/bbs/node1/DOOR32.SYS", "/FD"}));
}

TEST(TextLines, CrLfOrLfEndedAndALastLineWithoutItsEnd) {
  EXPECT_EQ(terminal::TextLines(""), Strings{});
  EXPECT_EQ(terminal::TextLines("a\r\nb\nc"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(terminal::TextLines("a\r\n\r\n"), (Strings{"a", ""}));
  EXPECT_EQ(terminal::TextLines("a\rb\n"), (Strings{"a\rb"}));  // a lone CR stays
}

}  // namespace
