// end_of_session.cpp -- the final score, the caller's record written back,
// the all-time high score, the bulletins and the replay offer. Everything
// of the session is on disk before the first question, so a caller who
// drops the line at a question loses nothing.
#include <string>

#include "bulletin/bulletin.h"
#include "door/door.h"
#include "game/game.h"
#include "game/screen_print.h"
#include "platform/platform.h"
#include "terminal/text.h"

namespace game {
namespace {

// One key, not echoed, the cursor on row 22; none after 180 idle seconds.
std::string AskKey() {
  const door::Answer answer = door::LineInput({.place = {22, 1},
                                               .maxLength = 1,
                                               .autoEnter = true,
                                               .timeout = 180,
                                               .echo = false});
  return terminal::UpperCase(answer.text);
}

// The all-time high as it stands on disk now: another node may have set
// it, or run the weekly reset, since this session read it.
void ReloadHighScore() {
  if (!FileExists("sfhigh.dat")) return;
  ListReader high(ReadFile("sfhigh.dat", where::kHighRead), "sfhigh.dat");
  Game.HighName = high.Text(where::kHighRead);
  Game.HighScore = high.Money(where::kHighRead);
  Game.HighDate = high.Text(where::kHighRead);
  Game.LastWinnerName = high.Text(where::kHighRead);
  Game.LastWinnerScore = high.Money(where::kHighRead);
}

void SaveHighScore() {
  ReplaceFile("sfhigh.dat",
              QuotedLine({QuotedText(Game.HighName),
                          CurrencyText(Game.HighScore),
                          QuotedText(Game.HighDate),
                          QuotedText(Game.LastWinnerName),
                          CurrencyText(Game.LastWinnerScore)}),
              where::kHighNew);
}

}  // namespace

bool FinishSession() {
  const std::string& callerName = door::CallerInfo.CallerName;
  PrintCentred("Your final score is " + MoneyText(Game.Wallet), 14, 1, false);
  PrintCentred("^--^ Checking Scores ^--^", 14, 2, true);

  WritePlayerBack();

  // An equal score leaves the holder as he is. The comparison and the
  // rewrite are one step under the nodes' lock, against the file as it is.
  bool newHigh = false;
  {
    DataLock lock(where::kHighLock);
    ReloadHighScore();
    if (Game.Wallet > Game.HighScore) {
      Game.HighName = callerName;
      Game.HighScore = Game.Wallet;
      Game.HighDate = platform::Sys().clock->DateText();
      SaveHighScore();
      newHigh = true;
    }
  }
  if (newHigh)
    PrintCentred("^--^ A NEW HIGH SCORE!! CONGRATULATIONS!! ^--^", 10, 4,
                 true);

  PrintCentred("^--^ Generating Bulletins ^--^", 15, 5, true);
  // The web page names the BBS as the farewell does; a local game, which
  // has no BBS of its own, leaves it to spfort.cfg.
  bulletin::WriteBulletins(Game.Wallet, callerName, Game.ColorBulletinPath,
                           Game.MonoBulletinPath,
                           door::LocalCommand() ? std::string() : door::Door.BbsName);
  if (Game.InLeague) LeagueSessionEnd(Game.Wallet, callerName);

  if (Game.PlaysLeftToday > 0) {
    PrintCentred("Would you like to play another round?? (`Y`/^N^)", 15, 14,
                 true);
    // Any other key, the idle answer included, waits for another key.
    for (;;) {
      const std::string answer = AskKey();
      if (answer == "Y") return true;
      if (answer == "N") break;
    }
  }

  PrintCentred("Would you like to view the %^TOP TEN^ (Y/N)", 15, 15, true);
  if (AskKey() == "Y") door::ShowFile("local.bul", 1, 1);
  door::ClearScreen(0);
  door::LeaveDoor("Y");
}

}  // namespace game
