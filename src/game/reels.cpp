// reels.cpp -- the game screen and the four reels painted on it. Each reel
// window is 11 columns by rows 7 to 12 on light grey; the symbols are
// pictures of CP437 full blocks.
#include <string>

#include "door/door.h"
#include "game/game.h"
#include "game/screen_print.h"

namespace game {
namespace {

constexpr int kReelLeft[4] = {16, 28, 40, 52};
constexpr int kWindowTop = 7, kWindowBottom = 12, kWindowWidth = 11;
constexpr int kWindowBg = 7;

std::string Blocks(int count) { return std::string(count, '\xDB'); }

void Paint(door::Session& s, const std::string& text, int fg, int row, int col) {
  PrintAt(s, text, fg, kWindowBg, row, col);
}

}  // namespace

Symbol SymbolOf(int stop) {
  if (stop >= 1 && stop <= 5) return Symbol::Cherry;
  if (stop >= 6 && stop <= 8) return Symbol::Lemon;
  if (stop == 9 || stop == 20) return Symbol::JackPot;
  if (stop >= 10 && stop <= 12) return Symbol::SingleBar;
  if (stop >= 13 && stop <= 14) return Symbol::DoubleBar;
  if (stop >= 15 && stop <= 16) return Symbol::TripleBar;
  return Symbol::Grape;  // 17 to 19; stops are always 1 to 20
}

void DrawGameScreen(const Session& g) {
  door::ShowFile(g.door, g.game.PlayMode == 2 ? "sf5.dat" : "sf1.dat");
  // A frame that could not be shown leaves the old screen standing: the
  // figures' places are emptied first, as wherever a figure is printed over.
  BlankAt(g.door, 5, 12, 0, 3, 12);
  PrintAt(g.door, NumberText(g.game.PlaysLeft), 12, 0, 3, 12);
  BlankAt(g.door, 19, 12, 0, 16, 40);
  PrintAt(g.door, MoneyText(g.game.Wallet), 10, 0, 16, 40);
}

void SpinReels(Session& g) {
  BlankAt(g.door, 5, 10, 0, 3, 12);
  PrintAt(g.door, NumberText(g.game.PlaysLeft), 12, 0, 3, 12);
  PrintAt(g.door, g.game.JackpotText, 12, 0, 5, 44);
  BlankAt(g.door, 15, 12, 0, 14, 34);
  for (int row = kWindowTop; row <= kWindowBottom; ++row) {
    for (int left : kReelLeft) BlankAt(g.door, kWindowWidth, 12, kWindowBg, row, left);
  }
  for (int& stop : g.game.ReelStop) stop = int(NextRandom(g.game.Random) * 20 + 1);
  for (int reel = 1; reel <= 4; ++reel) {
    DrawSymbol(g.door, reel, SymbolOf(g.game.ReelStop[reel - 1]));
  }
}

void DrawSymbol(door::Session& s, int reel, Symbol symbol) {
  if (reel < 1 || reel > 4) return;
  const int x = kReelLeft[reel - 1];
  switch (symbol) {
    case Symbol::Cherry:
      Paint(s, Blocks(1), 2, 7, x + 5);
      Paint(s, Blocks(5), 4, 8, x + 3);
      Paint(s, Blocks(7), 4, 9, x + 2);
      Paint(s, Blocks(7), 4, 10, x + 2);
      Paint(s, Blocks(5), 4, 11, x + 3);
      Paint(s, "Cherry", 4, 12, x + 2);
      break;
    case Symbol::Lemon:
      Paint(s, Blocks(5), 14, 8, x + 3);
      Paint(s, Blocks(7), 14, 9, x + 2);
      Paint(s, Blocks(7), 14, 10, x + 2);
      Paint(s, Blocks(5), 14, 11, x + 3);
      Paint(s, "Lemon", 14, 12, x + 3);
      break;
    case Symbol::JackPot:
      // The bell rings on the caller's side once per JackPot shown.
      door::ColorPrint(s, "Jack Pot!", {.fg = 5, .bg = kWindowBg, .beep = true},
                       door::Place{7, x + 1});
      for (int row = 8; row <= 11; ++row) Paint(s, "$       $", 10, row, x + 1);
      Paint(s, "Jack Pot!", 5, 12, x + 1);
      break;
    case Symbol::SingleBar:
      Paint(s, Blocks(9), 8, 9, x + 1);
      Paint(s, "BAR", 8, 12, x + 4);
      break;
    case Symbol::DoubleBar:
      Paint(s, Blocks(9), 8, 8, x + 1);
      Paint(s, Blocks(9), 8, 10, x + 1);
      Paint(s, "BAR", 8, 12, x + 4);
      break;
    case Symbol::TripleBar:
      Paint(s, Blocks(9), 8, 7, x + 1);
      Paint(s, Blocks(9), 8, 9, x + 1);
      Paint(s, Blocks(9), 8, 11, x + 1);
      Paint(s, "BAR", 8, 12, x + 4);
      break;
    case Symbol::Grape:
      Paint(s, Blocks(7), 5, 8, x + 2);
      Paint(s, Blocks(9), 5, 9, x + 1);
      Paint(s, Blocks(9), 5, 10, x + 1);
      Paint(s, Blocks(7), 5, 11, x + 2);
      Paint(s, "Grape", 5, 12, x + 3);
      break;
  }
}

}  // namespace game
