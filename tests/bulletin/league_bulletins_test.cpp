// league_bulletins_test.cpp -- the league's bulletins and web page made from
// names of other boards: a name is text there, never markup or a control
// sequence, and the empty places are NOBODY.
#include <gtest/gtest.h>

#include "bulletin/bulletin.h"
#include "platform/fakes.h"

namespace {

TEST(LeagueBulletins, NamesFromOtherBoardsAreOnlyText) {
  platform::FakePlatform fake;
  fake.disk.Put("web.cfg", "web/index.html\r\nNONE\r\n");
  const std::vector<bulletin::LeagueEntry> entries = {
      {"<script>X</script>", "1:100/2", 90 * gamedata::kDollar},
      {"A&B \x1b[2J", "1:100/3", 5 * gamedata::kDollar},
  };
  bulletin::WriteLeagueBulletins(fake.disk, fake.clock, "The <League>",
                                 1'000'000 * gamedata::kDollar, entries);
  const std::string page = fake.disk.Get("web/league.html");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("<td>&lt;script&gt;X&lt;/script&gt;</td><td>1:100/2</td>"),
            std::string::npos) << page;
  EXPECT_NE(page.find("<h1 id=\"league\">The &lt;League&gt; <small>"), std::string::npos);
  EXPECT_NE(page.find("<b>$1,000,000</b>"), std::string::npos);
  EXPECT_NE(page.find("<title>The &lt;League&gt;: Spinfortune! League Top Ten</title>"),
            std::string::npos);
  // Shown once to the eye: the grid, or on a narrow screen the table.
  EXPECT_NE(page.find("<pre class=\"art with-list\" aria-hidden=\"true\">"), std::string::npos);
  EXPECT_NE(page.find("<main class=\"list\">"), std::string::npos);
  EXPECT_LT(page.find("id=\"jackpot\""), page.find("<pre"));
  for (const char* name : {"league.ans", "league.asc"}) {
    const std::string bulletin = fake.disk.Get(name);
    EXPECT_EQ(bulletin.find("\x1b[2J DOE"), std::string::npos);
    EXPECT_EQ(bulletin.find("A&B \x1b"), std::string::npos) << name;  // the ESC made a blank
    EXPECT_NE(bulletin.find("A&B  [2J"), std::string::npos) << name;
    EXPECT_NE(bulletin.find("NOBODY"), std::string::npos);
  }
  const std::string plain = fake.disk.Get("league.asc");
  EXPECT_NE(plain.find("      1.] <script>X</script>         1:100/2          $90"), std::string::npos)
      << plain;
  EXPECT_NE(plain.find("League Jackpot Is: $1,000,000"), std::string::npos);
  // The headings stand over their columns.
  const size_t heading = plain.find("Players Name"), row = plain.find("<script>");
  EXPECT_EQ(heading - plain.rfind('\n', heading), row - plain.rfind('\n', row));
  EXPECT_EQ(plain.find("Board", heading) - heading, plain.find("1:100/2") - row);
}

}  // namespace
