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

double Today(platform::Clock& clock) { return DayNumber(clock.DateText()); }


// A new round: empty accounts and top ten, the ending round's leader kept.
void WeeklyReset(Session& g, double today) {
  g.game.ResetDone = true;
  g.game.NextResetDay = NextMonday(today);
  WriteMaintenance(g.disk(), {g.game.NextResetDay, today}, where::kMaintWrite);
  const std::string rule(63, '=');
  AppendFile(g.disk(), kLogFile,
             rule + "\r\n" + "MAINT CHECK: " + g.clock().DateText() + "  " +
                 g.clock().TimeText() + "\r\n" + "RESET COMPLETE\r\n" + rule + "\r\n",
             where::kLogAppend);
  const TopTenEntry leader = ReadTopTen(g.disk(), 1, where::kBulRead).front();
  g.game.LeaderName = leader.name;
  g.game.LeaderScore = leader.score;
  WriteTopTen(g.disk(), EmptyTopTen(), where::kBulWrite);
  // The placeholder record is all zero bytes, whoever played last, so no
  // caller ever matches it.
  ResetPlayers(g.disk(), where::kPlayersReset);
}

// The local log-on: the sysop's console only. The name as typed.
std::string LocalLogOn(Session& g) {
  g.console().Write("\x1b[0m\x1b[2J\x1b[1;1H");
  return platform::Ask(g.door.sys, "Logon Name (Real Name): ");
}

}  // namespace

// The whole check is one step under the nodes' lock: the first node to
// start on a day runs it (and the reset when it is due); the others then
// find maint.dat checked today and leave everything as it is.
void WeeklyMaintenance(Session& g) {
  DataLock lock(g.door.sys, where::kMaintLock);
  const double today = Today(g.clock());
  if (!FileExists(g.disk(), kMaintFile))
    WriteMaintenance(g.disk(), {NextMonday(today), today}, where::kMaintWrite);
  const Maintenance maint = ReadMaintenance(g.disk(), where::kMaintRead);
  g.game.NextResetDay = maint.nextReset;
  g.game.LastCheckDay = maint.lastCheck;
  if (g.game.LastCheckDay != today && today >= g.game.NextResetDay) WeeklyReset(g, today);
  if (g.game.LastCheckDay == today) return;
  WriteMaintenance(g.disk(), {g.game.NextResetDay, today}, where::kMaintWrite);

  // After a reset the last winner is the ending round's leader: the file's
  // own is not read.
  HighScore high = ReadHighScore(
      g.disk(), g.game.ResetDone ? HighPart::kDated : HighPart::kWhole, where::kHighRead);
  if (g.game.ResetDone) {
    high.lastWinner = g.game.LeaderName;
    high.lastWinnerScore = g.game.LeaderScore;
  }
  TakeHigh(g.game, high);
  WriteHighScore(g.disk(), high, where::kHighWrite);
}

void LoadSettings(Session& g) {
  g.door.door.LocalDisplay = ReadSwitch(g.disk(), kDisplayFile, where::kDisplay);
  if (g.door.door.LocalMode) g.door.door.LocalDisplay = -1;
  if (g.door.door.LocalDisplay == 0) {
    g.console().Write("\x1b[0m\x1b[2J\x1b[1;1HLOCAL display toggled off.\r\n" +
                      g.callerName + " is currently online.\r\n");
  }
  g.door.door.IdleTimeout = ReadSwitch(g.disk(), kTimeoutFile, where::kTimeout);
  if (g.door.door.IdleTimeout < 240) g.door.door.IdleTimeout = 240;
  g.door.door.StatusOff = ReadSwitch(g.disk(), kNoStatusFile, where::kNoStatus);
  door::ClearScreen(g.door, 0);

  const SysopConfig cfg = ReadSysopConfig(g.disk(), where::kSysopCfg);
  g.game.JackpotStart = cfg.jackpotStart;
  g.game.PlaysPerSession = static_cast<float>(cfg.playsPerSession);
  g.game.PlaysLeft = g.game.PlaysPerSession;
  g.game.StartingMoney = cfg.startingMoney;
  g.game.Wallet = g.game.StartingMoney;
  g.game.PlayMode = static_cast<float>(cfg.playMode);
  g.game.ColorBulletinPath = cfg.colourBulletin;
  g.game.MonoBulletinPath = cfg.monoBulletin;
  g.game.PlaysPerDay = static_cast<float>(cfg.playsPerDay);

  g.game.Jackpot = ReadJackpot(g.disk(), where::kJackpotRead);
  g.game.JackpotLoaded = g.game.Jackpot;
  LeagueSessionStart(g);

  TakeHigh(g.game, ReadHighScore(g.disk(), HighPart::kWhole, where::kHighRead));
}

bool SessionStart(Session& g) {
  // The game's name for the caller; the door's record keeps the BBS's.
  const std::string given =
      g.door.door.CommandLine == "LOCAL" ? LocalLogOn(g) : g.door.caller.CallerName;
  g.callerName = terminal::UpperCase(terminal::Trim(given));
  g.door.door.DisplayName = g.callerName;
  // Not from the clock: the same second of any day would give the same
  // reels, and a caller could time his start.
  g.game.Random.seed(g.door.sys.random->Seed());
  WeeklyMaintenance(g);
  LoadSettings(g);
  AppendFile(g.disk(), kLogFile,
             g.callerName + " entered door at " + g.clock().TimeText() + " on " +
                 g.clock().DateText() + "\r\n",
             where::kLogAppend);
  door::ClearScreen(g.door, 0);
  FindOrCreatePlayer(g);
  TitleScreen(g);
  PlaySession(g);
  return FinishSession(g);
}

void RunGame(door::Session& doorSession) {
  Session g(doorSession);
  g.door.door.ProductName = "Spinfortune!";
  g.door.door.VersionText = " v2.70";
  g.door.door.FileStem = "SPFORT";
  // The directory is looked at before anything is written in it; what is
  // wrong there is told once the door knows where the caller is.
  const std::vector<DirectoryProblem> problems = CheckGameDirectory(&g.disk(), ".");
  for (const DirectoryProblem& problem : problems)
    g.door.door.NotSetUp.push_back(problem.what + ": " + problem.fix);
  g.door.door.LogHere = MayLogIn(problems);
  door::DoorStart(g.door);
  try {
    g.door.door.AnsiMode = true;
    g.door.door.ColourMode = true;
    // Another round is another pass of this loop, never a deeper call.
    while (SessionStart(g)) {
    }
    door::LeaveDoor(g.door, "Y");
  } catch (const platform::FileError& failure) {
    door::ErrorTrap(g.door, failure.code, failure.line, failure.what);
  }
}

}  // namespace game
