// play_loop.cpp -- one session at the machine: the status refresh, the
// command keys, the spins, the high-score view and the end of the session.
// The session is one loop over its states, so however long a caller plays
// the stack stays flat.
#include <string>

#include "door/door.h"
#include "game/game.h"
#include "game/screen_print.h"
#include "terminal/text.h"

namespace game {
namespace {

// Widths of the places the game screen leaves for the totals and the
// jackpot (columns 26-45 and 53-72 of row 3, 44-58 of row 5).
constexpr int kTotalWidth = 20, kJackpotWidth = 15;

// Where the session goes next.
enum class Step { DrawScreen, Refresh, Prompt, Spin, End };

void ShowHighScores() {
  door::ShowFile("sf11.dat", 0, 1);
  PrintAt(Game.HighName, 15, 0, 10, 44);
  PrintAt(MoneyText(Game.HighScore), 15, 0, 11, 44);
  PrintAt(Game.HighDate, 15, 0, 12, 44);
  PrintAt(Game.LastWinnerName, 15, 0, 16, 44);
  PrintAt(MoneyText(Game.LastWinnerScore), 15, 0, 17, 44);
  door::PressEnter();
}

// Reads one command key and acts on it. Keys that mean nothing in the
// current play mode fall through to "anything else": the prompt again.
Step CommandPrompt() {
  BlankAt(2, 12, 0, 22, 34);
  PrintAt("", 12, 0, 22, 34);
  const door::Answer asked =
      door::LineInput({.maxLength = 1, .autoEnter = true, .timeout = 180, .echoFg = 7});
  const std::string& answer = asked.text;
  const std::string key = terminal::UpperCase(answer);
  const bool standard = Game.PlayMode == 1;
  const bool custom = Game.PlayMode == 2;

  if (key == "E" && custom) {
    EnterCustomBet();
    return Step::Spin;
  }
  if (key == "H") {
    if (standard) door::ShowFile("sf4.dat", 1, 1);
    if (custom) door::ShowFile("sf10.dat", 1, 1);
    return Step::DrawScreen;
  }
  if (key == "Q") return Step::End;
  if (key == "P") {
    door::ShowFile(custom ? "sf7.dat" : "sf6.dat", 1, 1);
    return Step::DrawScreen;
  }
  if (key == "R") return Step::DrawScreen;
  if (key == "S") {
    RepeatBet();
    return Step::Spin;
  }
  if (key == "V") {
    ShowHighScores();
    return Step::DrawScreen;
  }
  if ((answer == "1" || answer == "2" || answer == "3") && standard) {
    TakeStandardBet(answer);
    return Step::Spin;
  }
  if (asked.timedOut) door::LeaveDoor("Y");  // the caller stayed idle
  return Step::Prompt;
}

// One pull with the bet already set; with no spins left the session ends
// instead and the bet is not played.
Step Spin() {
  Game.PlaysLeft -= 1;
  if (Game.PlaysLeft < 0) return Step::End;
  SpinReels();
  EvaluateSpin();
  return Step::Refresh;
}

}  // namespace

void PlaySession() {
  Step step = Step::DrawScreen;
  for (;;) {
    switch (step) {
      case Step::DrawScreen:
        DrawGameScreen();
        step = Step::Refresh;
        break;
      case Step::Refresh:
        StatusRefresh();
        step = Game.Wallet <= 0 ? Step::End : Step::Prompt;
        break;
      case Step::Prompt:
        step = CommandPrompt();
        break;
      case Step::Spin:
        step = Spin();
        break;
      case Step::End:
        EndSession();
        return;
    }
  }
}

// The figures of the game screen brought up to date, the jackpot grown by
// one step. With the wallet empty it shows the out-of-money screen instead;
// the session then ends (PlaySession looks at the wallet).
void StatusRefresh() {
  BlankAt(19, 12, 0, 21, 34);
  if (Game.Wallet <= 0) {
    door::ShowFile("sf9.dat", 1, 1);
    door::ClearScreen(0);
    return;
  }
  // Each figure's place is emptied to its full width first: a total going
  // from "$2.50" to "$3" would otherwise keep the old ".50" beside it, and
  // a jackpot won at the ceiling is wider than the one that follows.
  BlankAt(kTotalWidth, 12, 0, 3, 26);
  PrintAt(MoneyText(Game.TotalWon), 12, 0, 3, 26);
  BlankAt(kTotalWidth, 12, 0, 3, 53);
  PrintAt(MoneyText(Game.TotalLost), 12, 0, 3, 53);
  BlankAt(19, 12, 0, 16, 40);
  PrintAt(MoneyText(Game.Wallet), 10, 0, 16, 40);
  GrowJackpot();
  BlankAt(kJackpotWidth, 12, 0, 5, 44);
  Game.JackpotText = MoneyText(Game.Jackpot);
  PrintAt(Game.JackpotText, 12, 0, 5, 44);
}

void EndSession() {
  door::ClearScreen(0);
  SaveJackpot();
}

}  // namespace game
