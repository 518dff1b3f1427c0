// money_test.cpp -- money amounts: exact decimal reading, the quoted-form
// number, money text and the shortest decimal of single-precision values.
#include <gtest/gtest.h>

#include <limits>

#include "gamedata/data_files.h"

namespace gamedata {
namespace {

// One unit is a ten-thousandth of a dollar, so this largest count, 9223372036854775807, reads as
// $922,337,203,685,477.5807.
constexpr Currency kMax = std::numeric_limits<Currency>::max();
// Its magnitude is one unit more than kMax, so negating it overflows; text for it cannot be made
// by flipping the sign of the amount.
constexpr Currency kMin = std::numeric_limits<Currency>::min();

// Each text is read and then written back in one canonical form: no plus sign, no exponent, no
// zero before the point and no trailing zeros after it, so "+3" returns as "3" and "25e-1" as
// "2.5".
TEST(ParseCurrency, ReadsExactlyAndWritesBackCanonically) {
  struct Case {
    const char* text;
    Currency value;
    const char* written;
  } cases[] = {
      {"1500", 1500 * kDollar, "1500"},
      {"1500.5", 15005000, "1500.5"},
      {".5", 5000, ".5"},
      {"0.5", 5000, ".5"},
      {"-20", -20 * kDollar, "-20"},
      {"-.25", -2500, "-.25"},
      {"0", 0, "0"},
      {"-0", 0, "0"},
      {"2.50", 25000, "2.5"},
      {"+3", 3 * kDollar, "3"},
      {"  7  ", 7 * kDollar, "7"},
      {"1E3", 1000 * kDollar, "1000"},
      {"1.5D2", 150 * kDollar, "150"},
      {"25e-1", 25000, "2.5"},
      {"1.23456", 12346, "1.2346"},         // rounded to ten-thousandths
      {".00005", 1, ".0001"},               // half away from zero
      {"-.00005", -1, "-.0001"},
      {".000049999", 0, "0"},
      {"0.00000000000000000000001E25", 100 * kDollar, "100"},
      {"922337203685477.5807", kMax, "922337203685477.5807"},
      {"-922337203685477.5808", kMin, "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    // No row expects 12345, so a read that reports success without storing anything is caught
    // below.
    Currency value = 12345;
    ASSERT_TRUE(ParseCurrency(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(CurrencyText(value), c.written) << c.text;
  }
}

// The whole text must be a number, blanks around it aside. The range is checked after scaling and
// rounding: 1E15 dollars would be 1E19 units, above the limit of about 9.22E18, and
// -922337203685477.58085 rounds away from zero to one unit below kMin.
TEST(ParseCurrency, RejectsNonNumbersAndValuesThatDoNotFit) {
  for (const char* text :
       {"", "  ", "abc", "-", ".", "1.2.3", "12abc", "1E", "1 2", "$5",
        "922337203685477.5808", "-922337203685477.58085", "9E99", "1E15",
        "99999999999999999999"}) {
    Currency value = 12345;
    EXPECT_FALSE(ParseCurrency(text, &value)) << text;
    // A refused text must leave the caller's amount as it was.
    EXPECT_EQ(value, 12345) << text;
  }
}

// Reading stops where the number does: ".5.5" gives 5000 units and "1E", refused by ParseCurrency,
// gives one dollar. Text with no number counts as zero and still succeeds.
TEST(LeadingCurrency, TakesTheLeadingNumberOfAnAnswer) {
  struct Case {
    const char* text;
    Currency value;
  } cases[] = {
      {"25 dollars", 25 * kDollar}, {"  -3.5x", -35000}, {"abc", 0},
      {"", 0},                      {"1E", kDollar},     {"1e5", 100000 * kDollar},
      {".5.5", 5000},
  };
  for (const Case& c : cases) {
    Currency value = 12345;
    ASSERT_TRUE(LeadingCurrency(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  Currency value = 12345;
  // Only a number too large to hold fails, and words after it do not change that.
  EXPECT_FALSE(LeadingCurrency("9E99", &value));
  EXPECT_FALSE(LeadingCurrency("99999999999999999999 dollars", &value));
}

// The whole cents of the web bulletins' feed are the cents money text shows.
TEST(MoneyText, DollarsWithSeparatorsAndCentsWhenThereAreAny) {
  struct Case {
    Currency amount;
    const char* text;
    int64_t cents;
  } cases[] = {
      {0, "$0", 0},
      {999 * kDollar, "$999", 99900},
      {1000 * kDollar, "$1,000", 100000},
      {1234 * kDollar, "$1,234", 123400},
      {1234567 * kDollar, "$1,234,567", 123456700},
      {25000, "$2.50", 250},
      {5000, "$0.50", 50},
      {12340500, "$1,234.05", 123405},
      {10050, "$1.01", 101},     // half a cent away from zero
      {10049, "$1", 100},        // rounds to whole dollars
      {99990, "$10", 1000},
      {49, "$0", 0},
      {-49, "$0", 0},            // no minus sign on nothing
      {-50, "-$0.01", -1},
      {-7 * kDollar, "-$7", -700},
      {-2500, "-$0.25", -25},
      {-12345675000, "-$1,234,567.50", -123456750},
      {922337203685477 * kDollar, "$922,337,203,685,477", 92233720368547700},
      {kMax, "$922,337,203,685,477.58", 92233720368547758},
      {kMin, "-$922,337,203,685,477.58", -92233720368547758},
  };
  for (const Case& c : cases) {
    // Rounding to cents comes before the choice of sign and of showing cents: 99990 units are
    // 999.9 cents, which round to 1000 and show as "$10", while -49 units round to nothing and
    // lose the minus.
    EXPECT_EQ(MoneyText(c.amount), c.text) << c.amount;
    EXPECT_EQ(gamedata::WholeCents(c.amount), c.cents) << c.amount;
  }
}

// "$1,234" has 6 characters and gets 14 blanks. Text wider than the column is kept whole, as kMax
// shows with 23 characters.
TEST(MoneyPicture, RightAlignsInTwentyColumns) {
  EXPECT_EQ(MoneyPicture(1234 * kDollar), "              $1,234");
  EXPECT_EQ(MoneyPicture(922337203685477 * kDollar), "$922,337,203,685,477");
  EXPECT_EQ(MoneyPicture(kMax), "$922,337,203,685,477.58");
}

// The value is narrowed to single precision, then given the fewest digits that still identify that
// single. Singles near 123456789 lie 8 apart, so eight digits are enough and a zero fills the last
// place.
TEST(NumberText, ShortestPlainDecimalOfTheSingle) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {75, "75"},
      {1.5, "1.5"},
      {-3, "-3"},
      {.25, ".25"},
      {-.25, "-.25"},
      {0, "0"},
      {-0.0, "0"},
      {0.1, ".1"},
      {2.0 / 3, ".6666667"},
      {1000000, "1000000"},
      {123456789, "123456790"},  // the nearest single is 123456792
      {1e20, "100000000000000000000"},
      {1.5e-7, ".00000015"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(QuotedForm, ItemsInQuotesJoinedByCommas) {
  EXPECT_EQ(QuotedText("NOBODY   "), "\"NOBODY   \"");
  // QuotedLine adds just the commas and the CR LF; the caller quotes the text items, and amounts
  // stay bare.
  EXPECT_EQ(QuotedLine({QuotedText("JOHN DOE"), CurrencyText(15005000),
                        QuotedText("01-08-2024")}),
            "\"JOHN DOE\",1500.5,\"01-08-2024\"\r\n");
  EXPECT_EQ(QuotedLine({}), "\r\n");
}

// A double quote inside a name used to end the item early on reading, so the
// next read of the file failed and the game stopped at every start.
TEST(QuotedForm, QuoteInsideANameIsWrittenAsASingleQuoteAndReadsBack) {
  // The replacement is one-way: the name reads back with single quotes, so it no longer equals the
  // name first given.
  EXPECT_EQ(QuotedText("THE \"ACE\""), "\"THE 'ACE'\"");
  ListReader reader(
      QuotedLine({QuotedText("THE \"ACE\""), CurrencyText(500 * kDollar)}),
      "sfhigh.dat");
  EXPECT_EQ(reader.Text(1), "THE 'ACE'");
  EXPECT_EQ(reader.Money(1), 500 * kDollar);
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace gamedata
