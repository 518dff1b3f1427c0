// packet_test.cpp -- packets from outside: forged, replayed, truncated,
// oversized and malformed ones refused and noted, never applied; the
// outbound's file attaches and flags; league.cfg; the toss's faults (a
// full disk, a kill between league.dat and the deletions).
#include <gtest/gtest.h>

#include <functional>

#include "league_sim.h"

namespace {

using league_test::Sim;

// A packet of board `from` with its state edited by `edit`, signed by
// board `signer`'s key.
std::string Packet(Sim& sim, int from, int signer,
                   const std::function<void(std::string*)>& edit = nullptr) {
  // The board's own state is copied and only the copy's number goes up, so repeated calls for an
  // unchanged board give the same number, which is 1 for a fresh board. The edit comes before the
  // signing, so a spoilt body still carries a good signature and is refused for its content, not
  // its key.
  league::BoardState state = sim[from].store.own;
  state.number += 1;
  std::string body = league::StateText(sim[from].config.name, state);
  if (edit) edit(&body);
  return league::SignPacket(body, sim[signer].secretKey);
}

// Board 0 is the receiver, and an empty result means the packet was accepted.
std::string Refusal(Sim& sim, const std::string& bytes) {
  league::BoardState state;
  std::string why;
  return league::OpenPacket(bytes, sim[0].config, &state, &why) ? "" : why;
}

// Only the first occurrence is replaced. The ASSERT leaves just this helper, so when the text
// isn't found the test is marked failed but runs on with the body unedited.
void Replace(std::string* text, const std::string& from, const std::string& to) {
  const size_t at = text->find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text->replace(at, from.size(), to);
}

// The order matters: the growth is added before the win, so the amount paid is 100'000'000 plus
// 12345. The receiver sees the escape byte as a question mark and the name without its outer
// spaces.
TEST(Packets, AStateGoesThroughWhole) {
  Sim sim(2);
  league::AddGrowth(&sim[1], 12345);
  league::PayWin(&sim[1], "JOHN \x1b[2J DOE");
  league::AddScore(&sim[1], "  MARY  ", 50000);
  league::BoardState state;
  std::string why;
  ASSERT_TRUE(league::OpenPacket(Packet(sim, 1, 1), sim[0].config, &state, &why)) << why;
  EXPECT_EQ(state.growth, 12345);
  ASSERT_EQ(state.wins.size(), 1u);
  EXPECT_EQ(state.wins[0].winner, "JOHN ?[2J DOE");  // no control byte travels
  EXPECT_EQ(state.wins[0].amount, 100'000'000 + 12345);
  ASSERT_EQ(state.top.size(), 1u);
  EXPECT_EQ(state.top[0].name, "MARY");
}

// The fields from and signer are board indices, one below the node number: index 1 is 1:100/2.
struct Bad {
  const char* what;
  int from, signer;
  const char* find;     // replaced in the body before signing ("" none)
  const char* replace;
  const char* reason;   // the start of the refusal
};

// The texts to find are those of a fresh board's body: number 1, growth 0, week 0. A row that
// inserts a line finds a neighbouring line and puts it back together with the new one. A change to
// the layout StateText writes must be followed here, or Replace fails the row.
const Bad kBad[] = {
    {"signed with another board's key", 1, 2, "", "", "from 1:100/2: bad signature"},
    {"a board that is no member", 1, 1, "from 1:100/2", "from 1:100/9", "from 1:100/9: not a member"},
    {"this board's own address", 1, 1, "from 1:100/2", "from 1:100/1", "from 1:100/1: this board"},
    {"another league", 1, 1, "league Test League", "league Other", "from 1:100/2: another league"},
    {"number zero", 1, 1, "number 1", "number 0", "malformed: no packet number"},
    {"a negative number", 1, 1, "growth 0", "growth -5", "malformed: no growth"},
    {"a number with a leading zero", 1, 1, "growth 0", "growth 01", "malformed: no growth"},
    {"a huge number", 1, 1, "growth 0", "growth 99999999999999999999", "malformed: no growth"},
    {"an escape in a name", 1, 1, "end\n", "top 5 5 A\x1b[31mB\nend\n", "malformed: a bad player's"},
    {"a name too long", 1, 1, "end\n", "top 5 5 ABCDEFGHIJKLMNOPQRSTUVWXYZ\nend\n",
     "malformed: a bad player's"},
    {"a name twice", 1, 1, "end\n", "top 5 5 AB\ntop 6 6 AB\nend\n", "malformed: a name twice"},
    {"a win out of sequence", 1, 1, "week 0\n", "week 0\nwin 2 5 5 5 X\n",
     "malformed: wins out of sequence"},
    {"something after the end", 1, 1, "end\n", "end\nmore\n", "malformed: no end line"},
    {"CR LF line ends", 1, 1, "\n", "\r\n", "malformed"},
    {"an unknown line", 1, 1, "week 0\n", "week 0\nbonus 5\n", "malformed: no end line"},
};

TEST(Packets, ForgedAndMalformedAreRefused) {
  // Three boards, because the first row signs with the key of index 2, a real member's key but not
  // the sender's. Node 9 lies outside the league's 1 to 3.
  Sim sim(3);
  for (const Bad& bad : kBad) {
    SCOPED_TRACE(bad.what);
    const std::string bytes = Packet(sim, bad.from, bad.signer, [&](std::string* body) {
      if (*bad.find != '\0') Replace(body, bad.find, bad.replace);
    });
    // rfind with position 0 matches at the start only, so a row need give no more than the
    // beginning of the reason.
    EXPECT_EQ(Refusal(sim, bytes).rfind(bad.reason, 0), 0u) << Refusal(sim, bytes);
  }
}

TEST(Packets, EveryCutOfAPacketIsRefusedAndOneByteChangedToo) {
  Sim sim(2);
  league::PayWin(&sim[1], "X");
  const std::string good = Packet(sim, 1, 1);
  ASSERT_EQ(Refusal(sim, good), "");
  // The cuts run from the empty string to one byte short of the whole packet.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_NE(Refusal(sim, good.substr(0, cut)), "") << cut;
  for (size_t at = 0; at < good.size(); ++at) {
    std::string changed = good;
    // Flipping one bit always gives a different byte, so no position is tested with the packet
    // unchanged. The loop covers the signature as well as the body.
    changed[at] = static_cast<char>(changed[at] ^ 0x04);
    EXPECT_NE(Refusal(sim, changed), "") << at;
  }
  // A good packet at the front doesn't help: the total is over kPacketMax by the length of that
  // packet.
  EXPECT_EQ(Refusal(sim, good + std::string(league::kPacketMax, 'x')), "oversized");
}

TEST(Toss, ReplayedForgedAndJunkAreNotedDeletedAndNeverApplied) {
  Sim sim(3);
  league::AddGrowth(&sim[1], 700);
  const std::string first = Packet(sim, 1, 1);
  sim.fake.disk.Put("b0/in/a.lgp", first);
  // Toss returns the number of packets it applied, so this one counts and the refused ones further
  // down give 0.
  EXPECT_EQ(league::Toss(&sim[0]), 1);
  EXPECT_EQ(sim.View(0).growth, 700);
  // The same packet again (a replay), one signed by board 3 as board 2,
  // junk under a name with an escape in it, a huge file, and files that
  // are no packets at all.
  sim.fake.disk.Put("b0/in/again.lgp", first);
  // Raised after the first packet was made, so the forged one below carries 100700 and would show
  // in the View if it were applied.
  league::AddGrowth(&sim[1], 100000);
  // This packet also has number 1, since Packet never changes the board's own number. The log
  // names the signature, not the number, so the signature is checked first.
  sim.fake.disk.Put("b0/in/forged.lgp", Packet(sim, 1, 2));
  sim.fake.disk.Put("b0/in/x\x1b[2Jy.lgp", "junk\n");
  sim.fake.disk.Put("b0/in/big.lgp", std::string(league::kPacketMax + 1, 'x'));
  sim.fake.disk.Put("b0/in/c1d2e3f4.lgpa", first);  // renamed by the mailer: still one
  sim.fake.disk.Put("b0/in/mail.pkt", "not ours");
  sim.fake.disk.Put("b0/in/.sf0001.lgp.tmp", "half");
  EXPECT_EQ(league::Toss(&sim[0]), 0);
  EXPECT_EQ(sim.View(0).growth, 700);
  const std::string log = sim.fake.disk.Get("league.log");
  // The escape in the file name must not reach the log raw; only the line ends may be below 32.
  for (unsigned char c : log) EXPECT_TRUE(c >= 32 || c == '\r' || c == '\n') << int(c);
  // An equal number is already too old: a packet must have a higher one than the last applied from
  // that board.
  EXPECT_NE(log.find("refused again.lgp: from 1:100/2: number 1 is no newer than 1"),
            std::string::npos) << log;
  EXPECT_NE(log.find("refused forged.lgp: from 1:100/2: bad signature"), std::string::npos);
  EXPECT_NE(log.find("refused x?[2Jy.lgp: truncated"), std::string::npos) << log;
  EXPECT_NE(log.find("refused big.lgp: oversized"), std::string::npos);
  EXPECT_NE(log.find("refused c1d2e3f4.lgpa: from 1:100/2: number 1"), std::string::npos);
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/again.lgp"));
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/forged.lgp"));
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/big.lgp"));
  EXPECT_TRUE(sim.fake.disk.Has("b0/in/mail.pkt"));  // the mailer's, not the league's
  // Having .lgp inside the name isn't enough: a dot file ending in .tmp may be half written, and
  // the toss leaves it alone.
  EXPECT_TRUE(sim.fake.disk.Has("b0/in/.sf0001.lgp.tmp"));
}

// A member at the top of every bound: the pot stops at the ceiling, a win
// pays no more than the ceiling, and the board reads back all it wrote,
// whatever it plays then. One step past a bound is refused and noted.
TEST(Toss, AmountsAtTheirBoundsAreTakenAndOnePastIsRefusedAndNoted) {
  const std::string t = std::to_string(league::kTotalMax), c = std::to_string(league::kCeiling);
  const std::string t1 = std::to_string(league::kTotalMax + 1);
  const std::string c1 = std::to_string(league::kCeiling + 1);
  struct Bound {
    std::string find, atBound, past;
  };
  const Bound kBounds[] = {
      {"growth 0\n", "growth " + t + "\n", "growth " + t1 + "\n"},
      {"folded 0 0 0 0\n", "folded " + t + " " + t + " " + t + " " + t + "\n",
       "folded 0 " + t1 + " 0 0\n"},
      {"week 0\n", "week 0\nwin 1 5 " + c + " " + t + " WINNER\n",
       "week 0\nwin 1 5 " + c1 + " 0 WINNER\n"},
      {"week 0\n", "week 0\ntop " + t + " 5 BIG SPENDER\n", "week 0\ntop " + t1 + " 5 BIG\n"},
  };
  for (const Bound& bound : kBounds) {
    SCOPED_TRACE(bound.atBound);
    Sim sim(2);
    sim.fake.disk.Put("b0/in/top.lgp", Packet(sim, 1, 1, [&](std::string* body) {
      Replace(body, bound.find, bound.atBound);
    }));
    EXPECT_EQ(league::Toss(&sim[0]), 1) << sim.fake.disk.Get("league.log");
    league::AddGrowth(&sim[0], league::kTotalMax);
    EXPECT_LE(league::PayWin(&sim[0], "CALLER"), league::kCeiling);
    EXPECT_LE(league::AddGrowth(&sim[0], league::kTotalMax), league::kCeiling);
    league::AddScore(&sim[0], "CALLER", league::kTotalMax * 2);
    const league::Ledger view = sim.View(0);
    EXPECT_LE(view.pot, league::kCeiling);
    EXPECT_GE(view.pot, view.start);
    league::Store back;
    std::string why;
    EXPECT_TRUE(league::ParseStore(league::StoreText(sim[0].config.name, sim[0].store),
                                   sim[0].config, &back, &why))
        << why;
    // Its own packet is taken by the other board.
    EXPECT_TRUE(league::Send(&sim[0]));
    sim.Collect();
    sim.Deliver();
    EXPECT_EQ(sim[1].store.others.size(), 1u) << sim.fake.disk.Get("league.log");

    sim.fake.disk.Put("b0/in/past.lgp", Packet(sim, 1, 1, [&](std::string* body) {
      Replace(body, bound.find, bound.past);
    }));
    EXPECT_EQ(league::Toss(&sim[0]), 0);
    EXPECT_NE(sim.fake.disk.Get("league.log").find("refused past.lgp: malformed"),
              std::string::npos)
        << sim.fake.disk.Get("league.log");
    EXPECT_FALSE(sim.fake.disk.Has("b0/in/past.lgp"));
  }
}

// Of the four boards the hub leaves out itself and the sender, index 2, so 1 and 3 remain. The
// bytes must be unchanged because the sender's signature covers them and the hub doesn't have that
// key.
TEST(Toss, TheHubSendsAPacketOnAsItCameToTheOthersOnly) {
  Sim sim(4, 0);
  league::AddGrowth(&sim[2], 900);
  const std::string bytes = Packet(sim, 2, 2);
  sim.fake.disk.Put("b0/in/a.lgp", bytes);
  EXPECT_EQ(league::Toss(&sim[0]), 1);
  sim.Collect();
  std::vector<int> to;
  for (const auto& p : sim.transit) {
    EXPECT_EQ(p.bytes, bytes);
    to.push_back(p.to);
  }
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<int>{1, 3}));
}

