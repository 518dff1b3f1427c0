// session_start.cpp -- the game's run and the first half of every session:
// the local log-on, the weekly maintenance of the game's files, loading the
// settings and the activity log.
#include "door/door.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/questions.h"
#include "terminal/text.h"

namespace game {

namespace {

platform::Clock& Clk() { return *platform::Sys().clock; }
platform::Disk& Dsk() { return *platform::Sys().disk; }

double Today() { return DayNumber(Clk().DateText()); }

void WriteMaint(double nextReset, double lastCheck, int line) {
  WriteMaintenance(Dsk(), {nextReset, lastCheck}, line);
}

HighScore HighOf(const GameState& game) {
  return {game.HighName, game.HighScore, game.HighDate, game.LastWinnerName,
          game.LastWinnerScore};
}

// A new round: empty accounts and top ten, the ending round's leader kept.
void WeeklyReset(double today) {
  Game.ResetDone = true;
  Game.NextResetDay = NextMonday(today);
  WriteMaint(Game.NextResetDay, today, where::kMaintWrite);
  const std::string rule(63, '=');
  AppendFile(Dsk(), kLogFile,
             rule + "\r\n" + "MAINT CHECK: " + Clk().DateText() + "  " +
                 Clk().TimeText() + "\r\n" + "RESET COMPLETE\r\n" + rule + "\r\n",
             where::kLogAppend);
  const TopTenEntry leader = ReadTopTen(Dsk(), 1, where::kBulRead).front();
  Game.LeaderName = leader.name;
  Game.LeaderScore = leader.score;
  WriteTopTen(Dsk(), EmptyTopTen(), where::kBulWrite);
  // The placeholder record is all zero bytes, whoever played last, so no
  // caller ever matches it.
  ResetPlayers(Dsk(), where::kPlayersReset);
}

// The local log-on: the sysop's console only.
void LocalLogOn() {
  platform::Sys().console->Write("\x1b[0m\x1b[2J\x1b[1;1H");
  door::CallerInfo.CallerName = platform::Ask("Logon Name (Real Name): ");
}

}  // namespace

// The whole check is one step under the nodes' lock: the first node to
// start on a day runs it (and the reset when it is due); the others then
// find maint.dat checked today and leave everything as it is.
void WeeklyMaintenance() {
  DataLock lock(platform::Sys(), where::kMaintLock);
  const double today = Today();
  if (!FileExists(Dsk(), kMaintFile)) WriteMaint(NextMonday(today), today, where::kMaintWrite);
  const Maintenance maint = ReadMaintenance(Dsk(), where::kMaintRead);
  Game.NextResetDay = maint.nextReset;
  Game.LastCheckDay = maint.lastCheck;
  if (Game.LastCheckDay != today && today >= Game.NextResetDay) WeeklyReset(today);
  if (Game.LastCheckDay == today) return;
  WriteMaint(Game.NextResetDay, today, where::kMaintWrite);

  // After a reset the last winner is the ending round's leader: the file's
  // own is not read.
  const HighScore high = ReadHighScore(
      Dsk(), Game.ResetDone ? HighPart::kDated : HighPart::kWhole, where::kHighRead);
  Game.HighName = high.holder;
  Game.HighScore = high.score;
  Game.HighDate = high.date;
  if (Game.ResetDone) {
    Game.LastWinnerName = Game.LeaderName;
    Game.LastWinnerScore = Game.LeaderScore;
  } else {
    Game.LastWinnerName = high.lastWinner;
    Game.LastWinnerScore = high.lastWinnerScore;
  }
  WriteHighScore(Dsk(), HighOf(Game), where::kHighWrite);
}

void LoadSettings() {
  door::Door.LocalDisplay = ReadSwitch(Dsk(), kDisplayFile, where::kDisplay);
  if (door::Door.LocalMode == 1) door::Door.LocalDisplay = -1;
  if (door::Door.LocalDisplay == 0) {
    platform::Sys().console->Write("\x1b[0m\x1b[2J\x1b[1;1HLOCAL display toggled off.\r\n" +
                                   door::CallerInfo.CallerName +
                                   " is currently online.\r\n");
  }
  door::Door.IdleTimeout = ReadSwitch(Dsk(), kTimeoutFile, where::kTimeout);
  if (door::Door.IdleTimeout < 240) door::Door.IdleTimeout = 240;
  door::Door.StatusOff = ReadSwitch(Dsk(), kNoStatusFile, where::kNoStatus);
  door::ClearScreen(0);

  const SysopConfig cfg = ReadSysopConfig(Dsk(), where::kSysopCfg);
  Game.JackpotStart = cfg.jackpotStart;
  Game.PlaysPerSession = static_cast<float>(cfg.playsPerSession);
  Game.PlaysLeft = Game.PlaysPerSession;
  Game.StartingMoney = cfg.startingMoney;
  Game.Wallet = Game.StartingMoney;
  Game.PlayMode = static_cast<float>(cfg.playMode);
  Game.ColorBulletinPath = cfg.colourBulletin;
  Game.MonoBulletinPath = cfg.monoBulletin;
  Game.PlaysPerDay = static_cast<float>(cfg.playsPerDay);

  Game.Jackpot = ReadJackpot(Dsk(), where::kJackpotRead);
  Game.JackpotLoaded = Game.Jackpot;
  LeagueSessionStart();

  const HighScore high = ReadHighScore(Dsk(), HighPart::kWhole, where::kHighRead);
  Game.HighName = high.holder;
  Game.HighScore = high.score;
  Game.HighDate = high.date;
  Game.LastWinnerName = high.lastWinner;
  Game.LastWinnerScore = high.lastWinnerScore;
}

bool SessionStart() {
  if (door::Door.CommandLine == "LOCAL") LocalLogOn();
  door::CallerInfo.CallerName = terminal::UpperCase(terminal::Trim(door::CallerInfo.CallerName));
  // Not from the clock: the same second of any day would give the same
  // reels, and a caller could time his start.
  Game.Random.seed(platform::Sys().random->Seed());
  WeeklyMaintenance();
  LoadSettings();
  AppendFile(Dsk(), kLogFile,
             door::CallerInfo.CallerName + " entered door at " + Clk().TimeText() +
                 " on " + Clk().DateText() + "\r\n",
             where::kLogAppend);
  door::ClearScreen(0);
  FindOrCreatePlayer();
  TitleScreen();
  PlaySession();
  return FinishSession();
}

void RunGame() {
  door::Door.ProductName = "Spinfortune!";
  door::Door.VersionText = " v2.70";
  door::Door.FileStem = "SPFORT";
  // The directory is looked at before anything is written in it; what is
  // wrong there is told once the door knows where the caller is.
  const std::vector<DirectoryProblem> problems = CheckGameDirectory(platform::Sys().disk, ".");
  for (const DirectoryProblem& problem : problems)
    door::Door.NotSetUp.push_back(problem.what + ": " + problem.fix);
  door::Door.LogHere = MayLogIn(problems) ? 1 : 0;
  door::DoorStart();
  try {
    door::Door.AnsiMode = -1;
    door::Door.ColourMode = -1;
    // Another round is another pass of this loop, never a deeper call.
    while (SessionStart()) {
    }
    door::LeaveDoor("Y");
  } catch (const platform::FileError& failure) {
    door::ErrorTrap(failure.code, failure.line, failure.what);
  }
}

}  // namespace game
