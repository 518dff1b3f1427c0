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

double Today() { return DayNumber(Clk().DateText()); }

std::string DayItem(double day) { return NumberText(day); }

void WriteMaint(double nextReset, double lastCheck, int line) {
  ReplaceFile("maint.dat",
              QuotedLine({DayItem(nextReset)}) + QuotedLine({DayItem(lastCheck)}),
              line);
}

std::string HighLine() {
  return QuotedLine({QuotedText(Game.HighName), CurrencyText(Game.HighScore),
                     QuotedText(Game.HighDate), QuotedText(Game.LastWinnerName),
                     CurrencyText(Game.LastWinnerScore)});
}

// A new round: empty accounts and top ten, the ending round's leader kept.
void WeeklyReset(double today) {
  Game.ResetDone = true;
  Game.NextResetDay = NextMonday(today);
  WriteMaint(Game.NextResetDay, today, where::kMaintWrite);
  const std::string rule(63, '=');
  AppendFile("spfort.log",
             rule + "\r\n" + "MAINT CHECK: " + Clk().DateText() + "  " +
                 Clk().TimeText() + "\r\n" + "RESET COMPLETE\r\n" + rule + "\r\n",
             where::kLogAppend);
  ListReader bul(ReadFile("spfort.bul", where::kBulRead), "spfort.bul");
  Game.LeaderName = bul.Text(where::kBulRead);
  Game.LeaderScore = bul.Money(where::kBulRead);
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
  DataLock lock(where::kMaintLock);
  const double today = Today();
  if (!FileExists("maint.dat")) WriteMaint(NextMonday(today), today, where::kMaintWrite);
  ListReader maint(ReadFile("maint.dat", where::kMaintRead), "maint.dat");
  Game.NextResetDay = maint.Single(where::kMaintRead);
  Game.LastCheckDay = maint.Single(where::kMaintRead);
  if (Game.LastCheckDay != today && today >= Game.NextResetDay) WeeklyReset(today);
  if (Game.LastCheckDay == today) return;
  WriteMaint(Game.NextResetDay, today, where::kMaintWrite);

  ListReader high(ReadFile("sfhigh.dat", where::kHighRead), "sfhigh.dat");
  Game.HighName = high.Text(where::kHighRead);
  Game.HighScore = high.Money(where::kHighRead);
  Game.HighDate = high.Text(where::kHighRead);
  if (Game.ResetDone) {
    Game.LastWinnerName = Game.LeaderName;
    Game.LastWinnerScore = Game.LeaderScore;
  } else {
    Game.LastWinnerName = high.Text(where::kHighRead);
    Game.LastWinnerScore = high.Money(where::kHighRead);
  }
  ReplaceFile("sfhigh.dat", HighLine(), where::kHighWrite);
}

void LoadSettings() {
  door::Door.LocalDisplay = ReadSwitch("display.dat", where::kDisplay);
  if (door::Door.LocalMode == 1) door::Door.LocalDisplay = -1;
  if (door::Door.LocalDisplay == 0) {
    platform::Sys().console->Write("\x1b[0m\x1b[2J\x1b[1;1HLOCAL display toggled off.\r\n" +
                                   door::CallerInfo.CallerName +
                                   " is currently online.\r\n");
  }
  door::Door.IdleTimeout = ReadSwitch("timeout.dat", where::kTimeout);
  if (door::Door.IdleTimeout < 240) door::Door.IdleTimeout = 240;
  door::Door.StatusOff = ReadSwitch("nostatus.dat", where::kNoStatus);
  door::ClearScreen(0);

  ListReader cfg(ReadFile("sysop.cfg", where::kSysopCfg), "sysop.cfg");
  Game.JackpotStart = cfg.Money(where::kSysopCfg);
  Game.PlaysPerSession = static_cast<float>(cfg.Single(where::kSysopCfg));
  Game.PlaysLeft = Game.PlaysPerSession;
  Game.StartingMoney = cfg.Money(where::kSysopCfg);
  Game.Wallet = Game.StartingMoney;
  Game.PlayMode = static_cast<float>(cfg.Single(where::kSysopCfg));
  Game.ColorBulletinPath = cfg.Text(where::kSysopCfg);
  Game.MonoBulletinPath = cfg.Text(where::kSysopCfg);
  Game.PlaysPerDay = static_cast<float>(cfg.Single(where::kSysopCfg));

  ListReader jackpot(ReadFile("jackpot.dat", where::kJackpotRead), "jackpot.dat");
  Game.Jackpot = jackpot.Money(where::kJackpotRead);
  Game.JackpotLoaded = Game.Jackpot;
  LeagueSessionStart();

  ListReader high(ReadFile("sfhigh.dat", where::kHighRead), "sfhigh.dat");
  Game.HighName = high.Text(where::kHighRead);
  Game.HighScore = high.Money(where::kHighRead);
  Game.HighDate = high.Text(where::kHighRead);
  Game.LastWinnerName = high.Text(where::kHighRead);
  Game.LastWinnerScore = high.Money(where::kHighRead);
}

bool SessionStart() {
  if (door::Door.CommandLine == "LOCAL") LocalLogOn();
  door::CallerInfo.CallerName = terminal::UpperCase(terminal::Trim(door::CallerInfo.CallerName));
  // Not from the clock: the same second of any day would give the same
  // reels, and a caller could time his start.
  Game.Random.seed(platform::Sys().random->Seed());
  WeeklyMaintenance();
  LoadSettings();
  AppendFile("spfort.log",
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
  const std::vector<DirectoryProblem> problems = CheckGameDirectory(".");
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