TEST(Toss, TheHubTakesAPacketAtOnceAndPassesItOnWhenTheMailerIsFree) {
  Sim sim(3, 0);
  const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
  // The flag has the name of the .flo with the last four characters exchanged for .bsy.
  const std::string flag = flo.substr(0, flo.size() - 4) + ".bsy";
  sim.fake.disk.Put(flag, "binkd");  // the hub's mailer is busy with board 2
  league::AddGrowth(&sim[2], 900);
  const std::string bytes = Packet(sim, 2, 2);
  sim.fake.disk.Put("b0/in/a.lgp", bytes);
  EXPECT_EQ(league::Toss(&sim[0]), 1);
  EXPECT_EQ(sim.View(0).growth, 900);  // taken at once
  // The inbound file may go although board 1 hasn't got the packet yet, because the saved store
  // holds a copy of it.
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/a.lgp"));
  // What is still to pass on survives in league.dat, as a new run reads it.
  league::Store store;
  std::string why;
  ASSERT_TRUE(league::ParseStore(sim.fake.disk.Get("league.dat"), sim[0].config, &store, &why))
      << why;
  ASSERT_EQ(store.forwards.size(), 1u);
  EXPECT_EQ(store.forwards.begin()->second.packet, bytes);
  // The store read from disk takes the place of the one in memory, so the next toss can pass on
  // only what was really saved.
  sim[0].store = store;
  sim.fake.disk.Remove(flag);
  // Passing on a held packet isn't counted: 0 means that nothing new was applied.
  EXPECT_EQ(league::Toss(&sim[0]), 0);
  EXPECT_TRUE(sim[0].store.forwards.empty());
  sim.Collect();
  // One packet only, for board 1; board 2 sent it and gets no copy.
  ASSERT_EQ(sim.transit.size(), 1u);
  EXPECT_EQ(sim.transit[0].to, 1);
  EXPECT_EQ(sim.transit[0].bytes, bytes);
}

