// session.h -- one run of the game: its variables (GameState), the caller's
// name as the game shows and keeps it, and the door's session it plays in.
// RunGame builds one and hands it to every game operation; a test builds
// its own on the platform fakes.
#pragma once

#include <random>
#include <string>

#include "door/session.h"
#include "gamedata/data_files.h"
#include "platform/platform.h"

namespace game {

// The game works in the game directory's money, dates and files
// throughout: their names are the game's own.
using namespace gamedata;

// The game's variables: the settings of sysop.cfg, the money of the session
// and the jackpot, the caller's record, the high scores, the weekly
// maintenance and the reels' random generator.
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

struct Session {
  explicit Session(door::Session& doorSession) : door(doorSession) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  GameState game;  // the game's variables, for the whole run
  // The caller's name as the game shows it and keeps it in its files: the
  // BBS's (or the local log-on's), trimmed and upper-cased at every session
  // start and handed to the door for the status rows. The door's record of
  // the caller keeps the name as the drop file gave it.
  std::string callerName;
  // The door the game runs in: the caller as the BBS gave him, the door's
  // settings, and the services (console, clock, random source ...).
  door::Session& door;

  platform::Clock& clock() const { return door.clock(); }
  platform::Console& console() const { return door.console(); }
  platform::Disk& disk() const { return door.disk(); }
};

}  // namespace game
