// list_reader_test.cpp -- list input over the shapes of the game's files and
// its failures with their codes and line references.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/data_files.h"
#include "gamedata/file_error.h"

namespace gamedata {
namespace {

TEST(ListReader, ReadsTheFiveItemsOfTheHighScoreLine) {
  ListReader reader(
      "\"JOHN DOE\",1500.5,\"01-08-2024\",\"NOBODY                   \",0\r\n",
      "sfhigh.dat");
  EXPECT_EQ(reader.Text(1), "JOHN DOE");
  EXPECT_EQ(reader.Money(2), 15005000);
  EXPECT_EQ(reader.Text(3), "01-08-2024");
  EXPECT_EQ(reader.Text(4), "NOBODY                   ");  // blanks kept
  EXPECT_EQ(reader.Money(5), 0);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(ListReader, QuotedNameKeepsItsComma) {
  ListReader reader("\"DOE, JOHN\",500\r\n\"SMITH\",-20\r\n", "spfort.bul");
  EXPECT_EQ(reader.Text(1), "DOE, JOHN");
  EXPECT_EQ(reader.Money(1), 500 * kDollar);
  EXPECT_EQ(reader.Text(1), "SMITH");
  EXPECT_EQ(reader.Money(1), -20 * kDollar);
}

TEST(ListReader, ReadsTheSevenLinesOfTheGameSettings) {
  ListReader reader(
      "1000000\r\n75\r\n500\r\n2\r\n  /bbs/gen/blt1.ans  \r\nNONE\r\n 3 \r\n",
      "sysop.cfg");
  EXPECT_EQ(reader.Money(1), 1000000 * kDollar);
  EXPECT_EQ(reader.Single(2), 75);
  EXPECT_EQ(reader.Money(3), 500 * kDollar);
  EXPECT_EQ(reader.Single(4), 2);
  EXPECT_EQ(reader.Text(5), "/bbs/gen/blt1.ans");
  EXPECT_EQ(reader.Text(6), "NONE");
  EXPECT_EQ(reader.Single(7), 3);  // print form: blanks around the digits
  EXPECT_TRUE(reader.AtEnd());
}

TEST(ListReader, ItemAndLineEndRules) {
  // Characters after a closing quote are passed over up to the comma.
  ListReader afterQuote("\"AB\" xyz,5", "x");
  EXPECT_EQ(afterQuote.Text(1), "AB");
  EXPECT_EQ(afterQuote.Int16(1), 5);

  // Unquoted text: leading blanks skipped, trailing blanks dropped; a lone
  // LF ends a line too.
  ListReader unquoted("  hello world  ,x\ny\r\n", "x");
  EXPECT_EQ(unquoted.Text(1), "hello world");
  EXPECT_EQ(unquoted.Text(1), "x");
  EXPECT_EQ(unquoted.Text(1), "y");
  EXPECT_TRUE(unquoted.AtEnd());

  // A number read passes blank lines; a text read takes one as empty.
  ListReader blank("1\r\n\r\n  \r\n2\r\n\r\nX", "x");
  EXPECT_EQ(blank.Int16(1), 1);
  EXPECT_EQ(blank.Int16(1), 2);
  EXPECT_EQ(blank.Text(1), "");
  EXPECT_EQ(blank.Text(1), "X");

  // Line input takes the rest of the line as it stands.
  ListReader line("5,  raw, \"text\"  \r\nnext", "x");
  EXPECT_EQ(line.Int16(1), 5);
  EXPECT_EQ(line.Line(1), "  raw, \"text\"  ");
  EXPECT_EQ(line.Line(1), "next");
  EXPECT_TRUE(line.AtEnd());
}

TEST(ListReader, NumbersOfEachType) {
  struct Case {
    const char* text;
    int value;
  } rounding[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"-1", -1},
                  {"32767", 32767}, {"-32768", -32768}, {"6E2", 600}};
  for (const Case& c : rounding)
    EXPECT_EQ(ListReader(c.text, "x").Int16(1), c.value) << c.text;
  EXPECT_EQ(ListReader("0.1", "x").Single(1), static_cast<double>(0.1f));
  EXPECT_EQ(ListReader("-1.5E3", "x").Single(1), -1500);
}

TEST(ListReader, FailuresCarryTheirCodeAndLineReference) {
  enum Kind { kText, kMoney, kSingle, kInt16, kLine };
  struct Case {
    const char* bytes;
    Kind kind;
    int code;
  } cases[] = {
      {"", kText, 62},
      {"   ", kText, 62},
      {"\r\n\r\n", kMoney, 62},
      {"", kLine, 62},
      {"abc", kMoney, 13},
      {"\"5\"", kInt16, 13},
      {"12abc", kSingle, 13},
      {"40000", kInt16, 6},
      {"-32769", kInt16, 6},
      {"32767.5", kInt16, 6},
      {"1E39", kSingle, 6},
      {"922337203685477.5808", kMoney, 6},
      {"9E99", kMoney, 6},
  };
  for (const Case& c : cases) {
    ListReader reader(c.bytes, "sysop.cfg");
    platform::FileError e = ExpectFileError([&] {
      switch (c.kind) {
        case kText: reader.Text(113); break;
        case kMoney: reader.Money(113); break;
        case kSingle: reader.Single(113); break;
        case kInt16: reader.Int16(113); break;
        case kLine: reader.Line(113); break;
      }
    });
    EXPECT_EQ(e.code, c.code) << c.bytes;
    EXPECT_EQ(e.line, 113) << c.bytes;
    EXPECT_EQ(e.what, "reading sysop.cfg") << c.bytes;
  }
}

TEST(ListReader, ReadingPastTheLastItemFails) {
  ListReader reader("\"A\",1\r\n", "spfort.bul");
  reader.Text(303);
  reader.Money(303);
  EXPECT_EQ(ExpectFileError([&] { reader.Text(304); }).code, 62);
}

}  // namespace
}  // namespace gamedata
