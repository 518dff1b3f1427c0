// entry.cpp -- the UTILITY / LEAGUE / DOCTOR / LOCAL / door dispatch.
#include "entry.h"

#include <cstdio>

#include "doctor/doctor.h"
#include "door/door.h"
#include "game/game.h"
#include "terminal/text.h"
#include "utility/utility.h"

namespace entry {

std::string NormaliseCommandLine(const std::string& tail) {
  size_t start = tail.find_first_not_of(' ');
  return start == std::string::npos ? "" : terminal::UpperCase(tail.substr(start));
}

bool IsDoctor(const std::string& tail, std::string* rest) {
  const std::string cmd = NormaliseCommandLine(tail);
  if (cmd != "DOCTOR" && cmd.rfind("DOCTOR ", 0) != 0) return false;
  if (rest != nullptr) *rest = tail.substr(tail.find_first_not_of(' ') + 6);
  return true;
}

bool IsDoorRun(const std::string& tail) {
  std::string rest;
  // DOCTOR alone checks the game directory at the program's own terminal;
  // with a door's command line after it, the door's lines are settled.
  if (IsDoctor(tail, &rest)) return !NormaliseCommandLine(rest).empty();
  const std::string cmd = NormaliseCommandLine(tail);
  if (cmd == "UTILITY") return false;
  door::Door.CommandLine = cmd;
  return !door::LocalCommand();
}

int RunLeague(const std::string& args) {
  std::string out, err;
  const int code = game::RunLeagueCommand(args, &out, &err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

void RunProgram(const std::string& tail) {
  const std::string cmd = NormaliseCommandLine(tail);
  if (cmd == "UTILITY") throw door::ProgramExit{utility::RunUtility()};
  std::string rest;
  if (IsDoctor(tail, &rest)) throw door::ProgramExit{doctor::RunDoctor(rest)};
  door::Door.CommandLine = cmd;
  size_t start = tail.find_first_not_of(' ');
  door::Door.CommandTail = start == std::string::npos ? "" : tail.substr(start);
  game::RunGame();
}

}  // namespace entry
