// reels.cpp -- the game screen and the four reels painted on it.
#include "game/game.h"

namespace game {

Symbol SymbolOf(int) { return Symbol::Cherry; }
void DrawGameScreen() {}
void SpinReels() {}
void DrawSymbol(int, Symbol) {}

}  // namespace game
