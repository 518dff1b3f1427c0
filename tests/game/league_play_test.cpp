// league_play_test.cpp -- a session on a board of a league: the pot on the
// game screen is the league's, the session's growth and its jackpot win go
// into league.dat, its score into the league's top ten (sent to the other
// member by spfort LEAGUE), and the league's bulletins (and web page) are written;
// jackpot.dat is left alone. Every step holds the nodes' lock and none waits for the
// caller while holding it.
#include <string>

#include "game_test_support.h"
#include "league/league.h"

namespace game_test {
namespace {

class LeaguePlayTest : public GameTest {
 protected:
  LeaguePlayTest() {
    fake.clock.SetDate(2024, 1, 8);
    PutGameFiles(fake.disk);
    std::string secret, own, otherSecret, other;
    league::MakeKeyPair(&secret, &own);
    league::MakeKeyPair(&otherSecret, &other);
    fake.disk.Put("league.key", secret);
    fake.disk.Put("league.cfg", "name Game League\naddress 1:1/1\noutbound out\ninbound in\n"
                                "start 2000000\nmember 1:1/1 " + league::Hex(own) +
                                    "\nmember 1:1/2 " + league::Hex(other) + "\n");
    fake.disk.MakeDirectory("in");
  }

  league::Ledger Ledger() {
    league::Board board;
    std::string why;
    EXPECT_TRUE(league::Open(fake.services, &board, &why)) << why;
    return league::View(board);
  }
};

TEST_F(LeaguePlayTest, ASessionPlaysForTheLeaguesPot) {
  fake.disk.Put("web.cfg", "www/top/index.html\r\nNONE\r\n");
  // Title, three $1 spins, Q, no replay, no top ten.
  Type("\r111QNN");
  ASSERT_TRUE(Leaves([&] { game::SessionStart(g); }));
  EXPECT_TRUE(g.game.InLeague);
  // The league's $2,000,000 on the screen, not jackpot.dat's $1,000,000.
  EXPECT_TRUE(Sent("$2,000,005"));
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "1000000\r\n");
  const league::Ledger ledger = Ledger();
  EXPECT_EQ(ledger.growth, 2000);  // four refreshes of $5
  EXPECT_EQ(ledger.pot, 200'002'000);
  ASSERT_EQ(ledger.top.size(), 1u);
  EXPECT_EQ(ledger.top[0].name, "JOHN DOE");
  // Its state saved once, to be sent: the session attaches nothing for the
  // members, the BBS's event (spfort LEAGUE) does. The bulletins were made.
  EXPECT_FALSE(fake.disk.Has("out/00010002.flo"));
  EXPECT_EQ(fake.disk.Get("league.dat").rfind("SPFORT LEAGUE STATE 1\nsent 1 ", 0), 0u);
  std::string out, err;
  EXPECT_EQ(league::RunCommand(fake.services, "", &out, &err), 0) << err;
  EXPECT_NE(fake.disk.Get("out/00010002.flo").find("^/game/league/out/sf"), std::string::npos);
  EXPECT_NE(fake.disk.Get("league.asc").find("JOHN DOE"), std::string::npos);
  EXPECT_NE(fake.disk.Get("league.asc").find("$2,000,020"), std::string::npos);
  // The league's web page beside the board's.
  const std::string page = fake.disk.Get("www/top/league.html");
  EXPECT_NE(page.find("<h1 id=\"league\">Game League <small>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td>JOHN DOE</td><td>1:1/1</td><td class=\"score\">$500</td>"),
            std::string::npos) << page;
  EXPECT_NE(page.find("<b>$2,000,020</b>"), std::string::npos);
  EXPECT_TRUE(fake.disk.Has("www/top/index.html"));
  EXPECT_EQ(fake.lock.releases, fake.lock.acquires);
  EXPECT_EQ(fake.lock.waitsWhileHeld, 0);
}

TEST_F(LeaguePlayTest, AJackpotWinPaysTheLeaguesPotAndRestartsIt) {
  game::LeagueSessionStart(g);
  ASSERT_TRUE(g.game.InLeague);
  g.game.Jackpot += Dollars(15);  // this session's growth so far
  g.game.Bet = Dollars(1);
  for (int stop = 1; stop <= 20; ++stop)
    if (game::SymbolOf(stop) == game::Symbol::JackPot)
      g.game.ReelStop[0] = g.game.ReelStop[1] = g.game.ReelStop[2] = g.game.ReelStop[3] = stop;
  game::EvaluateSpin(g);
  EXPECT_EQ(g.game.SpinWin, Dollars(2'000'015));
  EXPECT_EQ(g.game.Jackpot, Dollars(2'000'000));
  const league::Ledger ledger = Ledger();
  EXPECT_EQ(ledger.paid, 200'001'500);
  EXPECT_EQ(ledger.reseeded, 200'000'000);
  EXPECT_EQ(ledger.pot, 200'000'000);
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "1000000\r\n");
}

// At a hub, a session's start takes a member's packet at once but passes
// it on to nobody: that work per member is spfort LEAGUE's, outside the
// session.
TEST_F(LeaguePlayTest, AtTheHubASessionsStartTakesAPacketAndLeavesPassingItOn) {
  std::string secret, own, otherSecret, other, thirdSecret, third;
  league::MakeKeyPair(&secret, &own);
  league::MakeKeyPair(&otherSecret, &other);
  league::MakeKeyPair(&thirdSecret, &third);
  fake.disk.Put("league.key", secret);
  fake.disk.Put("league.cfg", "name Game League\naddress 1:1/1\noutbound out\ninbound in\n"
                              "hub 1:1/1\nmember 1:1/1 " + league::Hex(own) + "\nmember 1:1/2 " +
                                  league::Hex(other) + "\nmember 1:1/3 " + league::Hex(third) +
                                  "\n");
  league::BoardState state;
  state.address = {1, 1, 2, 0};
  state.number = 5;
  state.growth = 700;
  std::string otherKey;
  ASSERT_TRUE(league::ReadSecretKey(otherSecret, &otherKey));
  fake.disk.Put("in/a.lgp", league::SignPacket(league::StateText("Game League", state), otherKey));
  game::LeagueSessionStart(g);
  ASSERT_TRUE(g.game.InLeague);
  EXPECT_EQ(Ledger().growth, 700);
  EXPECT_FALSE(fake.disk.Has("out/00010003.flo"));
  std::string out, err;
  EXPECT_EQ(league::RunCommand(fake.services, "", &out, &err), 0) << err;
  EXPECT_NE(fake.disk.Get("out/00010003.flo").find("^/game/league/out/sf"), std::string::npos);
}

TEST_F(LeaguePlayTest, ABrokenLeagueCfgIsNotedAndTheBoardPlaysAlone) {
  fake.disk.Put("league.cfg", "name Game League\n");
  game::LeagueSessionStart(g);
  EXPECT_FALSE(g.game.InLeague);
  EXPECT_NE(fake.disk.Get("league.log").find("the session plays without the league: league.cfg"),
            std::string::npos);
}

}  // namespace
}  // namespace game_test