// The hub's passing on, done outside the nodes' lock: a packet of the same
// sender that came meanwhile still waits for every member afterwards.
TEST(Toss, APacketPassedOnMeanwhileLeavesANewerOneOfItsSenderWaiting) {
  Sim sim(3, 0);
  league::AddGrowth(&sim[2], 900);
  sim.fake.disk.Put("b0/in/a.lgp", Packet(sim, 2, 2));
  EXPECT_EQ(league::Toss(&sim[0], false), 1);
  ASSERT_EQ(sim[0].store.forwards.size(), 1u);  // taken, not passed on yet
  const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
  EXPECT_FALSE(sim.fake.disk.Has(flo));
  const auto waiting = league::PassOnAll(sim.fake.services, sim[0].config, sim[0].store.forwards);
  EXPECT_TRUE(waiting.at("1:100/3").to.empty());
  EXPECT_NE(sim.fake.disk.Get(flo).find("/league/out/sf"), std::string::npos);
  sim[2].store.own.number += 5;
  sim.fake.disk.Put("b0/in/b.lgp", Packet(sim, 2, 2));
  EXPECT_EQ(league::Toss(&sim[0], false), 1);
  EXPECT_FALSE(league::TakePassedOn(&sim[0].store, waiting));
  ASSERT_EQ(sim[0].store.forwards.size(), 1u);
  EXPECT_EQ(sim[0].store.forwards.begin()->second.to.size(), 1u);
  EXPECT_TRUE(league::TakePassedOn(&sim[0].store,
                                   league::PassOnAll(sim.fake.services, sim[0].config, sim[0].store.forwards)));
  EXPECT_TRUE(sim[0].store.forwards.empty());
}

