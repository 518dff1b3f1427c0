// doctor.h -- spfort DOCTOR: the sysop's check of an installation. Given
// in a BBS's door entry in place of the program's usual first word, it
// shows the caller (and writes to doctor.log in the game directory) how
// the door was started and what the door makes of it: the command line,
// the descriptors and terminal modes, the lines the door would choose and
// why, the drop file and its contradictions, the game directory, the BBS
// it recognises and the door entry to use for it. It changes nothing but
// doctor.log.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace doctor {

// The whole check, on the platform in Sys(). `tail` is the command line
// after the word DOCTOR, as the door would get it (empty: a check of the
// game directory at a terminal). Waits for a key (at most 60 s) and
// returns the exit code, always 0.
int RunDoctor(const std::string& tail);

// ---- Pieces, for tests ---------------------------------------------------

// Bytes made safe for any screen and for the log: printable ASCII as it
// is, every other byte (control bytes, ESC, DEL, bytes above 127) as \xNN.
std::string Shown(const std::string& bytes);

// The environment variables a BBS sets for its doors (and the door's own).
bool BbsVariable(const std::string& name);

// What the drop file and the descriptors say, for the contradictions.
struct DropFacts {
  int dropFileType = 0;
  int commType = -1;          // DOOR32.SYS only; -1 otherwise
  int commHandle = -1;
  bool handleOpen = false;    // the handle is an open descriptor here
  bool handleIsSocket = false;
  bool handleIsTerminal = false;
  bool local = false;         // the drop file makes the session local
  bool stdioSwitch = false;   // "/FD" on the command line
  bool stdinIsLine = false;   // standard input is a socket, pipe or terminal
  int minutesLeft = 0;
  std::string callerName;
};
// One plain sentence for each contradiction found; none when all agree.
std::vector<std::string> DropFileWarnings(const DropFacts& facts);

// The BBS recognised from its environment variables, the drop file's path
// and (DOOR32.SYS) its line 4; empty name when none is.
struct Recognised {
  std::string bbs;  // "Synchronet", "Mystic", "ENiGMA 1/2", "WWIV", "Talisman", "Magicka"
  std::string why;
};
Recognised RecogniseBbs(const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& dropFilePath,
                        const std::string& door32SoftwareLine);

// The door entry that works for the BBS, with the program's path and the
// game directory filled in; empty for a BBS without one.
std::vector<std::string> DoorEntry(const std::string& bbs, const std::string& program,
                                   const std::string& gameDir);
// The BBSes that have an entry, in the order of the README's table.
std::vector<std::string> KnownBbses();

}  // namespace doctor
