// bulletin_test.cpp -- the top-ten update and sort, the files written after a
// session, and the colour and plain layouts against golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin.h"
#include "gamedata/file_error.h"
#include "platform/fakes.h"

#include "test_paths.h"

namespace bulletin {
namespace {

using game::Currency;
using game::kDollar;
using Entries = std::vector<std::pair<std::string, Currency>>;

// spfort.bul as the generator writes it: names in 25-character fields.
std::string TopTen(const Entries& entries) {
  std::string out;
  for (const auto& [name, score] : entries) {
    std::string field = name.substr(0, 25);
    field.resize(25, ' ');
    out += "\"" + field + "\"," + game::CurrencyText(score) + "\r\n";
  }
  return out;
}

Entries WithNobodies(Entries entries) {
  while (entries.size() < 10) entries.emplace_back("NOBODY", 0);
  return entries;
}

class Bulletins : public ::testing::Test {
 protected:
  Bulletins() {
    fake.clock.SetDate(2024, 1, 8);
    fake.clock.SetTime(14, 3, 22);
    fake.disk.Put("sfhigh.dat",
                  "\"ZED\",2500000,\"01-01-2024\",\"Nobody\",0\r\n");
  }
  std::string List() { return fake.disk.Get("spfort.bul"); }
  platform::FakePlatform fake;
};

TEST_F(Bulletins, EqualScoresNeedNotKeepTheirOrder) {
  fake.disk.Put("spfort.bul", TopTen(WithNobodies(
                                  {{"OLD1", 5 * kDollar}, {"OLD2", 5 * kDollar},
                                   {"OLD3", 9 * kDollar}})));
  WriteBulletins(9 * kDollar, "OLD3", "colour.ans", "mono.txt");
  EXPECT_EQ(List(), TopTen(WithNobodies({{"OLD3", 9 * kDollar},
                                         {"OLD2", 5 * kDollar},
                                         {"OLD1", 5 * kDollar}})));
}

TEST_F(Bulletins, NewPlayerAfterAResetLeadsAndTheOthersKeepTheirOrder) {
  Entries reset;
  for (int k = 1; k <= 10; ++k) reset.emplace_back("NOBODY " + std::to_string(k), 0);
  fake.disk.Put("spfort.bul", TopTen(reset));
  WriteBulletins(500 * kDollar, "JOHN DOE", "colour.ans", "mono.txt");
  // The old first entry is swapped into the eleventh slot and drops out.
  Entries expected = {{"JOHN DOE", 500 * kDollar}};
  for (int k = 2; k <= 10; ++k) expected.emplace_back("NOBODY " + std::to_string(k), 0);
  EXPECT_EQ(List(), TopTen(expected));
}

TEST_F(Bulletins, ListedPlayerFinishingLowerMovesDown) {
  fake.disk.Put("spfort.bul",
                TopTen(WithNobodies({{"ANN", 300 * kDollar},
                                     {"BEN", 200 * kDollar},
                                     {"CY", 100 * kDollar}})));
  WriteBulletins(150 * kDollar, "ANN", "colour.ans", "mono.txt");
  EXPECT_EQ(List(), TopTen(WithNobodies({{"BEN", 200 * kDollar},
                                         {"ANN", 150 * kDollar},
                                         {"CY", 100 * kDollar}})));
}

TEST_F(Bulletins, OnlyTheExactTrimmedNameMatchesAnEntry) {
  struct Case {
    const char* player;
    bool matches;
  } cases[] = {{"ANN", true}, {"Ann", false}, {"AN", false}, {"ANN B", false}};
  for (const Case& c : cases) {
    // The stored name carries blanks on both sides; trimmed it is ANN.
    fake.disk.Put("spfort.bul", TopTen(WithNobodies({{"  ANN", 300 * kDollar}})));
    WriteBulletins(50 * kDollar, c.player, "colour.ans", "mono.txt");
    Entries expected = c.matches ? Entries{{"  ANN", 50 * kDollar}}
                                 : Entries{{"  ANN", 300 * kDollar},
                                           {c.player, 50 * kDollar}};
    EXPECT_EQ(List(), TopTen(WithNobodies(expected))) << c.player;
  }
}

TEST_F(Bulletins, LongNameIsCutToTwentyFiveCharacters) {
  fake.disk.Put("spfort.bul", TopTen(WithNobodies({})));
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  WriteBulletins(10 * kDollar, name, "colour.ans", "mono.txt");
  EXPECT_EQ(List().substr(0, 32), "\"ABCDEFGHIJKLMNOPQRSTUVWXY\",10\r\n");
  EXPECT_NE(fake.disk.Get("mono.txt").find("1.] ABCDEFGHIJKLMNOPQRSTUVWXY  $10\r\n"),
            std::string::npos);
}

// The list keeps a name cut to 25 characters with its double quotes made
// single; the player is matched in that form, so each keeps one entry.
TEST_F(Bulletins, LongAndQuotedNamesKeepOneEntryOverSessions) {
  const std::string names[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                               "BIG \"AL\" CAPONE",
                               "TWENTY FOUR CHARACTERS X Y"};  // blank at 25
  for (const std::string& name : names) {
    fake.disk.Put("spfort.bul", TopTen(WithNobodies({{"ANN", 300 * kDollar}})));
    for (Currency score : {40 * kDollar, 500 * kDollar, 20 * kDollar})
      WriteBulletins(score, name, "colour.ans", "mono.txt");
    std::string stored = name.substr(0, 25);
    for (char& c : stored)
      if (c == '"') c = '\'';
    EXPECT_EQ(List(), TopTen(WithNobodies({{"ANN", 300 * kDollar},
                                           {stored, 20 * kDollar}})))
        << name;
  }
}

TEST_F(Bulletins, FailuresEndInAFileError) {
  struct Case {
    const char* name;
    bool removeHigh;
    std::string list;
    int failWrite;
    int code;
    int line;
    const char* what;
  } cases[] = {
      {"missing sfhigh.dat", true, TopTen(WithNobodies({})), 0, 53, 300,
       "reading sfhigh.dat"},
      {"missing spfort.bul", false, "", 0, 53, 302, "reading spfort.bul"},
      {"nine entries", false, TopTen(Entries(9, {"NOBODY", 0})), 0, 62, 303,
       "reading spfort.bul"},
      {"unwritable colour path", false, TopTen(WithNobodies({})), 2, 61, 305,
       "writing colour.ans"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    if (!c.removeHigh) local.disk.Put("sfhigh.dat", "\"ZED\",1,\"x\",\"y\",0\r\n");
    if (!c.list.empty()) local.disk.Put("spfort.bul", c.list);
    local.disk.failWrite = c.failWrite;
    platform::FileError e = ExpectFileError(
        [] { WriteBulletins(kDollar, "JOHN", "colour.ans", "mono.txt"); });
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.line, c.line) << c.name;
    EXPECT_EQ(e.what, c.what) << c.name;
  }
}

// ---- Golden layouts ---------------------------------------------------------
// The golden files were written by hand from the layout of the bulletins.
// After a deliberate change of layout, run the test once with
// SPFORT_REGENERATE_GOLDEN=1 to write the new output over them, and read the
// difference before committing it.

std::string GoldenPath(const std::string& file) {
  return test_paths::TestDataDir() + "/bulletin/golden/" + file;
}

void ExpectGolden(const std::string& file, const std::string& actual) {
  const std::string path = GoldenPath(file);
  if (std::getenv("SPFORT_REGENERATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    ADD_FAILURE() << "regenerated " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(actual, golden.str()) << file;
}

class GoldenBulletins : public Bulletins {
 protected:
  GoldenBulletins() {
    fake.disk.Put("spfort.bul", TopTen(WithNobodies({{"ALICE", 12345672500},
                                                     {"BOB, THE BUILDER", 1200 * kDollar},
                                                     {"CAROL", 9005000}})));
  }
  void Write(const std::string& colourPath, const std::string& monoPath) {
    WriteBulletins(1000 * kDollar, "DAVE", colourPath, monoPath);
  }
};

TEST_F(GoldenBulletins, ColourAndPlainLayouts) {
  Write("/bbs/gen/blt1.ans", "/bbs/gen/blt1.txt");
  EXPECT_EQ(List(), TopTen(WithNobodies({{"ALICE", 12345672500},
                                         {"BOB, THE BUILDER", 1200 * kDollar},
                                         {"DAVE", 1000 * kDollar},
                                         {"CAROL", 9005000}})));
  ExpectGolden("colour.ans", fake.disk.Get("/bbs/gen/blt1.ans"));
  ExpectGolden("mono.txt", fake.disk.Get("/bbs/gen/blt1.txt"));
  EXPECT_EQ(fake.disk.Get("local.bul"), fake.disk.Get("/bbs/gen/blt1.ans"));
}

TEST_F(GoldenBulletins, BothPathsNoneLeaveThePlainLayoutInTheFileNone) {
  Write("NONE", "NONE");
  ExpectGolden("mono.txt", fake.disk.Get("NONE"));
  ExpectGolden("colour.ans", fake.disk.Get("local.bul"));
  EXPECT_EQ(fake.disk.log.back(), "replace NONE");
}

}  // namespace
}  // namespace bulletin
