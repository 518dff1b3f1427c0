// doctor.h -- spfort DOCTOR: the sysop's check of an installation. Alone
// at a terminal it checks the game directory it is run in; put in a BBS's
// door entry after the program, before the door's arguments, it also
// shows how the door was started and what the door makes of it: the
// command line, the descriptors and terminal modes, the lines the door
// would choose and why, the drop file and its contradictions, the BBS it
// recognises and whether the door entry in use is right. The report
// opens with the verdict, "Ready" or the problems found, each with the
// one command or setting that mends it, then one line per check; it goes
// to the caller, the sysop and doctor.log in the game directory. It
// changes nothing but doctor.log.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "door/dropfiles/drop_format.h"
#include "platform/platform.h"

namespace doctor {

// The whole check, on the services `sys`. `tail` is the command line
// after the word DOCTOR, as the door would get it (empty: a check of the
// game directory at a terminal). Shows the report a screen at a time, a
// key between screens, all within 60 s; returns the exit code: 0 when the
// installation is ready, 1 when a problem was found.
int RunDoctor(platform::Services& sys, const std::string& tail);

// ---- Pieces, for tests ---------------------------------------------------

// One check: what was found, in the sysop's words, and for a problem or a
// warning the one command or setting that mends it. A warning does not
// keep the door from working (a placeholder still shipped, a name the top
// ten cuts); a problem does.
struct Finding {
  enum class Mark { kPass, kWarning, kProblem };
  Mark mark = Mark::kPass;
  std::string text;
  std::string fix;
};
// The report's opening: the verdict ("Ready." or "N problems:") with each
// problem and its fix, then one line per check with its mark.
std::vector<std::string> VerdictLines(const std::vector<Finding>& findings);

// A variable whose value is a secret: its name holds PASS, PW, KEY, SECRET
// or TOKEN (in any letter case). Its value is never shown.
bool SecretVariable(const std::string& name);

// Bytes made safe for any screen and for the log: printable ASCII as it
// is, every other byte (control bytes, ESC, DEL, bytes above 127) as \xNN.
std::string Shown(const std::string& bytes);

// The environment variables a BBS sets for its doors (and the door's own).
bool BbsVariable(const std::string& name);

// What the drop file and the descriptors say, for the contradictions.
struct DropFacts {
  door::DropFormat dropFileType = door::DropFormat::kNone;
  int commType = -1;          // DOOR32.SYS only; -1 otherwise
  int commHandle = -1;
  bool handleOpen = false;    // the handle is an open descriptor here
  bool handleIsSocket = false;
  bool handleIsTerminal = false;
  bool local = false;         // the drop file makes the session local
  bool stdioSwitch = false;   // "/FD" on the command line
  bool stdinIsLine = false;   // standard input is a socket, pipe or terminal
  bool callerOnStdio = false; // the door plays on standard input and output, and they are a line
  bool planUsesHandle = false;  // the door plays on the drop file's handle
  // ... a socket that comm type 0 names, standard input and output being
  // no line (WWIV's exec mode "none")
  bool inheritedSocket = false;
  int minutesLeft = 0;
  std::string callerName;
};
// A finding for each contradiction (a problem where the door would not
// reach the caller as the BBS means it, else a warning); none when all
// agree.
std::vector<Finding> DropFileWarnings(const DropFacts& facts);

// The BBS recognised from its environment variables, the drop file's path
// and (DOOR32.SYS) its line 4; empty name when none is.
struct Recognised {
  // "Synchronet", "Mystic", "ENiGMA\xAB" (code page 437), "WWIV", "Talisman",
  // "Magicka"
  std::string bbs;
  std::string why;
};
Recognised RecogniseBbs(const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& dropFilePath,
                        const std::string& door32SoftwareLine);

// The door entry that works for the BBS, with the program's path and the
// game directory filled in; empty for a BBS without one. Synchronet has
// two: "Synchronet" (standard I/O) and "Synchronet socket".
std::vector<std::string> DoorEntry(const std::string& bbs, const std::string& program,
                                   const std::string& gameDir);
// The BBSes that have an entry, in the order of the README's table.
std::vector<std::string> KnownBbses();

}  // namespace doctor
