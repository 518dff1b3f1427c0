// utility.h -- the sysop's set-up utility: the numbered menu, the resets,
// the local switches and the two configuration editors. Works on the local
// console and the game directory only.
#pragma once

namespace utility {

// Runs the menu until the sysop quits; a file failure ends it with a plain
// message. Returns the program's exit code.
int RunUtility();

}  // namespace utility
