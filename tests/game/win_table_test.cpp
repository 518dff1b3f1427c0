// win_table_test.cpp -- the reel strip and the win table: every row of the
// table, read from reel 1 and left to right.
#include <gtest/gtest.h>

#include "game/game.h"

namespace {

using game::Symbol;

TEST(SymbolOf, MapsEveryStopOfTheStrip) {
  // Indexed by the stop number itself, hence 21 entries for 20 stops. JackPot is the one symbol
  // whose stops, 9 and 20, do not lie side by side.
  const Symbol expected[21] = {
      Symbol::Grape,  // unused index 0
      Symbol::Cherry,    Symbol::Cherry,    Symbol::Cherry,
      Symbol::Cherry,    Symbol::Cherry,    Symbol::Lemon,
      Symbol::Lemon,     Symbol::Lemon,     Symbol::JackPot,
      Symbol::SingleBar, Symbol::SingleBar, Symbol::SingleBar,
      Symbol::DoubleBar, Symbol::DoubleBar, Symbol::TripleBar,
      Symbol::TripleBar, Symbol::Grape,     Symbol::Grape,
      Symbol::Grape,     Symbol::JackPot};
  for (int stop = 1; stop <= 20; ++stop) {
    EXPECT_EQ(game::SymbolOf(stop), expected[stop]) << "stop " << stop;
  }
}

// One stop of each symbol (the second JackPot stop is 20).
constexpr int C = 1, L = 6, J = 9, J2 = 20, S = 10, D = 13, T = 15, G = 17;
// A second stop for four of the symbols. Rows such as {T, kTriple2, T, T} mix two stops, so a
// multiplier that compared stop numbers instead of symbols would miss the run.
constexpr int kCherry2 = 5, kSingle2 = 12, kDouble2 = 14, kTriple2 = 16;

struct WinCase {
  int stops[4];
  // 0 is no win, and -1 is a marker for four jackpots rather than a multiple.
  int multiplier;
  const char* what;
};

TEST(WinMultiplier, PaysByTheTableFromReelOne) {
  // A run starts on reel 1 and ends at the first other symbol: {C, C, L, C} pays 2 for two
  // cherries, not 4 for three. Three bars of one kind outrank mixed bars, so {D, D, D, S} pays 45
  // and not 8. Without such a run the leading bars of any kind are counted: {D, T, T, T} pays 8.
  const WinCase cases[] = {
      {{C, kCherry2, C, C}, 8, "four cherries"},
      {{C, C, C, L}, 4, "three cherries"},
      {{C, C, L, C}, 2, "cherry cherry lemon cherry"},
      {{C, L, C, C}, 1, "a lone cherry"},
      {{L, L, L, L}, 20, "four lemons"},
      {{L, L, L, C}, 15, "three lemons"},
      {{L, L, G, L}, 10, "two lemons"},
      {{L, C, C, C}, 0, "lemon then cherries"},
      {{J, J2, J, J2}, -1, "four jackpots, both stops"},
      {{J, J, J, C}, 0, "three jackpots and a cherry"},
      {{J, C, C, C}, 0, "a lone jackpot"},
      {{T, kTriple2, T, T}, 150, "four triple bars"},
      {{T, T, T, D}, 70, "three triple bars and a double"},
      {{T, T, T, C}, 70, "three triple bars and a cherry"},
      {{D, kDouble2, D, D}, 100, "four double bars"},
      {{D, D, D, S}, 45, "three double bars"},
      {{S, kSingle2, S, S}, 60, "four single bars"},
      {{S, S, S, G}, 25, "three single bars"},
      {{S, D, T, S}, 8, "four mixed bars"},
      {{D, T, T, T}, 8, "a double then three triples"},
      {{T, D, S, C}, 4, "three mixed bars"},
      {{T, T, C, T}, 0, "two bars"},
      {{S, C, C, C}, 0, "a lone bar"},
      {{G, G, G, G}, 15, "four grapes"},
      {{G, G, G, J}, 10, "three grapes"},
      {{G, G, S, S}, 5, "two grapes"},
      {{G, C, C, C}, 0, "a lone grape"},
  };
  for (const WinCase& c : cases) {
    EXPECT_EQ(game::WinMultiplier(c.stops), c.multiplier) << c.what;
  }
}

}  // namespace