TEST(Toss, AFailedSaveKeepsThePacketsForTheNextToss) {
  Sim sim(2);
  league::AddGrowth(&sim[1], 300);
  sim.fake.disk.Put("b0/in/a.lgp", Packet(sim, 1, 1));
  // league.dat is the toss's first write.
  sim.fake.disk.failWrite = sim.fake.disk.WritesSoFar() + 1;
  // The save comes before the deletions, so the exception leaves the inbound file in place.
  EXPECT_THROW(league::Toss(&sim[0]), platform::FileError);
  EXPECT_TRUE(sim.fake.disk.Has("b0/in/a.lgp"));
  // The next run starts from league.dat as it is on disk: without the packet.
  sim[0].store.others.clear();
  sim.fake.disk.failWrite = 0;
  // It counts as new again, because the cleared store knows no number of board 1.
  EXPECT_EQ(league::Toss(&sim[0]), 1);
  EXPECT_EQ(sim.View(0).growth, 300);
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/a.lgp"));
}

TEST(Toss, KilledAfterTheSaveThePacketsLeftOverCountNoMore) {
  Sim sim(2);
  league::AddGrowth(&sim[1], 300);
  const std::string bytes = Packet(sim, 1, 1);
  sim.fake.disk.Put("b0/in/a.lgp", bytes);
  EXPECT_EQ(league::Toss(&sim[0]), 1);
  // As if the kill came between league.dat and the deletion.
  sim.fake.disk.Put("b0/in/a.lgp", bytes);
  league::Board again;
  std::string why;
  ASSERT_TRUE(league::ParseStore(sim.fake.disk.Get("league.dat"), sim[0].config, &again.store,
                                 &why)) << "[" << why << "]\n" << sim.fake.disk.Get("league.dat");
  again.config = sim[0].config;
  again.secretKey = sim[0].secretKey;
  again.sys = sim[0].sys;
  EXPECT_EQ(league::Toss(&again), 0);
  EXPECT_EQ(league::View(again).growth, 300);
  EXPECT_FALSE(sim.fake.disk.Has("b0/in/a.lgp"));
}

