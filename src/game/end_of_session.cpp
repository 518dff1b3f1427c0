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
std::string AskKey(door::Session& s) {
  const door::Answer answer = door::LineInput(s, {.place = {22, 1},
                                                  .maxLength = 1,
                                                  .autoEnter = true,
                                                  .timeout = 180,
                                                  .echo = false});
  return terminal::UpperCase(answer.text);
}

// The all-time high as it stands on disk now: another node may have set
// it, or run the weekly reset, since this session read it.
void ReloadHighScore(platform::Disk& disk, GameState& game) {
  if (!FileExists(disk, kHighFile)) return;
  TakeHigh(game, ReadHighScore(disk, HighPart::kWhole, where::kHighRead));
}

void SaveHighScore(platform::Disk& disk, const GameState& game) {
  WriteHighScore(disk, HighOf(game), where::kHighNew);
}

}  // namespace

bool FinishSession(Session& g) {
  const std::string& callerName = g.callerName;
  PrintCentred(g.door, "Your final score is " + MoneyText(g.game.Wallet), 14, 1, false);
  PrintCentred(g.door, "^--^ Checking Scores ^--^", 14, 2, true);

  WritePlayerBack(g);

  // An equal score leaves the holder as he is. The comparison and the
  // rewrite are one step under the nodes' lock, against the file as it is.
  bool newHigh = false;
  {
    DataLock lock(g.door.sys, where::kHighLock);
    ReloadHighScore(g.disk(), g.game);
    if (g.game.Wallet > g.game.HighScore) {
      g.game.HighName = callerName;
      g.game.HighScore = g.game.Wallet;
      g.game.HighDate = g.clock().DateText();
      SaveHighScore(g.disk(), g.game);
      newHigh = true;
    }
  }
  if (newHigh)
    PrintCentred(g.door, "^--^ A NEW HIGH SCORE!! CONGRATULATIONS!! ^--^", 10, 4,
                 true);

  PrintCentred(g.door, "^--^ Generating Bulletins ^--^", 15, 5, true);
  // The web page names the BBS as the farewell does; a local game, which
  // has no BBS of its own, leaves it to spfort.cfg.
  bulletin::WriteBulletins(g.door.sys, g.game.Wallet, callerName, g.game.ColorBulletinPath,
                           g.game.MonoBulletinPath,
                           door::LocalCommand(g.door) ? std::string() : g.door.door.BbsName);
  if (g.game.InLeague) LeagueSessionEnd(g, g.game.Wallet, callerName);

  if (g.game.PlaysLeftToday > 0) {
    PrintCentred(g.door, "Would you like to play another round?? (`Y`/^N^)", 15, 14,
                 true);
    // Any other key, the idle answer included, waits for another key.
    for (;;) {
      const std::string answer = AskKey(g.door);
      if (answer == "Y") return true;
      if (answer == "N") break;
    }
  }

  PrintCentred(g.door, "Would you like to view the %^TOP TEN^ (Y/N)", 15, 15, true);
  if (AskKey(g.door) == "Y")
    door::ShowFile(g.door, "local.bul", {.pressEnterAfter = true});
  door::ClearScreen(g.door, 0);
  door::LeaveDoor(g.door, "Y");
}

}  // namespace game
