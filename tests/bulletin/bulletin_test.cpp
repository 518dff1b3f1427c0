// bulletin_test.cpp -- the top-ten update and sort, the files written after a
// session, and the colour and plain layouts against golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bulletin/bulletin.h"
#include "bulletin/web_bulletins.h"
#include "gamedata/file_error.h"
#include "platform/fakes.h"

#include "terminal/text.h"
#include "test_paths.h"

namespace bulletin {
namespace {

using gamedata::Currency;
using gamedata::kDollar;
using Entries = std::vector<std::pair<std::string, Currency>>;

// spfort.bul as the generator writes it: names in 25-character fields.
std::string TopTen(const Entries& entries) {
  std::string out;
  for (const auto& [name, score] : entries) {
    std::string field = name.substr(0, 25);
    field.resize(25, ' ');
    out += "\"" + field + "\"," + gamedata::CurrencyText(score) + "\r\n";
  }
  return out;
}

// Fills the list up to the ten entries a readable spfort.bul needs; with nine, WriteBulletins
// fails with code 62.
Entries WithNobodies(Entries entries) {
  while (entries.size() < 10) entries.emplace_back("NOBODY", 0);
  return entries;
}

// Gives each test a fake platform with the clock stopped at 01-08-2024 14:03:22, the moment the
// golden files carry, and an sfhigh.dat, without which WriteBulletins ends in a FileError.
class Bulletins : public ::testing::Test {
 protected:
  Bulletins() {
    fake.clock.SetDate(2024, 1, 8);
    fake.clock.SetTime(14, 3, 22);
    fake.disk.Put("sfhigh.dat",
                  "\"ZED\",2500000,\"01-01-2024\",\"Nobody\",0\r\n");
  }
  std::string List() { return fake.disk.Get("spfort.bul"); }
  // Constructing a FakePlatform puts it behind platform::Sys(), so the code under test reads and
  // writes this disk. Some tests below make a second one named `local`, which takes over for its
  // lifetime.
  platform::FakePlatform fake;
};

TEST_F(Bulletins, EqualScoresNeedNotKeepTheirOrder) {
  fake.disk.Put("spfort.bul", TopTen(WithNobodies(
                                  {{"OLD1", 5 * kDollar}, {"OLD2", 5 * kDollar},
                                   {"OLD3", 9 * kDollar}})));
  WriteBulletins(fake.services, 9 * kDollar, "OLD3", "colour.ans", "mono.txt");
  EXPECT_EQ(List(), TopTen(WithNobodies({{"OLD3", 9 * kDollar},
                                         {"OLD2", 5 * kDollar},
                                         {"OLD1", 5 * kDollar}})));
}

TEST_F(Bulletins, NewPlayerAfterAResetLeadsAndTheOthersKeepTheirOrder) {
  Entries reset;
  for (int k = 1; k <= 10; ++k) reset.emplace_back("NOBODY " + std::to_string(k), 0);
  fake.disk.Put("spfort.bul", TopTen(reset));
  WriteBulletins(fake.services, 500 * kDollar, "JOHN DOE", "colour.ans", "mono.txt");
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
  WriteBulletins(fake.services, 150 * kDollar, "ANN", "colour.ans", "mono.txt");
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
    WriteBulletins(fake.services, 50 * kDollar, c.player, "colour.ans", "mono.txt");
    Entries expected = c.matches ? Entries{{"  ANN", 50 * kDollar}}
                                 : Entries{{"  ANN", 300 * kDollar},
                                           {c.player, 50 * kDollar}};
    EXPECT_EQ(List(), TopTen(WithNobodies(expected))) << c.player;
  }
}

TEST_F(Bulletins, LongNameIsCutToTwentyFiveCharacters) {
  fake.disk.Put("spfort.bul", TopTen(WithNobodies({})));
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  WriteBulletins(fake.services, 10 * kDollar, name, "colour.ans", "mono.txt");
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
      WriteBulletins(fake.services, score, name, "colour.ans", "mono.txt");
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
        [&] { WriteBulletins(local.services, kDollar, "JOHN", "colour.ans", "mono.txt"); });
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
  // Merely setting the variable is enough; its value is not looked at.
  if (std::getenv("SPFORT_REGENERATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    // Regenerating counts as a failure, so such a run cannot pass for a real comparison.
    // ADD_FAILURE does not stop the test, so one run rewrites every golden file the test compares.
    ADD_FAILURE() << "regenerated " << path;
    return;
  }
  // Binary mode keeps CR LF as it stands on every platform; the comparison is byte for byte.
  std::ifstream in(path, std::ios::binary);
  // A fatal assertion leaves only this helper. The calling test goes on to its next file.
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
  void Write(const std::string& colourPath, const std::string& monoPath,
             platform::Services* sys = nullptr) {
    WriteBulletins(sys != nullptr ? *sys : fake.services, 1000 * kDollar, "DAVE", colourPath, monoPath);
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
  // local.bul must be the same bytes as the colour bulletin, whatever path the latter was given.
  EXPECT_EQ(fake.disk.Get("local.bul"), fake.disk.Get("/bbs/gen/blt1.ans"));
}

TEST_F(GoldenBulletins, BothPathsNoneLeaveThePlainLayoutInTheFileNone) {
  // NONE is no special word for these two paths, unlike in web.cfg: both layouts go to a file of
  // that name, and the plain one, written last, is what remains.
  Write("NONE", "NONE");
  ExpectGolden("mono.txt", fake.disk.Get("NONE"));
  ExpectGolden("colour.ans", fake.disk.Get("local.bul"));
  // Shows that the plain bulletin is also the last write of the session when there is no web.cfg.
  EXPECT_EQ(fake.disk.log.back(), "replace NONE");
}


// ---- Web bulletins ------------------------------------------------------------

// The HTML and JSON escapes, one row per character that needs one.
TEST(WebText, HtmlAndJsonEscapeWhatTheirSyntaxNeeds) {
  struct Case {
    std::string utf8, html, json;
  } cases[] = {
      {"ANN", "ANN", "\"ANN\""},
      {"<b>", "&lt;b&gt;", "\"<b>\""},
      {"A & B", "A &amp; B", "\"A & B\""},
      {"&amp;", "&amp;amp;", "\"&amp;\""},
      {"\"Q\"", "&quot;Q&quot;", "\"\\\"Q\\\"\""},
      {"O'NEIL", "O&#39;NEIL", "\"O'NEIL\""},
      {"C:\\BBS", "C:\\BBS", "\"C:\\\\BBS\""},
      {"</pre><script>", "&lt;/pre&gt;&lt;script&gt;",
       "\"</pre><script>\""},
      {"\xE2\x95\x94\xE2\x95\x90", "\xE2\x95\x94\xE2\x95\x90",
       "\"\xE2\x95\x94\xE2\x95\x90\""},  // box corners pass as UTF-8
      {std::string("\0", 1), std::string("\0", 1), "\"\\u0000\""},
      {"\x01\x1b\x1f\x7f", "\x01\x1b\x1f\x7f", "\"\\u0001\\u001b\\u001f\\u007f\""},
      {"\b\f\n\r\t", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"", "", "\"\""},
  };
  for (const Case& c : cases) {
    // HtmlText leaves control bytes as they are, and it escapes the ampersand of text that already
    // looks escaped: "&amp;" becomes "&amp;amp;". Cleaning names of control bytes is therefore a
    // separate step, tested in HostileNamesAreTextEverywhere.
    EXPECT_EQ(HtmlText(c.utf8), c.html) << c.utf8;
    EXPECT_EQ(JsonString(c.utf8), c.json) << c.utf8;
  }
}

// A disk that notes, for every file it replaces, whether the nodes' lock
// was held at that moment.
class LockWatchingDisk : public platform::FakeDisk {
 public:
  // The lock is only borrowed and has to outlive this disk.
  explicit LockWatchingDisk(platform::FakeFileLock* lock) : lock_(lock) {}
  int Replace(const std::string& name, std::string_view bytes) override {
    // The write still goes through after being noted, so the test sees every offending file
    // instead of stopping at the first.
    if (!lock_->held) unlocked.push_back(name);
    return FakeDisk::Replace(name, bytes);
  }
  std::vector<std::string> unlocked;  // replaced without the lock

 private:
  platform::FakeFileLock* lock_;
};

class WebBulletins : public GoldenBulletins {
 protected:
  WebBulletins() {
    fake.disk.Put("sfhigh.dat",
                  "\"ZED\",2500000,\"01-01-2024\",\"Nobody\",0\r\n");
    fake.disk.Put("jackpot.dat", "1002520.5\r\n");
    fake.disk.Put("web.cfg",
                  "/www/top.html\r\n/www/top.json\r\ntelnet://bbs.example.org:2323\r\n");
    fake.disk.Put("spfort.cfg", "/bbs/node1/door.sys\r\nThe Dragon's Den\r\nJohn\r\nSysop\r\n");
  }
  std::string Page() { return fake.disk.Get("/www/top.html"); }
  std::string Feed() { return fake.disk.Get("/www/top.json"); }
};

TEST_F(WebBulletins, PageAndFeedBesideTheBulletins) {
  Write("/bbs/gen/blt1.ans", "/bbs/gen/blt1.txt");
  ExpectGolden("colour.ans", fake.disk.Get("/bbs/gen/blt1.ans"));
  ExpectGolden("mono.txt", fake.disk.Get("/bbs/gen/blt1.txt"));
  ExpectGolden("web.html", Page());
  ExpectGolden("web.json", Feed());
  // The web bulletins come last, after the ones the BBS shows.
  const std::vector<std::string>& log = fake.disk.log;
  // Fatal, because the index size() - 2 below would wrap around on a shorter log.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "replace /www/top.html");
  EXPECT_EQ(log.back(), "replace /www/top.json");
}

TEST_F(WebBulletins, WithoutWebCfgNothingMoreIsReadOrWritten) {
  // jackpot.dat stays on the disk, so its absence from the log shows that it was not touched, not
  // that it was missing.
  fake.disk.files.erase("web.cfg");
  Write("/bbs/gen/blt1.ans", "/bbs/gen/blt1.txt");
  for (const std::string& entry : fake.disk.log) {
    EXPECT_EQ(entry.find("jackpot.dat"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("web.cfg"), std::string::npos) << entry;
  }
  EXPECT_FALSE(fake.disk.Has("/www/top.html"));
  EXPECT_FALSE(fake.disk.Has("/www/top.json"));
  EXPECT_EQ(fake.disk.log.back(), "replace /bbs/gen/blt1.txt");
  // Nor does a two-item sfhigh.dat stop the bulletins: its date is not read.
  fake.disk.Put("sfhigh.dat", "\"ZED\",2500000\r\n");
  // DAVE is already listed with 1000 dollars from the first call, so the same golden text is
  // expected again.
  Write("/bbs/gen/blt1.ans", "/bbs/gen/blt1.txt");
  ExpectGolden("mono.txt", fake.disk.Get("/bbs/gen/blt1.txt"));
}

TEST_F(WebBulletins, WebCfgNamesEachFileOrNone) {
  struct Case {
    const char* cfg;
    const char* page;  // "" for none
    const char* feed;
  } cases[] = {
      {"/www/top.html\r\n/www/top.json\r\n", "/www/top.html", "/www/top.json"},
      {"NONE\r\nNONE\r\n", "", ""},
      {"none\r\n  top.json  \r\n", "", "top.json"},
      {"top.html\r\nNone", "top.html", ""},
      {"top.html\n\ntop.json\n", "top.html", ""},  // the second line is empty
      {"top.html\ntop.json", "top.html", "top.json"},
      {"top.html\rtop.json\r", "top.html", "top.json"},
      {"top.html\r\n", "top.html", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.clock.SetDate(2024, 1, 8);
    local.disk.Put("sfhigh.dat", "\"ZED\",2500000,\"01-01-2024\",\"Nobody\",0\r\n");
    local.disk.Put("spfort.bul", TopTen(WithNobodies({})));
    local.disk.Put("jackpot.dat", "1000000\r\n");
    local.disk.Put("web.cfg", c.cfg);
    WriteBulletins(local.services, kDollar, "JOHN", "colour.ans", "mono.txt");
    std::vector<std::string> written;
    for (const auto& [name, bytes] : local.disk.files)
      if (name != "spfort.bul" && name != "colour.ans" && name != "mono.txt" &&
          name != "local.bul" && name != "sfhigh.dat" && name != "jackpot.dat" &&
          name != "web.cfg")
        written.push_back(name);
    std::vector<std::string> expected;
    for (const char* path : {c.page, c.feed})
      if (*path != 0) expected.push_back(path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected) << c.cfg;
    if (*c.page != 0) {
      EXPECT_EQ(local.disk.Get(c.page).rfind("<!DOCTYPE html>\n", 0), 0u);
    }
    if (*c.feed != 0) {
      EXPECT_EQ(local.disk.Get(c.feed).rfind("{\n  \"bbs\": null,\n", 0), 0u);
      EXPECT_NE(local.disk.Get(c.feed).find("\n  \"made\": \"2024-01-08T"), std::string::npos);
    }
  }
}

// The page's title and heading and the feed's "bbs" name the BBS: the
// door's name, else spfort.cfg's; the placeholder a new game directory
// comes with names none. A name is text, never markup or a control.
TEST_F(WebBulletins, PageAndFeedNameTheBbs) {
  struct Case {
    const char* given;    // the door's name of the BBS
    const char* cfgName;  // line 2 of spfort.cfg; nullptr: no spfort.cfg
    const char* shown;    // UTF-8; "" for none
  } cases[] = {
      {"", "The Dragon's Den", "The Dragon's Den"},
      {"Nexus BBS", "The Dragon's Den", "Nexus BBS"},
      {"  Your BBS ", "Your BBS", ""},
      {"", "  your bbs", ""},
      {"", nullptr, ""},
      {"<B>Bold</B> & \"Q\"", nullptr, "<B>Bold</B> & \"Q\""},
      {"\xC9\xCD Den\x1b[2J", nullptr, "\xE2\x95\x94\xE2\x95\x90 Den [2J"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.disk.files = fake.disk.files;
    local.disk.files.erase("spfort.cfg");
    if (c.cfgName != nullptr)
      local.disk.Put("spfort.cfg", std::string("door.sys\r\n") + c.cfgName + "\r\nJo\r\nSy\r\n");
    WriteBulletins(local.services, kDollar, "JOHN", "c.ans", "m.txt", c.given);
    const std::string page = local.disk.Get("/www/top.html");
    const std::string feed = local.disk.Get("/www/top.json");
    const std::string name = *c.shown ? HtmlText(c.shown) : "";
    if (*c.shown) {
      EXPECT_NE(page.find("<title>" + name + ": Spinfortune! Top Ten</title>"),
                std::string::npos) << c.given;
      EXPECT_NE(page.find("<h1>" + name + " <small>Spinfortune! Top Ten</small></h1>"),
                std::string::npos) << c.given;
      EXPECT_NE(feed.find("\"bbs\": " + JsonString(c.shown) + ",\n"), std::string::npos)
          << c.given;
    } else {
      EXPECT_NE(page.find("<title>Spinfortune! Top Ten</title>"), std::string::npos) << c.given;
      EXPECT_NE(page.find("<h1>Spinfortune! Top Ten</h1>"), std::string::npos) << c.given;
      EXPECT_NE(feed.find("\"bbs\": null,\n"), std::string::npos) << c.given;
    }
    EXPECT_EQ(page.find("<B>"), std::string::npos) << c.given;
    EXPECT_EQ(page.find('\x1b'), std::string::npos) << c.given;
    // The heading and the jackpot come before the grid and the list.
    EXPECT_LT(page.find("<h1"), page.find("id=\"jackpot\""));
    EXPECT_LT(page.find("id=\"jackpot\""), page.find("<pre"));
    EXPECT_LT(page.find("<pre"), page.find("<table"));
  }
}

// web.cfg's third line is a link to play at only when it is a telnet:// or
// https:// address a page can hold as it is; anything else is no link.
TEST_F(WebBulletins, PlayLinkOnlyATelnetOrHttpsAddress) {
  struct Case {
    std::string line;
    bool shown;
  } cases[] = {
      {"telnet://bbs.example.org:2323", true},
      {"TELNET://BBS.EXAMPLE.ORG", true},
      {"https://bbs.example.org/play?node=1&x=%20", true},
      {"  https://bbs.example.org/  ", true},  // blanks around it removed
      {"http://bbs.example.org/", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>x</script>", false},
      {"file:///etc/passwd", false},
      {"telnet://", false},
      {"https://a b.org/", false},
      {"https://x.org/\" onmouseover=\"alert(1)", false},
      {"https://x.org/'><script>", false},
      {"https://x.org/\x1b[2J", false},
      {"https://x.org/\xC9", false},
      {"https://" + std::string(193, 'a'), false},  // 201 characters
      {"https://" + std::string(192, 'a'), true},   // 200
      {"NONE", false},
      {"", false},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.disk.files = fake.disk.files;
    local.disk.Put("web.cfg", "/www/top.html\r\n/www/top.json\r\n" + c.line + "\r\n");
    WriteBulletins(local.services, kDollar, "JOHN", "c.ans", "m.txt");
    const std::string page = local.disk.Get("/www/top.html");
    const std::string feed = local.disk.Get("/www/top.json");
    const std::string link = terminal::Trim(c.line);
    if (c.shown) {
      EXPECT_NE(page.find("<a href=\"" + HtmlText(link) + "\">" + HtmlText(link) + "</a>"),
                std::string::npos) << c.line;
      EXPECT_NE(feed.find("\"play\": " + JsonString(link) + ",\n"), std::string::npos)
          << c.line;
    } else {
      EXPECT_EQ(page.find("<a "), std::string::npos) << c.line;
      EXPECT_EQ(page.find("id=\"play\""), std::string::npos) << c.line;
      EXPECT_NE(feed.find("\"play\": null,\n"), std::string::npos) << c.line;
    }
    EXPECT_EQ(page.find("<script"), std::string::npos) << c.line;
    EXPECT_EQ(page.find("javascript"), std::string::npos) << c.line;
  }
}

// Names from the list and the all-time holder that would be markup, break
// the feed or act on a terminal: text on the page, valid strings in the
// feed, and no control byte in any bulletin.
TEST_F(WebBulletins, HostileNamesAreTextEverywhere) {
  // The second name begins with three CP437 box characters. In the third, the string literal is
  // split after \x07 because B and E would otherwise be read as further hex digits.
  fake.disk.Put("spfort.bul",
                TopTen(WithNobodies({{"<B>BOLD</B> & 'CO'", 900 * kDollar},
                                     {"\xC9\xCD\xBB BOX \\ SLASH", 800 * kDollar},
                                     {"ESC\x1b[2J\x07" "BEL\x7f", 700 * kDollar}})));
  fake.disk.Put("sfhigh.dat",
                "\"</pre><script>x</script>\",2500000,\"01-01-2024\",\"Nobody\",0\r\n");
  Write("colour.ans", "mono.txt");

  const std::string page = Page();
  // The table cells and the preformatted grid both carry the names. An unescaped </pre> in one of
  // them would end the grid early.
  EXPECT_EQ(page.find("<B>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("</pre><"), std::string::npos);
  EXPECT_NE(page.find("<td>&lt;B&gt;BOLD&lt;/B&gt; &amp; &#39;CO&#39;</td>"),
            std::string::npos);
  // The CP437 bytes C9 CD BB arrive as the UTF-8 forms of the same box characters, while the
  // backslash needs no escape in HTML.
  EXPECT_NE(page.find("<td>\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 BOX \\ SLASH</td>"),
            std::string::npos);
  // The ESC and BEL bytes each turn into a blank, and the DEL at the end leaves nothing behind in
  // the cell.
  EXPECT_NE(page.find("<td>ESC [2J BEL</td>"), std::string::npos);
  EXPECT_NE(page.find("<b>&lt;/pre&gt;&lt;script&gt;x&lt;/script&gt;</b>"),
            std::string::npos);
  // The grid holds the same names in their cells.
  EXPECT_NE(page.find("&lt;B&gt;BOLD&lt;/B&gt; &amp; &#39;CO&#39;"),
            page.find("<pre"));

  const std::string feed = Feed();
  // JSON needs no escape for angle brackets, ampersands or single quotes, so they stay as typed
  // here; the backslash in the next name is doubled.
  EXPECT_NE(feed.find("\"name\": \"<B>BOLD</B> & 'CO'\""), std::string::npos);
  EXPECT_NE(feed.find("\"name\": \"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 BOX \\\\ SLASH\""),
            std::string::npos);
  EXPECT_NE(feed.find("\"name\": \"ESC [2J BEL\""), std::string::npos);
  EXPECT_NE(feed.find("\"all_time_high\": {\"name\": \"</pre><script>x</script>\""),
            std::string::npos);

  // No byte below 32 but CR and LF in any of the files, nor DEL (the
  // colour bulletin's own ESC sequences aside).
  for (const char* file : {"colour.ans", "mono.txt", "/www/top.html", "/www/top.json"}) {
    std::string bytes = fake.disk.Get(file);
    // This file holds ESC sequences of its own, so the byte test below cannot apply to it. Finding
    // the name with blanks in place of its control bytes takes its place.
    if (std::string(file) == "colour.ans") {
      EXPECT_NE(bytes.find("ESC [2J BEL "), std::string::npos);
      continue;
    }
    for (char c : bytes) {
      // Plain char may be signed, which would make bytes of 128 and up negative and fail the
      // comparison with 32.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_TRUE(b >= 32 ? b != 127 : (b == '\r' || b == '\n'))
          << file << " holds byte " << int(b);
    }
  }
  // DAVE's 1000 dollars from Write comes first, so the names with 900, 800 and 700 rank second to
  // fourth.
  EXPECT_NE(fake.disk.Get("mono.txt").find("4.] ESC [2J BEL   "), std::string::npos);
}

// The page's grid is the colour bulletin's screen as a terminal shows it:
// the title's bold stays on, so the title and the numbers are light cyan,
// the rules light red and the names bright white.
TEST_F(WebBulletins, GridRowsCarryTheBulletinsColours) {
  Write("colour.ans", "mono.txt");
  const std::string page = Page();
  const std::string open = "<pre class=\"art with-list\" aria-hidden=\"true\">";
  const size_t art = page.find(open);
  ASSERT_NE(art, std::string::npos);
  const size_t end = page.find("</pre>", art);
  std::vector<std::string> rows;
  // The parser drops the line break that comes right after <pre>.
  const size_t first = art + open.size();
  ASSERT_EQ(page[first], '\n');
  std::istringstream lines(page.substr(first + 1, end - first - 1));
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 20u);  // down to "Bulletin Updated On"
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], std::string(23, ' ') +
                         "<span class=\"f11\">Spinfortune&#39;s Top Ten Players!</span>");
  std::string rule;
  for (int i = 0; i < 30; ++i) rule += "\xE2\x94\x80";  // U+2500
  EXPECT_EQ(rows[2], std::string(23, ' ') + "<span class=\"f12\">" + rule + "</span>");
  EXPECT_EQ(rows[5], std::string(10, ' ') + "<span class=\"f11\">1.] </span><span class=\"f15\">ALICE" +
                         std::string(22, ' ') + "$1,234,567.25</span>");
  EXPECT_EQ(rows[19].rfind(std::string(11, ' ') +
                               "<span class=\"f11\">Bulletin Updated On: </span>"
                               "<span class=\"f15\">01-08-2024  14:03:22</span>", 0),
            0u);
}

TEST_F(WebBulletins, BlinkAndBackgroundsBecomeClasses) {
  // The colours a sysop's own art might use, through the same drawing.
  Standing s;
  // WebPage is called directly here with a hand-filled Standing, without the disk; the names are
  // given the 25-character width they have in the list.
  for (std::string& name : s.names) name = std::string(25, ' ');
  s.date = "01-08-2024";
  s.time = "14:03:22";
  const std::string page = WebPage(s);
  // The page has to carry rules for colours, backgrounds and blinking beyond those used by the
  // standard bulletin.
  for (const char* rule : {".f0{color:#000000}", ".f6{color:#aa5500}",
                           ".f15{color:#ffffff}", ".b1{background:#0000aa}",
                           ".b7{background:#aaaaaa}",
                           ".k{animation:blink 1s step-end infinite}"})
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  // Nothing that would fetch or run anything.
  for (const char* outside : {"<script", "<link", "<img", "url(", "@import", "src=", "http"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST_F(WebBulletins, WrittenUnderTheNodesLock) {
  LockWatchingDisk disk(&fake.lock);
  disk.files = fake.disk.files;
  fake.services.disk = &disk;
  Write("colour.ans", "mono.txt");
  UpdateWebBulletins(fake.services);
  fake.services.disk = &fake.disk;
  EXPECT_TRUE(disk.Has("/www/top.html"));
  EXPECT_TRUE(disk.unlocked.empty());
  EXPECT_EQ(fake.lock.acquires, 2);
  EXPECT_FALSE(fake.lock.held);
}

TEST_F(WebBulletins, UpdateRewritesThemFromTheFilesAsTheyStand) {
  Write("colour.ans", "mono.txt");
  const std::string list = List();
  // The utility's high-score reset, then the update it asks for.
  fake.disk.Put("sfhigh.dat", "\"Nobody\",0,\"01-09-2024\",\"Nobody\",0\r\n");
  fake.clock.SetDate(2024, 1, 9);
  fake.disk.log.clear();
  UpdateWebBulletins(fake.services);
  EXPECT_EQ(List(), list);
  EXPECT_NE(Feed().find("\"all_time_high\": {\"name\": \"Nobody\", \"score\": "
                        "{\"cents\": 0, \"text\": \"$0\"}, \"date\": \"2024-01-09\"}"),
            std::string::npos);
  EXPECT_NE(Feed().find("\"made\": \"2024-01-09T"), std::string::npos);
  // Between sessions the BBS is spfort.cfg's.
  EXPECT_NE(Feed().find("\"bbs\": \"The Dragon's Den\",\n"), std::string::npos);
  EXPECT_NE(Page().find("<title>The Dragon&#39;s Den: Spinfortune! Top Ten</title>"),
            std::string::npos);
  EXPECT_NE(Feed().find("{\"rank\": 1, \"name\": \"ALICE\""), std::string::npos);
  for (const std::string& entry : fake.disk.log)
    EXPECT_EQ(entry.rfind("replace ", 0) == 0,
              entry == "replace /www/top.html" || entry == "replace /www/top.json")
        << entry;

  // Without web.cfg it does nothing at all.
  fake.disk.files.erase("web.cfg");
  fake.disk.log.clear();
  UpdateWebBulletins(fake.services);
  EXPECT_TRUE(fake.disk.log.empty());
}

TEST_F(WebBulletins, FailuresEndInAFileError) {
  struct Case {
    const char* name;
    int failWrite;  // the Nth write of the session's files
    bool noJackpot;
    int code;
    int line;
    const char* what;
  } cases[] = {
      // spfort.bul, the colour bulletin, local.bul, the plain one, the page.
      {"unwritable page", 5, false, 61, 311, "writing /www/top.html"},
      {"unwritable feed", 6, false, 61, 312, "writing /www/top.json"},
      {"missing jackpot.dat", 0, true, 53, 310, "reading jackpot.dat"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.disk.files = fake.disk.files;
    if (c.noJackpot) local.disk.files.erase("jackpot.dat");
    local.disk.failWrite = c.failWrite;
    platform::FileError e = ExpectFileError([&] { Write("c.ans", "m.txt", &local.services); });
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.line, c.line) << c.name;
    EXPECT_EQ(e.what, c.what) << c.name;
    EXPECT_FALSE(local.lock.held) << c.name;
  }
}

}  // namespace
}  // namespace bulletin