TEST(Send, AFullDiskSendsNothingHalfAndSendsLater) {
  Sim sim(2);
  league::AddGrowth(&sim[0], 500);
  // Fails the packet file's write: league.dat (the number) is written first.
  sim.fake.disk.failWrite = sim.fake.disk.WritesSoFar() + 3;
  EXPECT_FALSE(league::Send(&sim[0]));
  EXPECT_TRUE(sim[0].store.dirty);
  const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
  // No .flo may exist yet, as it would list a packet that was never written whole.
  EXPECT_FALSE(sim.fake.disk.Has(flo));
  std::vector<std::string> spool;
  sim.fake.disk.List("league/out", &spool);
  EXPECT_TRUE(spool.empty());
  EXPECT_NE(sim.fake.disk.Get("league.log").find("is sent later"), std::string::npos);
  // The number was raised and saved before the write that failed, so it is used up, and the retry
  // takes the next one.
  const int64_t failedNumber = sim[0].store.own.number;
  sim.fake.disk.failWrite = 0;
  EXPECT_TRUE(league::Send(&sim[0]));
  EXPECT_FALSE(sim[0].store.dirty);
  // The number of the failed try never serves again.
  EXPECT_EQ(sim[0].store.own.number, failedNumber + 1);
  sim.Collect();
  sim.Deliver();
  EXPECT_EQ(sim.View(1).growth, 500);
  // Nothing changed: nothing more to send until a day has passed.
  EXPECT_TRUE(league::Send(&sim[0]));
  // Send returns true here too, so it is the unchanged number that shows nothing went out.
  EXPECT_EQ(sim[0].store.own.number, failedNumber + 1);
  sim.AdvanceDays(1.1);
  EXPECT_TRUE(league::Send(&sim[0]));
  // After more than a day a packet goes out even though the state is the same.
  EXPECT_GT(sim[0].store.own.number, failedNumber + 1);
}

