// game.h -- the slot machine: the game's run, session start and weekly
// maintenance, players and the daily allowance, the reels, payouts and the
// jackpot, the play loop and the end of a session, all working on one
// run-long record of the game's variables, Game.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "gamedata/data_files.h"
#include "gamedata/game_directory.h"
#include "gamedata/game_files.h"

namespace game {

// The game works in the game directory's money, dates and files
// throughout: their names are the game's own.
using namespace gamedata;

struct GameState {
  // Settings from sysop.cfg, read at every session start.
  Currency JackpotStart = 0;     // the jackpot after a jackpot win
  float PlaysPerSession = 0;     // spins a session allows
  Currency StartingMoney = 0;    // a new caller's money
  float PlayMode = 1;            // 1 STANDARD, 2 CUSTOM
  std::string ColorBulletinPath; // "NONE" is a file named NONE
  std::string MonoBulletinPath;
  float PlaysPerDay = 0;         // sessions a caller may start per day

  // Money of the session; TotalWon, TotalLost, Bet and JackpotStep carry
  // over into a replayed session of the same run.
  Currency Wallet = 0;           // the caller's money; his score at the end
  Currency Bet = 0;
  Currency SpinWin = 0;          // the last win
  Currency TotalWon = 0;
  Currency TotalLost = 0;
  Currency Jackpot = 0;
  Currency JackpotLoaded = 0;    // jackpot.dat as this session read it
  Currency JackpotStep = 0;      // growth at each status refresh
  std::string JackpotText;       // money text of the jackpot, last shown
  float PlaysLeft = 0;           // spins left in this session

  int ReelStop[4] = {1, 1, 1, 1};  // 1..20, from the last spin

  // The caller's record, as found or made at the session start.
  PlayerRecord Player;
  float RecordNumber = 0;        // 1-based position in players.dat
  int RecordPosition = 0;        // the same, exact, for the write-back
  std::string DaysToReset;       // text, no leading blank
  std::string PlaysLeftTodayText;
  float PlaysLeftToday = 0;

  // sfhigh.dat.
  std::string HighName;
  Currency HighScore = 0;
  std::string HighDate;
  std::string LastWinnerName;
  Currency LastWinnerScore = 0;

  // Weekly maintenance.
  double NextResetDay = 0;
  double LastCheckDay = 0;
  bool ResetDone = false;        // the weekly reset ran in this run
  std::string LeaderName;        // leader of the ending round
  Currency LeaderScore = 0;

  std::mt19937_64 Random;        // seeded at every session start
  bool InLeague = false;         // the jackpot is the league's pot (league.cfg)
};
extern GameState Game;
void ResetGame();  // back to the start values (for tests)

// Uniform in [0, 1).
double NextRandom();

// ---- The game's run and session start ---------------------------------------
// The game for the command line in door::Door: the door started, sessions
// played until the caller is done, the door left. Ends by throwing
// door::ProgramExit.
[[noreturn]] void RunGame();
// One session from the log-on to its end; returns true when the caller
// asked for another round.
bool SessionStart();
void WeeklyMaintenance();
void LoadSettings();

// ---- Players ---------------------------------------------------------------
void FindOrCreatePlayer();  // may end the run through a refusal
// Writes the session's record back with the wallet as its money: where it
// was found, unless another node's weekly reset or the sysop's has moved
// the records meanwhile; then where the caller's name is now, or, when it
// is gone, as a new record at the end.
void WritePlayerBack();
void TitleScreen();

// ---- Screen and reels ------------------------------------------------------
enum class Symbol { Cherry, Lemon, JackPot, SingleBar, DoubleBar, TripleBar, Grape };
Symbol SymbolOf(int stop);
void DrawGameScreen();
void SpinReels();
void DrawSymbol(int reel, Symbol symbol);

// ---- Payouts ---------------------------------------------------------------
void TakeStandardBet(const std::string& key);
void EnterCustomBet();
void RepeatBet();
// The multiplier of the four stops: 0 loses, -1 the jackpot.
int WinMultiplier(const int stops[4]);
void EvaluateSpin();
void GrowJackpot();
// The jackpot of a jackpot win, taken from the pot all nodes share, which
// restarts at JackpotStart on disk at once.
Currency TakeJackpot();
// Adds this session's growth of the jackpot to jackpot.dat.
void SaveJackpot();

// ---- The league (league_play.cpp) -------------------------------------------
// With league.cfg: the inbound packets tossed and the league's pot taken
// as the jackpot (InLeague set); without one, or when it cannot be opened,
// nothing changes.
void LeagueSessionStart();
// TakeJackpot and SaveJackpot for the league's pot (they call these when
// InLeague is set).
Currency LeagueTakeJackpot();
void LeagueSaveJackpot();
// The final score in the board's top of the week, the board's state sent,
// the league's bulletins rewritten.
void LeagueSessionEnd(Currency score, const std::string& name);
// `spfort LEAGUE` and its options: a toss that took packets rewrites the
// league's bulletins and web page. The exit code; out and err receive
// standard output and error.
int RunLeagueCommand(const std::string& args, std::string* out, std::string* err);

// ---- Play loop and end of session ------------------------------------------
// Runs the session from the game screen until it ends; returns after
// EndSession.
void PlaySession();
void StatusRefresh();
void EndSession();
// Returns true when the caller wants another round.
bool FinishSession();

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
