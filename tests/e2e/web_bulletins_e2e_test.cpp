// web_bulletins_e2e_test.cpp -- the real binary in a pseudo-terminal plays a
// local session in a game directory whose web.cfg asks for the web page and
// the JSON feed, and the files it leaves are read: written through the
// sysop's symbolic link, beside the bulletins, or the error trap when the
// web site's folder is not there. A door run names the BBS its drop file
// gives where spfort.cfg names none.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/caller_line.h"
#include "e2e/door_call.h"
#include "e2e/pty_session.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

class WebBulletinsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.CopyFrom(test_paths::DataDir());
    fs::create_directory(site.Path("htdocs"));
    fs::create_directory(site.Path("live"));
  }

  // One session of a player who quits at once with his $500; the door's
  // exit code, or -1 when the session did not go as it should.
  int QuitAtOnce(const std::string& name) {
    e2e::PtySession door(test_paths::SpfortBin(), {"LOCAL"}, dir.path(),
                         {"SPFORT_CLOCK=01-09-2024 21:15:00"});
    if (!door.WaitForText("Logon Name (Real Name):", 5000)) return -1;
    door.Send(name + "\r");
    if (!door.WaitForText("more time(s) today!", 5000)) return -1;
    door.Send("\r");
    if (!door.WaitForText("$500", 5000)) return -1;
    door.Send("q");
    // The questions come once the bulletins are written, or the error trap
    // ends the run first.
    if (door.WaitForText("Would you like to play another round??", 5000)) {
      door.Send("n");
      if (!door.WaitForText("TOP TEN", 5000)) return -1;
      door.Send("n");
    }
    return door.WaitForExit(5000);
  }

  e2e::TempDir dir;   // the game directory
  e2e::TempDir site;  // the BBS's web site
};

TEST_F(WebBulletinsE2E, SessionEndWritesThePageThroughItsLinkAndTheFeed) {
  // The sysop's page is a link into the folder the web server shows.
  site.Write("live/spfort.html", "old page\n");
  fs::create_symlink(site.Path("live/spfort.html"), site.Path("htdocs/top.html"));
  dir.Write("web.cfg", site.Path("htdocs/top.html") + "\r\n" +
                           site.Path("htdocs/top.json") + "\r\n");
  ASSERT_EQ(QuitAtOnce("Web Tester"), 0);
  EXPECT_FALSE(dir.Has("PORCHW.ERR")) << dir.Read("PORCHW.ERR");

  EXPECT_TRUE(fs::is_symlink(site.Path("htdocs/top.html")));
  const std::string page = site.Read("live/spfort.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<tr><td class=\"rank\">1</td><td>WEB TESTER</td>"
                      "<td class=\"score\">$500</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2024-01-09T21:15:0"), std::string::npos);

  const std::string feed = site.Read("htdocs/top.json");
  EXPECT_NE(feed.find("{\"rank\": 1, \"name\": \"WEB TESTER\", \"score\": "
                      "{\"cents\": 50000, \"text\": \"$500\"}}"),
            std::string::npos)
      << feed;
  // The jackpot as the session left it in jackpot.dat.
  std::string jackpot = dir.Read("jackpot.dat");
  jackpot.resize(jackpot.find('\r'));
  EXPECT_NE(feed.find("\"jackpot\": {\"cents\": " + jackpot + "00, "),
            std::string::npos)
      << feed;
  EXPECT_TRUE(dir.Has("spfort.ans"));
  EXPECT_TRUE(dir.Has("spfort.asc"));
  // Nothing else is left in the folders (no half-written temporaries).
  std::set<std::string> left;
  for (const char* folder : {"htdocs", "live"})
    for (const fs::directory_entry& e : fs::directory_iterator(site.Path(folder)))
      left.insert(std::string(folder) + "/" + e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"htdocs/top.html", "htdocs/top.json",
                                         "live/spfort.html"}));
}

TEST_F(WebBulletinsE2E, AMissingWebFolderEndsInTheErrorTrap) {
  dir.Write("web.cfg", "NONE\r\n" + site.Path("gone/top.json") + "\r\n");
  EXPECT_EQ(QuitAtOnce("Web Tester"), 0);
  // Not found, at the feed's place; the other bulletins were written.
  EXPECT_NE(dir.Read("PORCHW.ERR").find("#  53  in Line 312 "), std::string::npos)
      << dir.Read("PORCHW.ERR");
  EXPECT_TRUE(dir.Has("spfort.asc"));
  EXPECT_NE(dir.Read("spfort.bul").find("WEB TESTER"), std::string::npos);
}

// A BBS's caller (on a socket pair as standard input and output, the sysop
// on the pseudo-terminal): spfort.cfg still names the placeholder, so the
// page and the feed name the BBS of DOOR32.SYS line 4, as the farewell does;
// web.cfg's third line is the page's link to play.
TEST_F(WebBulletinsE2E, ADoorRunNamesTheBbsOfItsDropFile) {
  e2e::TempDir bbs;
  bbs.Write("DOOR32.SYS",
            "0\n-1\n38400\nNexus <BBS> 3.2\n7\nJohn Doe\nJohnny\n100\n60\n1\n1\n");
  dir.Write("spfort.cfg", bbs.Path("DOOR32.SYS") + "\r\nYour BBS\r\nJohn\r\nSysop\r\n");
  dir.Write("web.cfg", site.Path("htdocs/top.html") + "\r\n" + site.Path("htdocs/top.json") +
                           "\r\nhttps://nexus.example.org/play\r\n");
  e2e::DoorCall call(dir.path(), {"SPFORT.CFG", "/FD"}, {"SPFORT_CLOCK=01-09-2024 21:15:00"});
  e2e::PtySession& sysop = call.sysop;
  e2e::CallerLine& caller = call.caller;
  ASSERT_TRUE(caller.WaitForText("more time(s) today!", 10000)) << caller.ScreenText();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitForText("$500", 10000)) << caller.ScreenText();
  caller.Send("q");
  ASSERT_TRUE(caller.WaitForText("play another round??", 10000)) << caller.ScreenText();
  caller.Send("n");
  ASSERT_TRUE(caller.WaitForText("TOP TEN", 10000)) << caller.ScreenText();
  caller.Send("n");
  ASSERT_TRUE(caller.WaitForText("Nexus <BBS> 3.2", 10000)) << caller.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(10000), 0);
  EXPECT_FALSE(dir.Has("PORCHW.ERR")) << dir.Read("PORCHW.ERR");

  const std::string page = site.Read("htdocs/top.html");
  EXPECT_NE(page.find("<title>Nexus &lt;BBS&gt; 3.2: Spinfortune! Top Ten</title>"),
            std::string::npos) << page;
  EXPECT_NE(page.find("<h1>Nexus &lt;BBS&gt; 3.2 <small>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"https://nexus.example.org/play\">"), std::string::npos);
  const std::string feed = site.Read("htdocs/top.json");
  EXPECT_EQ(feed.rfind("{\n  \"bbs\": \"Nexus <BBS> 3.2\",\n"
                       "  \"play\": \"https://nexus.example.org/play\",\n"
                       "  \"made\": \"2024-01-09T21:15:0", 0),
            0u) << feed;
}

TEST_F(WebBulletinsE2E, WithoutWebCfgTheSessionWritesNoWebFile) {
  ASSERT_EQ(QuitAtOnce("Web Tester"), 0);
  EXPECT_FALSE(dir.Has("PORCHW.ERR"));
  EXPECT_FALSE(dir.Has("NONE"));
  EXPECT_TRUE(dir.Has("spfort.ans"));
}

}  // namespace
