// entry.h -- the program's entry: by its command line the sysop's set-up
// utility, the local game for the sysop, or the game as a door for a caller.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace entry {

// The command tail: trimmed at the front, letters a-z upper-cased.
std::string NormaliseCommandLine(const std::string& tail);
// The command line starts with the word DOCTOR (any case): the check of
// the installation; `rest` gets what follows it, as the door would get it.
bool IsDoctor(const std::string& tail, std::string* rest);
// The command line starts the game as a door (neither UTILITY nor a local
// game): the caller's connection and the sysop's terminal are then settled
// by the door's start-up.
bool IsDoorRun(const std::string& tail);
// `spfort LEAGUE ...` with the words after LEAGUE, on the services `sys`:
// prints what the command says on standard output and error; the exit
// code.
int RunLeague(platform::Services& sys, const std::string& args);
// The program's options, words beginning with "--" (and -h) anywhere on
// the command line: never a file name. --help and -h put the usage in
// *out and give 0, --version the version and 0; any other is refused
// with the usage in *err and 2. -1 when the line holds no option.
int RunOptions(const std::vector<std::string>& words, std::string* out, std::string* err);
// The commands and the door-entry forms, one screen.
std::string UsageText();
// The whole program on the services `sys`, in a door session of its own
// (DOCTOR in its own). Ends by throwing door::ProgramExit.
[[noreturn]] void RunProgram(platform::Services& sys, const std::string& tail);

}  // namespace entry
