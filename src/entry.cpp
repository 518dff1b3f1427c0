// entry.cpp -- the UTILITY / LEAGUE / DOCTOR / LOCAL / door dispatch.
#include "entry.h"

#include <cstdio>

#include "doctor/doctor.h"
#include "door/door.h"
#include "door/session.h"
#include "game/game.h"
#include "terminal/text.h"
#include "spfort_version.h"
#include "utility/utility.h"

namespace entry {

// Only leading blanks are dropped; blanks at the end stay, so a comparison with the whole result
// needs an exact match. An empty or all-blank tail gives an empty string.
std::string NormaliseCommandLine(const std::string& tail) {
  size_t start = tail.find_first_not_of(' ');
  return start == std::string::npos ? "" : terminal::UpperCase(tail.substr(start));
}

bool IsDoctor(const std::string& tail, std::string* rest) {
  const std::string cmd = NormaliseCommandLine(tail);
  // The blank after the word keeps a longer first word, such as DOCTORS.SYS, from being taken for
  // the command.
  if (cmd != "DOCTOR" && cmd.rfind("DOCTOR ", 0) != 0) return false;
  // Cut from the raw tail, not from cmd, so a file name keeps its case: "  doctor Door.sys /fd"
  // gives " Door.sys /fd", the 6 being the length of DOCTOR. The match above proves a non-blank
  // exists, so the search cannot fail here.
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
  // The same test as the door's: LOCAL as a word of its own.
  for (const std::string& word : terminal::Words(cmd))
    if (word == "LOCAL") return false;
  // An empty command line ends up here too and counts as a door run.
  return true;
}

std::string UsageText() {
  // SPFORT_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  return "Spinfortune! " SPFORT_VERSION ", a slot-machine door for BBSes. Run it in the game\n"
         "directory (the folder install.sh made), as the user the BBS runs doors as.\n"
         "\n"
         "The door, as a BBS starts it for a caller:\n"
         "  spfort DROPFILE /FD       the caller on standard input and output; DROPFILE\n"
         "                            is the BBS's DOOR32.SYS, DOOR.SYS, DORINFOx.DEF...\n"
         "  spfort SPFORT.CFG /FD     the same, spfort.cfg naming the drop file\n"
         "  spfort DROPFILE           the caller on the drop file's socket or COM port\n"
         "\n"
         "The sysop's commands:\n"
         "  spfort LOCAL              a game on this terminal (asks for the name)\n"
         "  spfort UTILITY            resets, local switches, the .cfg files\n"
         "  spfort DOCTOR             checks the game directory and the installation\n"
         "  spfort DOCTOR DROPFILE /FD  in a door entry: how the BBS starts the door\n"
         "  spfort WATCH [N]          the sysop's screen of the door on node N\n"
         "  spfort LEAGUE             the league: toss what came in, write what goes out\n"
         "  spfort LEAGUE KEYGEN      this board's league key pair\n"
         "  spfort LEAGUE KEY         this board's member line for league.cfg, again\n"
         "  spfort LEAGUE STATUS      this board's view of the league\n"
         "  spfort --help, -h         this text\n"
         "  spfort --version          the program's version\n"
         "\n"
         "The door entry of each BBS: the contrib folder of the installed share/spfort.\n";
}

int RunOptions(const std::vector<std::string>& words, std::string* out, std::string* err) {
  const std::string* option = nullptr;
  for (const std::string& word : words)
    if (word == "-h" || word.rfind("--", 0) == 0) {
      // The first option decides: "--version --help" prints the version. The pointer refers into
      // the caller's vector, which outlives its use here.
      option = &word;
      break;
    }
  if (option == nullptr) return -1;
  // Options are compared as typed, so "--HELP" is refused as unknown, and so is a bare "--".
  if (*option == "--help" || *option == "-h") {
    *out = UsageText();
    return 0;
  }
  if (*option == "--version") {
    *out = "spfort " SPFORT_VERSION "\n";
    return 0;
  }
  *err = "spfort: unknown option " + terminal::ControlsAsBlanks(*option) + "\n\n" + UsageText();
  return 2;
}

int RunLeague(platform::Services& sys, const std::string& args) {
  std::string out, err;
  const int code = game::RunLeagueCommand(sys, args, &out, &err);
  // Written by length after the command has finished, so all of the output comes before any of the
  // errors, whatever order they arose in.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

void RunProgram(platform::Services& sys, const std::string& tail) {
  const std::string cmd = NormaliseCommandLine(tail);
  // The utility runs to its end before the throw; its result travels as the exit code.
  if (cmd == "UTILITY") throw door::ProgramExit{utility::RunUtility(sys)};
  std::string rest;
  if (IsDoctor(tail, &rest)) throw door::ProgramExit{doctor::RunDoctor(sys, rest)};
  // LOCAL has no branch of its own and goes this way as well. The session gets the raw tail, with
  // the case of a drop file's name intact.
  door::Session session(sys, {.tail = tail, .usage = UsageText()});
  game::RunGame(session);
}

}  // namespace entry
