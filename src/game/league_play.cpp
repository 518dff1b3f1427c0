// league_play.cpp -- a session on a board of a league (league.cfg in the
// game directory): the packets tossed at its start, the league's pot for
// its jackpot, its growth and wins recorded in league.dat, its final score
// in the board's top of the week, saved at its end with the league's top
// ten as bulletins (`spfort LEAGUE` sends it). Each step runs under the
// nodes' lock.
// A league that cannot be opened (a broken league.cfg, a wrong key) is
// noted in league.log and the session plays for the board's own jackpot.
#include "bulletin/bulletin.h"
#include "door/door.h"
#include "game/game.h"
#include "league/league.h"
#include "platform/platform.h"

namespace game {
namespace {

constexpr Currency kPerCent = kDollar / 100;

// The league, opened inside a step under the nodes' lock.
bool OpenLeague(platform::Services& sys, league::Board* board) {
  if (!FileExists(*sys.disk, league::kConfigFile)) return false;
  std::string why;
  if (league::Open(sys, board, &why)) return true;
  league::Note(sys, "the session plays without the league: " + why);
  return false;
}

// The session's growth since it last looked at the pot, in whole cents
// (the growth steps are whole dollars).
league::Cents UnsavedGrowth(const GameState& game) {
  return (game.Jackpot - game.JackpotLoaded) / kPerCent;
}

void ShowPot(GameState& game, league::Cents pot) {
  game.Jackpot = pot * kPerCent;
  game.JackpotLoaded = game.Jackpot;
}

void WriteLeagueBulletins(platform::Services& sys, const league::Board& board) {
  const league::Ledger ledger = league::View(board);
  std::vector<bulletin::LeagueEntry> entries;
  for (const league::TopEntry& t : ledger.top)
    entries.push_back({t.name, league::AddressText(t.board), t.score * kPerCent});
  bulletin::WriteLeagueBulletins(*sys.disk, *sys.clock, board.config.name, ledger.pot * kPerCent,
                                 entries);
}

}  // namespace

void LeagueSessionStart(Session& g) {
  g.game.InLeague = false;
  if (!FileExists(g.disk(), league::kConfigFile)) return;  // no league: no step at all
  DataLock lock(g.door.sys, where::kLeagueLock);
  league::Board board;
  if (!OpenLeague(g.door.sys, &board)) return;
  // A hub's passing on, work per member, is left to spfort LEAGUE.
  if (league::Toss(&board, false) > 0) WriteLeagueBulletins(g.door.sys, board);
  g.game.InLeague = true;
  ShowPot(g.game, league::View(board).pot);
}

Currency LeagueTakeJackpot(Session& g) {
  DataLock lock(g.door.sys, where::kLeagueLock);
  league::Board board;
  if (!OpenLeague(g.door.sys, &board)) {
    // league.cfg went away in the middle of the session.
    g.game.InLeague = false;
    return TakeJackpot(g);
  }
  league::AddGrowth(&board, UnsavedGrowth(g.game));
  const league::Cents won = league::PayWin(&board, g.callerName);
  league::Save(board);
  ShowPot(g.game, league::View(board).pot);
  return won * kPerCent;
}

void LeagueSaveJackpot(Session& g) {
  DataLock lock(g.door.sys, where::kLeagueLock);
  league::Board board;
  if (!OpenLeague(g.door.sys, &board)) {
    g.game.InLeague = false;
    SaveJackpot(g);
    return;
  }
  ShowPot(g.game, league::AddGrowth(&board, UnsavedGrowth(g.game)));
  league::Save(board);
}

void LeagueSessionEnd(Session& g, Currency score, const std::string& name) {
  DataLock lock(g.door.sys, where::kLeagueLock);
  league::Board board;
  if (!OpenLeague(g.door.sys, &board)) return;
  league::AddScore(&board, name, score / kPerCent);
  // The new state once, in league.dat; the packets for the members are
  // `spfort LEAGUE`'s, run by the BBS's event, outside the nodes' lock.
  league::Save(board);
  WriteLeagueBulletins(g.door.sys, board);
}

int RunLeagueCommand(platform::Services& sys, const std::string& args, std::string* out,
                     std::string* err) {
  return league::RunCommand(sys, args, out, err, [&sys](const league::Board& board) {
    WriteLeagueBulletins(sys, board);
  });
}

}  // namespace game
