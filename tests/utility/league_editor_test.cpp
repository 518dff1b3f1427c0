// league_editor_test.cpp -- the utility's item 10: league.cfg written from
// the sysop's answers, this board's key taken from its key file, and a
// file that would not read back refused with its reason.
#include <gtest/gtest.h>

#include "league/league.h"
#include "platform/fakes.h"
#include "utility/utility.h"

namespace {

TEST(LeagueEditor, WritesALeagueCfgTheLeagueReads) {
  platform::FakePlatform fake;
  std::string secretText, ownKey, otherText, otherKey;
  league::MakeKeyPair(&secretText, &ownKey);
  league::MakeKeyPair(&otherText, &otherKey);
  fake.disk.Put("league.key", secretText);
  fake.console.Type("10\r1\rThe Porch League\r2\r1:100/1\r4\r/var/spool/ftn/outbound\r"
                    "5\r/var/spool/ftn/inbound\r"
                    "7\r1:100/1\r\r"                              // this board: its own key
                    "7\r1:100/2\rxyz\r" + league::Hex(otherKey) + "\r"  // a bad key asked again
                    "6\r1:100/2\r9\r8\r");
  EXPECT_EQ(utility::RunUtility(fake.services), 0);
  league::Config cfg;
  std::string why;
  ASSERT_TRUE(league::ParseConfig(fake.disk.Get("league.cfg"), &cfg, &why))
      << why << fake.disk.Get("league.cfg");
  EXPECT_EQ(cfg.name, "The Porch League");
  EXPECT_EQ(cfg.keyFile, "league.key");
  EXPECT_EQ(cfg.inbound, "/var/spool/ftn/inbound");
  ASSERT_EQ(cfg.members.size(), 2u);
  EXPECT_EQ(cfg.members[0].publicKey, ownKey);
  EXPECT_EQ(cfg.members[1].publicKey, otherKey);
  ASSERT_TRUE(cfg.hub.has_value());
  EXPECT_EQ(league::AddressText(*cfg.hub), "1:100/2");
  EXPECT_NE(fake.console.written.find("A key is 64 hex digits."), std::string::npos);
}

TEST(LeagueEditor, AFileThatWouldNotReadIsNotSaved) {
  platform::FakePlatform fake;
  fake.console.Type("10\r1\rNo Members\r9\r\r10\r8\r");
  EXPECT_EQ(utility::RunUtility(fake.services), 0);
  EXPECT_FALSE(fake.disk.Has("league.cfg"));
  EXPECT_NE(fake.console.written.find("Not saved: line 5: no value after outbound"), std::string::npos)
      << fake.console.written;
}

// The editor holds to the league's one rule for a name: a league.cfg
// whose name has a DEL is not taken as it stands, and a name too long is
// asked again.
TEST(LeagueEditor, ANameTheLeagueWouldRefuseIsNeitherReadNorTaken) {
  platform::FakePlatform fake;
  const std::string broken = "name A\x7f" "B\naddress 1:1/1\noutbound /o\ninbound /i\n";
  fake.disk.Put("league.cfg", broken);
  fake.console.Type("10\r\r1\r" + std::string(81, 'L') + "\rGood\r10\r8\r");
  EXPECT_EQ(utility::RunUtility(fake.services), 0);
  EXPECT_NE(fake.console.written.find(
                "league.cfg cannot be read (line 1: a control character in the league's name)"),
            std::string::npos)
      << fake.console.written;
  EXPECT_NE(fake.console.written.find(
                "Not taken: the league's name is longer than 80 characters."),
            std::string::npos);
  EXPECT_EQ(fake.disk.Get("league.cfg"), broken);  // quit without saving
}

}  // namespace