TEST(Send, ABoardThatLostItsLeagueDatIsStillHeard) {
  Sim sim(2);
  league::AddGrowth(&sim[0], 500);
  sim.Settle();
  EXPECT_EQ(sim.View(1).growth, 500);
  // league.dat gone: the board starts afresh a minute later.
  sim[0].store = league::Store();
  // The fresh store has no address, which the Sim constructor had filled in, so it is set again
  // before anything is sent.
  sim[0].store.own.address = Sim::Address(0);
  // Board 1 refuses a number no newer than the one it holds, so the restarted board must come out
  // above its old numbers although it has forgotten them.
  sim.fake.clock.Advance(60'000);
  league::AddGrowth(&sim[0], 70);
  sim.Settle();
  // The new state replaces the old one: 70, not 570.
  EXPECT_EQ(sim.View(1).growth, 70);
}

TEST(Send, TheMailersFlagMeansLaterAndAStaleOneIsTakenOver) {
  Sim sim(2);
  league::AddGrowth(&sim[0], 500);
  const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
  const std::string flag = flo.substr(0, flo.size() - 4) + ".bsy";
  sim.fake.disk.Put(flag, "binkd");
  EXPECT_TRUE(league::Send(&sim[0]));  // no failure: later
  // The true above only means no error; dirty stays set, so the change is still waiting for a
  // later Send.
  EXPECT_TRUE(sim[0].store.dirty);
  EXPECT_FALSE(sim.fake.disk.Has(flo));
  EXPECT_EQ(sim.fake.disk.Get(flag), "binkd");
  // Ages are in seconds, so this flag is two hours old. Send then takes it over, writes the .flo
  // and removes the flag.
  sim.fake.disk.ages[flag] = 7200;
  EXPECT_TRUE(league::Send(&sim[0]));
  EXPECT_FALSE(sim.fake.disk.Has(flag));
  const std::string list = sim.fake.disk.Get(flo);
  // The list gives the path as the mailer sees it, under /game/, which Sim::Collect strips to find
  // the file on the fake disk.
  ASSERT_EQ(list.rfind("^/game/league/out/sf", 0), 0u) << list;
  EXPECT_EQ(list.substr(list.size() - 5), ".lgp\n");
}

// Whose a busy flag is: the process id it holds, else its age.
TEST(Send, ABusyFlagIsTakenOverWhenItsProgramIsGone) {
  struct Case {
    const char* text;
    int64_t age;
    bool takenOver;
  };
  const Case cases[] = {
      {"777\n", 0, false},    // its program runs
      {"999\n", 0, true},     // its program is gone
      {"999", 0, true},
      {"", 1, false},         // being made this moment
      {"", 6, true},          // left empty by a kill
      {"binkd", 0, false},    // no process id: an hour
      {"binkd", 7200, true},
      {"777\n", 7200, true},
  };
  for (const Case& c : cases) {
    Sim sim(2);
    sim.fake.shell.running = {777};
    league::AddGrowth(&sim[0], 500);
    const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
    const std::string flag = flo.substr(0, flo.size() - 4) + ".bsy";
    sim.fake.disk.Put(flag, c.text);
    sim.fake.disk.ages[flag] = c.age;
    EXPECT_TRUE(league::Send(&sim[0]));
    EXPECT_EQ(sim.fake.disk.Has(flo), c.takenOver) << c.text << " " << c.age;
    EXPECT_EQ(sim.fake.disk.Has(flag), !c.takenOver) << c.text << " " << c.age;
  }
}

TEST(Send, ADestinationOfflineForDaysHasOnePacketWaitingNotOneASession) {
  Sim sim(3);
  const std::string flo = league::FloPath(sim[0].config, Sim::Address(1));
  // The mailer's own attach stays; a line of ours whose file was swept goes.
  sim.fake.disk.Put(flo, "^/var/mail/other.pkt\n^/game/league/out/sf0badf00.lgp\n");
  for (int session = 1; session <= 5; ++session) {
    league::AddGrowth(&sim[0], 100);
    ASSERT_TRUE(league::Send(&sim[0]));
  }
  std::vector<std::string> spool;
  sim.fake.disk.List("league/out", &spool);
  // Each Send replaces the packet still waiting for a board, so five sessions leave one file per
  // destination, not ten in all.
  EXPECT_EQ(spool.size(), 2u);  // one for each of the two others
  const std::string list = sim.fake.disk.Get(flo);
  EXPECT_EQ(list.rfind("^/var/mail/other.pkt\n^/game/league/out/sf", 0), 0u) << list;
  // Two lines: the mailer's attach and the one current packet. A third would mean that the stale
  // line or an earlier packet was still listed.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);
  sim.Collect();
  sim.Deliver();
  // The single packet is enough because a state carries the total, 5 times 100, not the last step.
  EXPECT_EQ(sim.View(1).growth, 500);
  EXPECT_EQ(sim.View(2).growth, 500);
}

TEST(Send, OldFilesOfTheSpoolAreSweptAndNewOnesKept) {
  Sim sim(2);
  sim.fake.disk.Put("league/out/sf00000001.lgp", "listed nowhere");
  sim.fake.disk.Put("league/out/.sf00000002.lgp.Ab12Cd", "half");
  sim.fake.disk.Put("league/out/sf00000003.lgp", "new");
  sim.fake.disk.ages["league/out/sf00000001.lgp"] = 3 * 86400;
  sim.fake.disk.ages["league/out/.sf00000002.lgp.Ab12Cd"] = 5 * 86400;
  sim.fake.disk.ages["league/out/sf00000003.lgp"] = 3600;
  EXPECT_EQ(league::SweepSpool(sim.fake.services), 2);
  EXPECT_TRUE(sim.fake.disk.Has("league/out/sf00000003.lgp"));
  EXPECT_FALSE(sim.fake.disk.Has("league/out/sf00000001.lgp"));
}

// Two runs sending at once, the per-member work of each outside the nodes'
// lock: the packet of the older number, attached last, never replaces the
// newer one waiting for a member, and only the newest run marks the state
// sent; a session's change meanwhile keeps it to be sent.
TEST(Send, AnOlderPacketAttachedLastLeavesTheNewerOneListed) {
  Sim sim(2);
  league::AddGrowth(&sim[0], 100);
  league::Sending older, newer;
  ASSERT_TRUE(league::StartSend(&sim[0], &older));
  league::AddGrowth(&sim[0], 200);
  ASSERT_TRUE(league::StartSend(&sim[0], &newer));
  ASSERT_GT(newer.number, older.number);
  EXPECT_EQ(league::AttachAll(sim.fake.services, sim[0].config, newer), league::Attached::kDone);
  EXPECT_EQ(league::AttachAll(sim.fake.services, sim[0].config, older), league::Attached::kDone);
  league::AddScore(&sim[0], "LATE", 500);  // a session ending meanwhile
  league::FinishSend(&sim[0], older, league::Attached::kDone);
  league::FinishSend(&sim[0], newer, league::Attached::kDone);
  EXPECT_TRUE(sim[0].store.dirty);
  const std::string flo = sim.fake.disk.Get(league::FloPath(sim[0].config, Sim::Address(1)));
  EXPECT_EQ(std::count(flo.begin(), flo.end(), '\n'), 1) << flo;
  sim.Collect();
  sim.Deliver();
  EXPECT_EQ(sim.View(1).growth, 300);
  EXPECT_EQ(sim[1].store.others["1:100/1"].number, newer.number);
  // Without a change meanwhile, the newest run's end marks it sent.
  league::Sending last;
  ASSERT_TRUE(league::StartSend(&sim[0], &last));
  league::FinishSend(&sim[0], last, league::AttachAll(sim.fake.services, sim[0].config, last));
  EXPECT_FALSE(sim[0].store.dirty);
}

TEST(Send, FloPathsOfNodesPointsAndOtherZones) {
  league::Config cfg;
  cfg.address = {2, 5020, 1, 0};
  cfg.outbound = "/var/spool/ftn/outbound/";
  EXPECT_EQ(league::FloPath(cfg, {2, 5020, 255, 0}), "/var/spool/ftn/outbound/139c00ff.flo");
  EXPECT_EQ(league::FloPath(cfg, {2, 5020, 255, 3}),
            "/var/spool/ftn/outbound/139c00ff.pnt/00000003.flo");
  EXPECT_EQ(league::FloPath(cfg, {21, 1, 2, 0}), "/var/spool/ftn/outbound.015/00010002.flo");
  // Zones above 4095: as many hex digits as the zone needs.
  EXPECT_EQ(league::FloPath(cfg, {4095, 1, 2, 0}), "/var/spool/ftn/outbound.fff/00010002.flo");
  EXPECT_EQ(league::FloPath(cfg, {4097, 100, 2, 0}), "/var/spool/ftn/outbound.1001/00640002.flo");
  EXPECT_EQ(league::FloPath(cfg, {32767, 100, 2, 1}),
            "/var/spool/ftn/outbound.7fff/00640002.pnt/00000001.flo");
}

const std::string kKey(64, 'a');

TEST(Config, LeagueCfgIsReadStrictly) {
  const std::string head = "name L\naddress 1:1/1\noutbound /o\ninbound /i\n";
  const std::string me = "member 1:1/1 " + kKey + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + me, ""},
      {"# a comment\r\n\r\n" + head + me + "hub 1:1/1\r\nstart 5000\n", ""},
      {head, "this board (1:1/1) is not among the members"},
      {me, "no name line"},
      {head + me + "member 1:1/1 " + kKey + "\n", "line 6: member 1:1/1 given twice"},
      {head + "member 1:1/1 abc\n", "line 5: member 1:1/1: the public key is not 64 hex digits"},
      {head + me + "hub 1:1/2\n", "the hub 1:1/2 is not among the members"},
      {head + me + "colour red\n", "line 6: unknown keyword colour"},
      {head + me + "address 1:1/2\n", "line 6: address given twice"},
      {"name L\naddress 1:1\noutbound /o\ninbound /i\n" + me, "line 2: not an address: 1:1"},
      {head + me + "start -5\n", "line 6: start is not a number of dollars up to the ceiling"},
      {"name " + std::string(81, 'L') + "\n", "line 1: the league's name is longer than 80 characters"},
  };
  for (const auto& [text, error] : cases) {
    league::Config cfg;
    std::string why;
    const bool ok = league::ParseConfig(text, &cfg, &why);
    EXPECT_EQ(ok ? std::string() : why, error) << text;
    if (ok) {
      // What ConfigText writes must pass the same strict reader. Its string is complete before
      // ParseConfig starts, so reading back into the same cfg is fine.
      EXPECT_TRUE(league::ParseConfig(league::ConfigText(cfg), &cfg, &why)) << why;
    }
  }
}

