// convergence_test.cpp -- the league's rules as a table: boards play, win
// and send; the mail duplicates, reorders and holds packets back; once the
// same packets have arrived every board shows the same league, and its pot
// is start + growth + reseedings - wins paid, never below the start.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>

#include "league_sim.h"

namespace {

using league::Cents;
using league_test::Sim;

constexpr Cents kStart = 100'000'000;  // $1,000,000 in cents

struct Case {
  const char* name;
  int boards;
  int hub;  // -1: every board sends to every other
  // Steps, blank-separated: g<b>=<dollars> growth, w<b> a jackpot win,
  // p<b>=<NAME>:<dollars> a final score, s<b> board b sends, m the mailer
  // collects what was sent, dup every packet in transit twice, rev in the
  // opposite order, d delivered and tossed, off<b>/on<b> a board offline
  // and back, days<n> the clock on, rm<b> board b removed from every
  // other board's league.cfg, settle send, mail and toss until quiet.
  const char* steps;
  Cents pot;   // the pot every board shows at the end, in dollars (-1: any)
  Cents paid;  // the wins paid, in dollars (-1: any)
  int heard;   // boards every board has heard from
};

// A case shows as its name (in test names and failures), not as its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"growth of every board reaches every board", 3, -1, "g0=100 g1=50 g2=5 settle",
     1'000'155, 0, 3},
    {"a packet twice or three times counts once", 2, -1,
     "g0=100 s0 m dup dup d g0=5 s0 m dup d settle", 1'000'105, 0, 2},
    {"an older packet after a newer one changes nothing", 2, -1,
     "g0=100 s0 m g0=20 s0 m rev d settle", 1'000'120, 0, 2},
    {"a win restarts the pot at the start everywhere", 3, -1,
     "g0=100 g1=200 settle w2 settle g0=5 settle", 1'000'005, 1'000'300, 3},
    {"two wins before either hears of the other: both paid, reseeded once", 3, -1,
     "g0=1000 g1=1000 settle w0 w1 settle", 1'000'000, 2'004'000, 3},
    {"two wins in the same minute, packets crossing in both orders", 2, -1,
     "g0=50 g1=50 settle w0 w1 s0 s1 m rev dup d settle g1=7 settle", 1'000'007, 2'000'200, 2},
    {"the second win heard of the first: the pot it pays is the restart", 2, -1,
     "g0=30 settle w0 settle w1 settle", 1'000'000, 2'000'030, 2},
    {"a board offline for days, winning on its own, then back", 3, -1,
     "off2 g0=100 g1=100 w0 settle days3 g2=50 w2 days2 on2 settle", -1, 2'000'150, 3},
    {"through a hub, duplicated and reordered", 4, 0,
     "g1=10 g2=20 g3=30 s1 s2 s3 m dup rev d settle w3 settle g2=1 settle", 1'000'001,
     1'000'060, 4},
    {"a member removed from the league drops out of it", 3, -1,
     "g0=10 g1=20 g2=40 settle rm2 settle", 1'000'030, 0, 2},
    {"the top ten: the newest score per name and board, best first", 2, -1,
     "p0=ANN:500 p0=BOB:700 p1=ANN:900 p0=ANN:100 settle", 1'000'000, 0, 2},
    {"last week's scores leave the top ten", 2, -1,
     "p0=ANN:500 settle days7 p1=BOB:100 settle", 1'000'000, 0, 2},
};

// The board index in "x3=..." after a step's letters.
int BoardOf(const std::string& step, size_t at) { return std::stoi(step.substr(at)); }

void Play(Sim& sim, const Case& c) {
  std::istringstream steps(c.steps);
  std::string step;
  while (steps >> step) {
    const size_t eq = step.find('=');
    if (step == "settle") {
      sim.Settle();
    } else if (step == "m") {
      sim.Collect();
    } else if (step == "d") {
      sim.Deliver();
    } else if (step == "dup") {
      const auto copy = sim.transit;
      for (const auto& p : copy) sim.transit.push_back(p);
    } else if (step == "rev") {
      std::reverse(sim.transit.begin(), sim.transit.end());
    } else if (step.rfind("off", 0) == 0) {
      sim.offline.push_back(BoardOf(step, 3));
    } else if (step.rfind("on", 0) == 0) {
      std::erase(sim.offline, BoardOf(step, 2));
    } else if (step.rfind("days", 0) == 0) {
      sim.AdvanceDays(BoardOf(step, 4));
    } else if (step.rfind("rm", 0) == 0) {
      const int gone = BoardOf(step, 2);
      for (int i = 0; i < static_cast<int>(sim.boards.size()); ++i) {
        if (i == gone) continue;
        league::Board& b = sim[i];
        std::erase_if(b.config.members, [&](const league::Member& m) {
          return m.address == Sim::Address(gone);
        });
        // As the next run finds it: league.dat read against the new file.
        std::string why;
        ASSERT_TRUE(league::ParseStore(league::StoreText(b.config.name, b.store), b.config,
                                       &b.store, &why))
            << why;
      }
      sim.offline.push_back(gone);
    } else if (step[0] == 'g') {
      league::AddGrowth(&sim[BoardOf(step, 1)], std::stoll(step.substr(eq + 1)) * 100);
    } else if (step[0] == 'w') {
      const int b = BoardOf(step, 1);
      league::PayWin(&sim[b], "WINNER " + std::to_string(b));
    } else if (step[0] == 'p') {
      const size_t colon = step.find(':');
      league::AddScore(&sim[BoardOf(step, 1)], step.substr(eq + 1, colon - eq - 1),
                       std::stoll(step.substr(colon + 1)) * 100);
    } else if (step[0] == 's') {
      league::Send(&sim[BoardOf(step, 1)]);
    } else {
      FAIL() << "unknown step " << step;
    }
  }
}

