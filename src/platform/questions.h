// questions.h -- plain questions on the local console, for the parts of the
// program that run before (or without) the door layer: the sysop's utility
// and the log-on of a local game. CP437 text straight to the console,
// which is in raw mode, so lines end with CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The next key of the local keyboard, waiting in the clock for it.
Key NextKey(Services& sys);
// One field typed on the local keyboard after `prompt`, ended by Enter and
// echoed. Backspace erases the last character; other control keys, extended
// keys and bytes of 128 and up are ignored.
std::string Ask(Services& sys, std::string_view prompt);

}  // namespace platform
