// number_of_test.cpp -- the leading number of a text, as drop files and
// typed answers are read: blanks skipped, sign, digits, fraction and
// exponent, rounded half to the even neighbour.
#include <gtest/gtest.h>

#include "terminal/text.h"

namespace terminal {
namespace {

TEST(NumberOf, LeadingNumbersRoundedHalfToEven) {
  struct Case { const char* text; int64_t value; };
  const Case cases[] = {
      {"60", 60},      {"  42 minutes", 42}, {"-5", -5},       {"+7", 7},
      {"0.5", 0},      {"1.5", 2},           {"2.5", 2},       {"-2.5", -2},
      {"44.5", 44},    {"45.5", 46},         {"2.51", 3},      {"1e2", 100},
      {"1.5E1", 15},   {"2D1", 20},          {"1e", 1},        {".5", 0},
      {"1:", 1},       {"10:", 10},          {"COM1:", 0},     {"", 0},
      {"-", 0},        {".", 0},             {"abc", 0},       {"3,5", 3},
      {"1e999", 0},    {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberOf(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace terminal