class Convergence : public ::testing::TestWithParam<Case> {};

TEST_P(Convergence, EveryBoardEndsWithTheSameLeague) {
  const Case& c = GetParam();
  Sim sim(c.boards, c.hub);
  Play(sim, c);
  std::vector<int> online;
  for (int i = 0; i < c.boards; ++i)
    if (std::find(sim.offline.begin(), sim.offline.end(), i) == sim.offline.end())
      online.push_back(i);
  const league::Ledger first = sim.View(online[0]);
  for (int i : online) {
    SCOPED_TRACE("board " + std::to_string(i));
    const league::Ledger view = sim.View(i);
    EXPECT_EQ(view.pot, first.pot);
    EXPECT_EQ(view.growth, first.growth);
    EXPECT_EQ(view.reseeded, first.reseeded);
    EXPECT_EQ(view.paid, first.paid);
    EXPECT_EQ(view.boards, c.heard);
    EXPECT_EQ(view.pot, view.start + view.growth + view.reseeded - view.paid);
    EXPECT_GE(view.pot, kStart);
    ASSERT_EQ(view.top.size(), first.top.size());
    for (size_t k = 0; k < view.top.size(); ++k) {
      EXPECT_EQ(view.top[k].name, first.top[k].name);
      EXPECT_EQ(view.top[k].score, first.top[k].score);
      EXPECT_EQ(view.top[k].board, first.top[k].board);
    }
  }
  if (c.pot >= 0) {
    EXPECT_EQ(first.pot, c.pot * 100);
  }
  if (c.paid >= 0) {
    EXPECT_EQ(first.paid, c.paid * 100);
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Convergence, ::testing::ValuesIn(kCases), CaseName);

TEST(ConvergenceTop, TheNewestScorePerNameAndBoardCountsBestFirst) {
  Sim sim(2);
  Play(sim, kCases[10]);
  const league::Ledger view = sim.View(1);
  ASSERT_EQ(view.top.size(), 3u);
  EXPECT_EQ(view.top[0].name, "ANN");
  EXPECT_EQ(view.top[0].board, Sim::Address(1));
  EXPECT_EQ(view.top[0].score, 90000);
  EXPECT_EQ(view.top[1].name, "BOB");
  EXPECT_EQ(view.top[2].name, "ANN");  // board 0's ANN: her newer, lower score
  EXPECT_EQ(view.top[2].score, 10000);
}

TEST(ConvergenceTop, LastWeeksScoresLeave) {
  Sim sim(2);
  Play(sim, kCases[11]);
  const league::Ledger view = sim.View(0);
  ASSERT_EQ(view.top.size(), 1u);
  EXPECT_EQ(view.top[0].name, "BOB");
}

TEST(ConvergenceSize, AStateStaysSmallHoweverManyWins) {
  Sim sim(2);
  for (int i = 0; i < 500; ++i) {
    league::AddGrowth(&sim[0], 5000);
    league::PayWin(&sim[0], "W");
    if (i % 50 == 0) sim.Settle();
  }
  sim.Settle();
  EXPECT_LE(sim[0].store.own.wins.size(), league::kWinsMax);
  EXPECT_EQ(sim[0].store.own.foldedWins + static_cast<int64_t>(sim[0].store.own.wins.size()),
            500);
  const league::Ledger a = sim.View(0), b = sim.View(1);
  EXPECT_EQ(a.pot, b.pot);
  EXPECT_EQ(a.paid, b.paid);
  EXPECT_EQ(a.pot, kStart);
  EXPECT_LT(league::StateText("Test League", sim[0].store.own).size(), 4096u);
}

// Two boards win blind while a third's mailer is down; the clock moves on
// 15 days, so wins are folded into totals, at every point of the play in
// turn. Wherever the fold falls, every board ends with the pot the whole
// history gives: the growth no winner knew of (board 2's, and what grew
// after the wins) on top of the start, never less than the start.
TEST(ConvergenceFold, FoldedAtAnyPointTheBlindWinsLeaveThePotTheHistoryGives) {
  const std::vector<std::string> play = {"off2", "g0=100", "g1=230", "g2=40", "w0",
                                         "w1",   "s0",     "s1",     "m",     "d",
                                         "g0=7", "on2",    "settle", "g1=3",  "settle"};
  for (const Cents startDollars : {Cents{1'000'000}, Cents{10}}) {
    for (size_t at = 0; at <= play.size(); ++at) {
      std::string steps;
      for (size_t k = 0; k <= play.size(); ++k) {
        if (k == at) steps += "days15 ";
        if (k < play.size()) steps += play[k] + " ";
      }
      steps += "settle";
      SCOPED_TRACE("start $" + std::to_string(startDollars) + ": " + steps);
      Sim sim(3);
      for (int i = 0; i < 3; ++i) sim[i].config.start = startDollars * 100;
      Play(sim, {"fold", 3, -1, steps.c_str(), -1, -1, 3});
      for (int i = 0; i < 3; ++i) {
        const league::Ledger view = sim.View(i);
        EXPECT_EQ(view.pot, (startDollars + 150) * 100) << "board " << i;
        EXPECT_EQ(view.paid, (2 * startDollars + 330) * 100) << "board " << i;
        EXPECT_EQ(view.pot, view.start + view.growth + view.reseeded - view.paid);
      }
    }
  }
}

}  // namespace
