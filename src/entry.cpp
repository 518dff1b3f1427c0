// entry.cpp -- the UTILITY / LEAGUE / LOCAL / door dispatch.
#include "entry.h"

#include <cstdio>

#include "door/door.h"
#include "game/game.h"
#include "league/league.h"
#include "terminal/text.h"
#include "utility/utility.h"

namespace entry {

// IsDoorRun and RunProgram normalise the tail alike, so both recognise UTILITY by the same test;
// the utility's exit code leaves as a thrown door::ProgramExit, a league command's as a return
// value.
std::string NormaliseCommandLine(const std::string& tail) {
  size_t start = tail.find_first_not_of(' ');
  return start == std::string::npos ? "" : terminal::UpperCase(tail.substr(start));
}

bool IsDoorRun(const std::string& tail) {
  const std::string cmd = NormaliseCommandLine(tail);
  if (cmd == "UTILITY") return false;
  // LocalCommand takes no argument, so the shared door state must be set first; this query
  // therefore changes it.
  door::Door.CommandLine = cmd;
  return !door::LocalCommand();
}

int RunLeague(const std::string& args) {
  std::string out, err;
  const int code = league::RunCommand(args, &out, &err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

void RunProgram(const std::string& tail) {
  const std::string cmd = NormaliseCommandLine(tail);
  if (cmd == "UTILITY") throw door::ProgramExit{utility::RunUtility()};
  door::Door.CommandLine = cmd;
  size_t start = tail.find_first_not_of(' ');
  // Keeps the letters as typed: "  Local Bob" gives CommandLine "LOCAL BOB" but CommandTail "Local
  // Bob".
  door::Door.CommandTail = start == std::string::npos ? "" : tail.substr(start);
  game::RunGame();
}

}  // namespace entry
