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

void ShowHighScores(const Session& g) {
  door::ShowFile(g.door, "sf11.dat");
  PrintAt(g.door, g.game.HighName, 15, 0, 10, 44);
  PrintAt(g.door, MoneyText(g.game.HighScore), 15, 0, 11, 44);
  PrintAt(g.door, g.game.HighDate, 15, 0, 12, 44);
  PrintAt(g.door, g.game.LastWinnerName, 15, 0, 16, 44);
  PrintAt(g.door, MoneyText(g.game.LastWinnerScore), 15, 0, 17, 44);
  door::PressEnter(g.door);
}

// Reads one command key and acts on it. Keys that mean nothing in the
// current play mode fall through to "anything else": the prompt again.
Step CommandPrompt(Session& g) {
  BlankAt(g.door, 2, 12, 0, 22, 34);
  PrintAt(g.door, "", 12, 0, 22, 34);
  const door::Answer asked = door::LineInput(
      g.door, {.maxLength = 1, .autoEnter = true, .timeout = 180, .echoFg = 7});
  const std::string& answer = asked.text;
  const std::string key = terminal::UpperCase(answer);
  const bool standard = g.game.PlayMode == 1;
  const bool custom = g.game.PlayMode == 2;

  if (key == "E" && custom) {
    EnterCustomBet(g);
    return Step::Spin;
  }
  if (key == "H") {
    if (standard) door::ShowFile(g.door, "sf4.dat", {.pressEnterAfter = true});
    if (custom) door::ShowFile(g.door, "sf10.dat", {.pressEnterAfter = true});
    return Step::DrawScreen;
  }
  if (key == "Q") return Step::End;
  if (key == "P") {
    door::ShowFile(g.door, custom ? "sf7.dat" : "sf6.dat", {.pressEnterAfter = true});
    return Step::DrawScreen;
  }
  if (key == "R") return Step::DrawScreen;
  if (key == "S") {
    RepeatBet(g);
    return Step::Spin;
  }
  if (key == "V") {
    ShowHighScores(g);
    return Step::DrawScreen;
  }
  if ((answer == "1" || answer == "2" || answer == "3") && standard) {
    TakeStandardBet(g.game, answer);
    return Step::Spin;
  }
  if (asked.timedOut) door::LeaveDoor(g.door, "Y");  // the caller stayed idle
  return Step::Prompt;
}

// One pull with the bet already set; with no spins left the session ends
// instead and the bet is not played.
Step Spin(Session& g) {
  g.game.PlaysLeft -= 1;
  if (g.game.PlaysLeft < 0) return Step::End;
  SpinReels(g);
  EvaluateSpin(g);
  return Step::Refresh;
}

}  // namespace

void PlaySession(Session& g) {
  Step step = Step::DrawScreen;
  for (;;) {
    switch (step) {
      case Step::DrawScreen:
        DrawGameScreen(g);
        step = Step::Refresh;
        break;
      case Step::Refresh:
        StatusRefresh(g);
        step = g.game.Wallet <= 0 ? Step::End : Step::Prompt;
        break;
      case Step::Prompt:
        step = CommandPrompt(g);
        break;
      case Step::Spin:
        step = Spin(g);
        break;
      case Step::End:
        EndSession(g);
        return;
    }
  }
}

// The figures of the game screen brought up to date, the jackpot grown by
// one step. With the wallet empty it shows the out-of-money screen instead;
// the session then ends (PlaySession looks at the wallet).
void StatusRefresh(Session& g) {
  BlankAt(g.door, 19, 12, 0, 21, 34);
  if (g.game.Wallet <= 0) {
    door::ShowFile(g.door, "sf9.dat", {.pressEnterAfter = true});
    door::ClearScreen(g.door, 0);
    return;
  }
  // Each figure's place is emptied to its full width first: a total going
  // from "$2.50" to "$3" would otherwise keep the old ".50" beside it, and
  // a jackpot won at the ceiling is wider than the one that follows.
  BlankAt(g.door, kTotalWidth, 12, 0, 3, 26);
  PrintAt(g.door, MoneyText(g.game.TotalWon), 12, 0, 3, 26);
  BlankAt(g.door, kTotalWidth, 12, 0, 3, 53);
  PrintAt(g.door, MoneyText(g.game.TotalLost), 12, 0, 3, 53);
  BlankAt(g.door, 19, 12, 0, 16, 40);
  PrintAt(g.door, MoneyText(g.game.Wallet), 10, 0, 16, 40);
  GrowJackpot(g.game);
  BlankAt(g.door, kJackpotWidth, 12, 0, 5, 44);
  g.game.JackpotText = MoneyText(g.game.Jackpot);
  PrintAt(g.door, g.game.JackpotText, 12, 0, 5, 44);
}

void EndSession(Session& g) {
  door::ClearScreen(g.door, 0);
  SaveJackpot(g);
}

}  // namespace game
