// payouts.cpp -- bets, the win table, the wallet and the progressive jackpot.
// Money is Currency throughout; a win is the whole-dollar part of the bet
// times the multiplier, worked out in integers.
#include <limits>
#include <string>

#include "door/door.h"
#include "game/game.h"
#include "game/screen_print.h"

namespace game {
namespace {

constexpr Currency kMaxMoney = std::numeric_limits<Currency>::max();
constexpr Currency kMinMoney = std::numeric_limits<Currency>::min();
constexpr Currency kJackpotCeiling = 10'000'000'000 * kDollar;
constexpr Currency kStandardStep = 5 * kDollar;
constexpr Currency kCustomStep = 1'000 * kDollar;

// Sums that would leave the range of Currency stop at its end instead of
// wrapping; only absurd settings or a damaged file get there.
Currency SaturatingAdd(Currency a, Currency b) {
  Currency sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? kMaxMoney : kMinMoney;
}

Currency SaturatingSub(Currency a, Currency b) {
  Currency difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b > 0 ? kMinMoney : kMaxMoney;
}

// Whole dollars of bet x multiplier, rounded down. A spin's bet is always
// above 0, so dropping the remainder rounds down.
Currency WinOf(Currency bet, int multiplier) {
  Currency product;
  if (__builtin_mul_overflow(bet, Currency{multiplier}, &product)) {
    product = kMaxMoney;
  }
  return product / kDollar * kDollar;
}

bool IsBar(int stop) { return stop >= 10 && stop <= 16; }

// How many reels from reel 1 on, without a gap, satisfy `is`.
template <typename Pred>
int RunFromFirst(const int stops[4], Pred is) {
  int run = 0;
  while (run < 4 && is(stops[run])) ++run;
  return run;
}

int RunOf(const int stops[4], Symbol symbol) {
  return RunFromFirst(stops, [symbol](int s) { return SymbolOf(s) == symbol; });
}

// The bet field and the command-key field emptied before a bet is shown.
void BlankBetFields(door::Session& s) {
  BlankAt(s, 2, 12, 0, 22, 34);
  BlankAt(s, 19, 12, 0, 21, 34);
}

}  // namespace

void TakeStandardBet(GameState& game, const std::string& key) {
  if (key == "1") game.Bet = 1 * kDollar;
  if (key == "2") game.Bet = 5 * kDollar;
  if (key == "3") game.Bet = 10 * kDollar;
}

void EnterCustomBet(Session& g) {
  for (;;) {
    BlankBetFields(g.door);
    PrintAt(g.door, "", 12, 0, 21, 34);
    const door::Answer answer = door::LineInput(
        g.door, {.maxLength = 7, .autoEnter = true, .timeout = 180, .echoFg = 12});
    // An answer that is not a number counts as 0; one too large to hold is
    // refused the same way, and so is no answer in time.
    Currency bet = 0;
    if (answer.timedOut || !LeadingCurrency(answer.text, &bet)) continue;
    if (bet > g.game.Wallet) continue;
    if (bet <= 0) continue;
    g.game.Bet = bet;
    return;
  }
}

void RepeatBet(Session& g) {
  if (g.game.Bet <= 0 || g.game.Bet > g.game.Wallet) {
    EnterCustomBet(g);
    return;
  }
  BlankBetFields(g.door);
  // The picture is 20 wide but the refresh clears 19 columns: its leading
  // blank is dropped so no digit is left standing after the next refresh.
  std::string picture = MoneyPicture(g.game.Bet);
  if (picture.size() == 20 && picture[0] == ' ') picture.erase(0, 1);
  PrintAt(g.door, picture, 12, 0, 21, 34);
}

int WinMultiplier(const int stops[4]) {
  switch (SymbolOf(stops[0])) {
    case Symbol::Cherry: {
      const int run = RunOf(stops, Symbol::Cherry);
      return run == 4 ? 8 : run == 3 ? 4 : run == 2 ? 2 : 1;
    }
    case Symbol::Lemon: {
      const int run = RunOf(stops, Symbol::Lemon);
      return run == 4 ? 20 : run == 3 ? 15 : run == 2 ? 10 : 0;
    }
    case Symbol::JackPot:
      return RunOf(stops, Symbol::JackPot) == 4 ? -1 : 0;
    case Symbol::Grape: {
      const int run = RunOf(stops, Symbol::Grape);
      return run == 4 ? 15 : run == 3 ? 10 : run == 2 ? 5 : 0;
    }
    case Symbol::SingleBar:
    case Symbol::DoubleBar:
    case Symbol::TripleBar:
      break;
  }
  // Bars, tried from the best paying row down.
  const int triple = RunOf(stops, Symbol::TripleBar);
  const int twin = RunOf(stops, Symbol::DoubleBar);
  const int single = RunOf(stops, Symbol::SingleBar);
  const int bars = RunFromFirst(stops, IsBar);
  if (triple == 4) return 150;
  if (triple == 3) return 70;
  if (twin == 4) return 100;
  if (twin == 3) return 45;
  if (single == 4) return 60;
  if (single == 3) return 25;
  if (bars == 4) return 8;
  if (bars == 3) return 4;
  return 0;
}

void EvaluateSpin(Session& g) {
  const int multiplier = WinMultiplier(g.game.ReelStop);
  if (multiplier == 0) {
    g.game.TotalLost = SaturatingAdd(g.game.TotalLost, g.game.Bet);
    g.game.Wallet = SaturatingSub(g.game.Wallet, g.game.Bet);
    return;
  }
  if (multiplier < 0) {
    g.game.SpinWin = TakeJackpot(g);
  } else {
    g.game.SpinWin = WinOf(g.game.Bet, multiplier);
  }
  // A win, even one of $0 from rounding, is paid on top of the wallet: the
  // bet is not taken.
  g.game.TotalWon = SaturatingAdd(g.game.TotalWon, g.game.SpinWin);
  g.game.Wallet = SaturatingAdd(g.game.Wallet, g.game.SpinWin);
  // The jackpot has left the shared pot for good, so the winner's record
  // holds it at once, whatever becomes of the call.
  if (multiplier < 0) WritePlayerBack(g);
  PrintAt(g.door, MoneyText(g.game.SpinWin), 14, 0, 14, 34);
  BlankAt(g.door, 15, 14, 0, 16, 40);
  PrintAt(g.door, MoneyText(g.game.Wallet), 10, 0, 16, 40);
}

void GrowJackpot(GameState& game) {
  if (game.PlayMode == 1) game.JackpotStep = kStandardStep;
  if (game.PlayMode == 2) game.JackpotStep = kCustomStep;
  game.Jackpot = SaturatingAdd(game.Jackpot, game.JackpotStep);
  if (game.Jackpot > kJackpotCeiling) game.Jackpot = kJackpotCeiling;
}

namespace {

// jackpot.dat as it stands with this session's unsaved change (its growth
// since it read the file) added: the jackpot all nodes share.
Currency SharedJackpot(platform::Disk& disk, const GameState& game) {
  const Currency change = SaturatingSub(game.Jackpot, game.JackpotLoaded);
  if (!FileExists(disk, kJackpotFile)) return game.Jackpot;
  Currency jackpot = SaturatingAdd(ReadJackpot(disk, where::kJackpotRead), change);
  return jackpot > kJackpotCeiling ? kJackpotCeiling : jackpot;
}

void StoreJackpot(platform::Disk& disk, GameState& game, Currency jackpot) {
  WriteJackpot(disk, jackpot, where::kJackpotWrite);
  game.Jackpot = jackpot;
  game.JackpotLoaded = jackpot;
}

}  // namespace

// A win takes the shared jackpot as it stands, other nodes' saved growth
// included, and restarts it on disk in the same step, so no other node can
// pay the same jackpot again. In a league the pot is the league's.
Currency TakeJackpot(Session& g) {
  if (g.game.InLeague) return LeagueTakeJackpot(g);
  DataLock lock(g.door.sys, where::kJackpotLock);
  const Currency won = SharedJackpot(g.disk(), g.game);
  StoreJackpot(g.disk(), g.game, g.game.JackpotStart);
  return won;
}

// Other nodes save their sessions' growth meanwhile, so this session's
// growth is added to the file as it stands now rather than this session's
// total written over theirs.
void SaveJackpot(Session& g) {
  if (g.game.InLeague) {
    LeagueSaveJackpot(g);
    return;
  }
  DataLock lock(g.door.sys, where::kJackpotLock);
  StoreJackpot(g.disk(), g.game, SharedJackpot(g.disk(), g.game));
}

}  // namespace game
