// ledger.cpp -- the league worked out of the boards' newest states: the pot
// as a ledger (start + growth + reseedings - wins paid) and the top ten.
// A pure function of the set of states, so boards holding the same states
// agree to the cent, whatever order the packets came in. Nothing in it
// depends on the order of the wins either, so a win counts the same kept
// apart or folded into its board's totals, whenever that board folded it.
#include <algorithm>
#include <tuple>

#include "league/league.h"

namespace league {
namespace {

// Every sum stops at kTotalMax: the bounds of a state keep it far from
// overflowing, and what the ledger gives a win reads back as a state.
Cents Add(Cents a, Cents b) { return std::min(a + b, kTotalMax); }

auto Key(const Address& a) { return std::tie(a.zone, a.net, a.node, a.point); }

}  // namespace

Ledger Work(const std::vector<const BoardState*>& boards, Cents start) {
  Ledger ledger;
  ledger.start = start;
  ledger.boards = static_cast<int>(boards.size());
  int64_t week = 0;
  Cents covered = 0;
  for (const BoardState* b : boards) {
    ledger.growth = Add(ledger.growth, b->growth);
    ledger.paid = Add(ledger.paid, b->foldedPaid);
    covered = std::max(covered, b->foldedCovered);
    for (const Win& w : b->wins) {
      ledger.paid = Add(ledger.paid, w.amount);
      covered = std::max(covered, w.growthSeen);
    }
    week = std::max(week, b->week);
  }
  // The pot holds the growth no win has covered yet; every win restarted
  // it at the start amount, and what a win paid beyond what the pot then
  // held (its board had not heard of a win before it) was reseeded too.
  ledger.pot = std::min(kCeiling, start + std::max<Cents>(0, ledger.growth - covered));
  ledger.reseeded = ledger.pot - start - ledger.growth + ledger.paid;

  for (const BoardState* b : boards) {
    if (b->week != week || week == 0) continue;
    for (const Score& s : b->top) ledger.top.push_back({s.score, s.time, b->address, s.name});
  }
  std::sort(ledger.top.begin(), ledger.top.end(), [](const TopEntry& x, const TopEntry& y) {
    return std::tuple(-x.score, x.time, Key(x.board), x.name) <
           std::tuple(-y.score, y.time, Key(y.board), y.name);
  });
  if (ledger.top.size() > kTopMax) ledger.top.resize(kTopMax);
  return ledger;
}

}  // namespace league
