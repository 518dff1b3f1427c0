// entry.h -- the program's entry: by its command line the sysop's set-up
// utility, the local game for the sysop, or the game as a door for a caller.
#pragma once

#include <string>

namespace entry {

// The command tail: trimmed at the front, letters a-z upper-cased.
std::string NormaliseCommandLine(const std::string& tail);
// The command line starts the game as a door (neither UTILITY nor a local
// game): the caller's connection and the sysop's terminal are then settled
// by the door's start-up.
bool IsDoorRun(const std::string& tail);
// `spfort LEAGUE ...` with the words after LEAGUE: prints what the command
// says on standard output and error; the exit code.
int RunLeague(const std::string& args);
// The whole program once the platform is up. Ends by throwing
// door::ProgramExit.
[[noreturn]] void RunProgram(const std::string& tail);

}  // namespace entry