// One rule for what a league's name may hold: what league.cfg takes, a
// packet carries and league.dat reads back; what it refuses, neither holds.
TEST(Config, ANameLeagueCfgTakesTravelsInPacketsAndLeagueDat) {
  const std::string rest = "address 1:100/1\noutbound /o\ninbound /i\n";
  const std::vector<std::string> names = {
      "The Porch League", "Tab\there", "DEL\x7fhere", "Esc\x1b[2J", "Ligue Qu\xc3\xa9" "bec",
      std::string(80, 'L'), std::string(81, 'L'), "a \t b"};
  for (const std::string& name : names) {
    SCOPED_TRACE(league::Printable(name));
    Sim sim(2);
    std::string text = "name " + name + "\n" + rest;
    for (const league::Member& m : sim[0].config.members)
      text += "member " + league::AddressText(m.address) + " " + league::Hex(m.publicKey) + "\n";
    league::Config cfg;
    std::string why;
    const bool taken = league::ParseConfig(text, &cfg, &why);
    // As a packet: the name in it, signed by the other member.
    league::BoardState other = sim[1].store.own;
    other.number = 7;
    league::BoardState opened;
    const bool travels = league::OpenPacket(
        league::SignPacket(league::StateText(name, other), sim[1].secretKey),
        [&] {
          league::Config c = sim[0].config;
          c.name = name;
          return c;
        }(),
        &opened, &why);
    EXPECT_EQ(taken, travels) << why;
    if (!taken) continue;
    league::Store store, back;
    store.own.address = cfg.address;
    store.others["1:100/2"] = other;
    EXPECT_TRUE(league::ParseStore(league::StoreText(cfg.name, store), cfg, &back, &why)) << why;
  }
}

