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

std::string DayItem(double day) { return NumberText(day); }

void WriteMaint(double nextReset, double lastCheck, int line) {
  ReplaceFile("maint.dat",
              QuotedLine({DayItem(nextReset)}) + QuotedLine({DayItem(lastCheck)}),
              line);
}

std::string HighLine(const GameState& game) {
  return QuotedLine({QuotedText(game.HighName), CurrencyText(game.HighScore),
                     QuotedText(game.HighDate), QuotedText(game.LastWinnerName),
                     CurrencyText(game.LastWinnerScore)});
}

// A new round: empty accounts and top ten, the ending round's leader kept.
void WeeklyReset(Session& g, double today) {
  g.game.ResetDone = true;
  g.game.NextResetDay = NextMonday(today);
  WriteMaint(g.game.NextResetDay, today, where::kMaintWrite);
  const std::string rule(63, '=');
  AppendFile("spfort.log",
             rule + "\r\n" + "MAINT CHECK: " + g.clock().DateText() + "  " +
                 g.clock().TimeText() + "\r\n" + "RESET COMPLETE\r\n" + rule + "\r\n",
             where::kLogAppend);
  ListReader bul(ReadFile("spfort.bul", where::kBulRead), "spfort.bul");
  g.game.LeaderName = bul.Text(where::kBulRead);
  g.game.LeaderScore = bul.Money(where::kBulRead);
  std::string nobody;
  for (int i = 0; i < 10; ++i) nobody += QuotedLine({QuotedText("NOBODY"), "0"});
  ReplaceFile("spfort.bul", nobody, where::kBulWrite);
  // The placeholder record is all zero bytes, whoever played last, so no
  // caller ever matches it.
  ReplaceFile("players.dat", std::string(kPlayerRecordSize, '\0'),
              where::kPlayersReset);
}

// Reads one 16-bit integer from a switch file.
int ReadSwitch(const std::string& name, int line) {
  ListReader r(ReadFile(name, line), name);
  return r.Int16(line);
}

// The local log-on: the sysop's console only. The name as typed.
std::string LocalLogOn(Session& g) {
  g.console().Write("\x1b[0m\x1b[2J\x1b[1;1H");
  return platform::Ask("Logon Name (Real Name): ");
}

}  // namespace

// The whole check is one step under the nodes' lock: the first node to
// start on a day runs it (and the reset when it is due); the others then
// find maint.dat checked today and leave everything as it is.
void WeeklyMaintenance(Session& g) {
  DataLock lock(where::kMaintLock);
  const double today = Today(g.clock());
  if (!FileExists("maint.dat")) WriteMaint(NextMonday(today), today, where::kMaintWrite);
  ListReader maint(ReadFile("maint.dat", where::kMaintRead), "maint.dat");
  g.game.NextResetDay = maint.Single(where::kMaintRead);
  g.game.LastCheckDay = maint.Single(where::kMaintRead);
  if (g.game.LastCheckDay != today && today >= g.game.NextResetDay) WeeklyReset(g, today);
  if (g.game.LastCheckDay == today) return;
  WriteMaint(g.game.NextResetDay, today, where::kMaintWrite);

  ListReader high(ReadFile("sfhigh.dat", where::kHighRead), "sfhigh.dat");
  g.game.HighName = high.Text(where::kHighRead);
  g.game.HighScore = high.Money(where::kHighRead);
  g.game.HighDate = high.Text(where::kHighRead);
  if (g.game.ResetDone) {
    g.game.LastWinnerName = g.game.LeaderName;
    g.game.LastWinnerScore = g.game.LeaderScore;
  } else {
    g.game.LastWinnerName = high.Text(where::kHighRead);
    g.game.LastWinnerScore = high.Money(where::kHighRead);
  }
  ReplaceFile("sfhigh.dat", HighLine(g.game), where::kHighWrite);
}

void LoadSettings(Session& g) {
  g.door.door.LocalDisplay = ReadSwitch("display.dat", where::kDisplay);
  if (g.door.door.LocalMode == 1) g.door.door.LocalDisplay = -1;
  if (g.door.door.LocalDisplay == 0) {
    g.console().Write("\x1b[0m\x1b[2J\x1b[1;1HLOCAL display toggled off.\r\n" +
                      g.callerName + " is currently online.\r\n");
  }
  g.door.door.IdleTimeout = ReadSwitch("timeout.dat", where::kTimeout);
  if (g.door.door.IdleTimeout < 240) g.door.door.IdleTimeout = 240;
  g.door.door.StatusOff = ReadSwitch("nostatus.dat", where::kNoStatus);
  door::ClearScreen(g.door, 0);

  ListReader cfg(ReadFile("sysop.cfg", where::kSysopCfg), "sysop.cfg");
  g.game.JackpotStart = cfg.Money(where::kSysopCfg);
  g.game.PlaysPerSession = static_cast<float>(cfg.Single(where::kSysopCfg));
  g.game.PlaysLeft = g.game.PlaysPerSession;
  g.game.StartingMoney = cfg.Money(where::kSysopCfg);
  g.game.Wallet = g.game.StartingMoney;
  g.game.PlayMode = static_cast<float>(cfg.Single(where::kSysopCfg));
  g.game.ColorBulletinPath = cfg.Text(where::kSysopCfg);
  g.game.MonoBulletinPath = cfg.Text(where::kSysopCfg);
  g.game.PlaysPerDay = static_cast<float>(cfg.Single(where::kSysopCfg));

  ListReader jackpot(ReadFile("jackpot.dat", where::kJackpotRead), "jackpot.dat");
  g.game.Jackpot = jackpot.Money(where::kJackpotRead);
  g.game.JackpotLoaded = g.game.Jackpot;
  LeagueSessionStart(g);

  ListReader high(ReadFile("sfhigh.dat", where::kHighRead), "sfhigh.dat");
  g.game.HighName = high.Text(where::kHighRead);
  g.game.HighScore = high.Money(where::kHighRead);
  g.game.HighDate = high.Text(where::kHighRead);
  g.game.LastWinnerName = high.Text(where::kHighRead);
  g.game.LastWinnerScore = high.Money(where::kHighRead);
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
  AppendFile("spfort.log",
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
  const std::vector<DirectoryProblem> problems = CheckGameDirectory(".");
  for (const DirectoryProblem& problem : problems)
    g.door.door.NotSetUp.push_back(problem.what + ": " + problem.fix);
  g.door.door.LogHere = MayLogIn(problems) ? 1 : 0;
  door::DoorStart(g.door);
  try {
    g.door.door.AnsiMode = -1;
    g.door.door.ColourMode = -1;
    // Another round is another pass of this loop, never a deeper call.
    while (SessionStart(g)) {
    }
    door::LeaveDoor(g.door, "Y");
  } catch (const platform::FileError& failure) {
    door::ErrorTrap(g.door, failure.code, failure.line, failure.what);
  }
}

}  // namespace game
