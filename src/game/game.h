// game.h -- the slot machine: the game's run, session start and weekly
// maintenance, players and the daily allowance, the reels, payouts and the
// jackpot, the play loop and the end of a session. Each operation is handed
// the run's game::Session (or the part of it that it uses).
#pragma once

#include <random>
#include <string>

#include "game/session.h"
#include "gamedata/data_files.h"
#include "gamedata/game_directory.h"
#include "gamedata/game_files.h"
#include "platform/platform.h"

namespace game {

// Uniform in [0, 1).
double NextRandom(std::mt19937_64& random);

// sfhigh.dat's record as the game's variables hold it, and back.
HighScore HighOf(const GameState& game);
void TakeHigh(GameState& game, const HighScore& high);

// ---- The game's run and session start ---------------------------------------
// The game for the door's command line, in the run's door session: the
// door started, sessions played until the caller is done, the door left.
// Ends by throwing door::ProgramExit.
[[noreturn]] void RunGame(door::Session& doorSession);
// One session from the log-on to its end; returns true when the caller
// asked for another round.
bool SessionStart(Session& g);
void WeeklyMaintenance(Session& g);
void LoadSettings(Session& g);

// ---- Players ---------------------------------------------------------------
void FindOrCreatePlayer(Session& g);  // may end the run through a refusal
// Writes the session's record back with the wallet as its money: where it
// was found, unless another node's weekly reset or the sysop's has moved
// the records meanwhile; then where the caller's name is now, or, when it
// is gone, as a new record at the end.
void WritePlayerBack(Session& g);
void TitleScreen(const Session& g);

// ---- Screen and reels ------------------------------------------------------
enum class Symbol { Cherry, Lemon, JackPot, SingleBar, DoubleBar, TripleBar, Grape };
Symbol SymbolOf(int stop);
void DrawGameScreen(const Session& g);
void SpinReels(Session& g);
void DrawSymbol(door::Session& s, int reel, Symbol symbol);

// ---- Payouts ---------------------------------------------------------------
void TakeStandardBet(GameState& game, const std::string& key);
void EnterCustomBet(Session& g);
void RepeatBet(Session& g);
// The multiplier of the four stops: 0 loses, -1 the jackpot.
int WinMultiplier(const int stops[4]);
void EvaluateSpin(Session& g);
void GrowJackpot(GameState& game);
// The jackpot of a jackpot win, taken from the pot all nodes share, which
// restarts at JackpotStart on disk at once.
Currency TakeJackpot(Session& g);
// Adds this session's growth of the jackpot to jackpot.dat.
void SaveJackpot(Session& g);

// ---- The league (league_play.cpp) -------------------------------------------
// With league.cfg: the inbound packets tossed and the league's pot taken
// as the jackpot (InLeague set); without one, or when it cannot be opened,
// nothing changes.
void LeagueSessionStart(Session& g);
// TakeJackpot and SaveJackpot for the league's pot (they call these when
// InLeague is set).
Currency LeagueTakeJackpot(Session& g);
void LeagueSaveJackpot(Session& g);
// The final score in the board's top of the week, the board's state sent,
// the league's bulletins rewritten.
void LeagueSessionEnd(Session& g, Currency score, const std::string& name);
// `spfort LEAGUE` and its options: a toss that took packets rewrites the
// league's bulletins and web page. The exit code; out and err receive
// standard output and error.
int RunLeagueCommand(platform::Services& sys, const std::string& args, std::string* out,
                     std::string* err);

// ---- Play loop and end of session ------------------------------------------
// Runs the session from the game screen until it ends; returns after
// EndSession.
void PlaySession(Session& g);
void StatusRefresh(Session& g);
void EndSession(Session& g);
// Returns true when the caller wants another round.
bool FinishSession(Session& g);

// Line references of the places that can fail, for the error log.
namespace where {
constexpr int kMaintRead = 100, kMaintWrite = 101, kLogAppend = 102,
              kBulRead = 103, kBulWrite = 104, kPlayersReset = 105,
              kHighRead = 106, kHighWrite = 107, kDisplay = 110,
              kTimeout = 111, kNoStatus = 112, kSysopCfg = 113,
              kJackpotRead = 114, kJackpotWrite = 115, kPlayersRead = 120,
              kPlayersWrite = 121, kPlayerBack = 130, kHighNew = 131,
              kMaintLock = 140, kPlayersLock = 141, kPlayerBackLock = 142,
              kHighLock = 143, kJackpotLock = 144, kLeagueLock = 145;
}  // namespace where

}  // namespace game
