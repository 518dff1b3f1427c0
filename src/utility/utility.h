// utility.h -- the sysop's set-up utility: the numbered menu, the resets,
// the local switches and the two configuration editors. Works on the local
// console and the game directory only.
#pragma once

#include "platform/platform.h"

namespace utility {

// Runs the menu until the sysop quits, on the local console and the game
// directory of `sys`; a file failure ends it with a plain message. Returns
// the program's exit code.
int RunUtility(platform::Services& sys);

}  // namespace utility
