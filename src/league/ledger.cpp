// ledger.cpp -- the league worked out of the boards' newest states: the pot
// as a ledger (start + growth + reseedings - wins paid) and the top ten.
// A pure function of the set of states, so boards holding the same states
// agree to the cent, whatever order the packets came in.
#include <algorithm>
#include <tuple>

#include "league/league.h"

namespace league {
namespace {

Cents Add(Cents a, Cents b) {
  Cents sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

auto Key(const Address& a) { return std::tie(a.zone, a.net, a.node, a.point); }

}  // namespace

Ledger Work(const std::vector<const BoardState*>& boards, Cents start) {
  Ledger ledger;
  ledger.start = start;
  ledger.boards = static_cast<int>(boards.size());
  struct Placed {
    const Win* win;
    const Address* board;
  };
  std::vector<Placed> wins;
  int64_t week = 0;
  Cents covered = 0;
  for (const BoardState* b : boards) {
    ledger.growth = Add(ledger.growth, b->growth);
    ledger.paid = Add(ledger.paid, b->foldedPaid);
    ledger.reseeded = Add(ledger.reseeded, b->foldedReseeded);
    covered = std::max(covered, b->foldedCovered);
    for (const Win& w : b->wins) wins.push_back({&w, &b->address});
    week = std::max(week, b->week);
  }
  std::sort(wins.begin(), wins.end(), [](const Placed& x, const Placed& y) {
    return std::tuple(x.win->time, Key(*x.board), x.win->seq) <
           std::tuple(y.win->time, Key(*y.board), y.win->seq);
  });
  for (const Placed& p : wins) {
    covered = std::max(covered, p.win->growthSeen);
    const Cents before = Add(Add(Add(start, covered), ledger.reseeded), -ledger.paid);
    const Cents after = Add(before, -p.win->amount);
    const Cents reseed = Add(start, std::max<Cents>(0, -after));
    ledger.paid = Add(ledger.paid, p.win->amount);
    ledger.reseeded = Add(ledger.reseeded, reseed);
    ledger.reseeds.push_back({*p.board, p.win->seq, reseed});
  }
  ledger.pot = Add(Add(Add(start, ledger.growth), ledger.reseeded), -ledger.paid);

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