// A league.cfg whose values hold a control byte is refused with its line,
// whichever value it is in.
TEST(Config, AControlByteInAnyValueIsRefusedWithItsLine) {
  const std::string me = "member 1:1/1 " + kKey + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"name A\tB\n", "line 1: a control character in the league's name"},
      {"name AB\x7f\n", "line 1: a control character in the league's name"},
      {"name L\nkey le\x7fgue.key\n", "line 2: a control character in the key file's name"},
      {"name L\noutbound /o\tx\n", "line 2: a control character in the outbound folder's name"},
      {"name L\ninbound /i\x1b\n", "line 2: a control character in the inbound folder's name"},
  };
  for (const auto& [text, error] : cases) {
    league::Config cfg;
    std::string why;
    EXPECT_FALSE(league::ParseConfig(text + "address 1:1/1\noutbound /o\ninbound /i\n" + me,
                                     &cfg, &why))
        << league::Printable(text);
    EXPECT_EQ(why, error);
  }
}

TEST(Config, AddressesAreStrict) {
  league::Address a;
  EXPECT_TRUE(league::ParseAddress("2:5020/1042.7", &a));
  EXPECT_EQ(league::AddressText(a), "2:5020/1042.7");
  // Among these are missing parts, a zone of zero, a zone too large, a trailing blank and a second
  // point; each must fail as a whole, not be read up to the bad character.
  for (const char* bad : {"", "1:2", "1/2", ":1/2", "1:/2", "1:2/", "0:1/1", "1:1/1.", "1:1/-1",
                          "1:1/1 ", "99999:1/1", "1:1/1.2.3"})
    EXPECT_FALSE(league::ParseAddress(bad, &a)) << bad;
}

}  // namespace
