// doctor_rules.cpp -- what the installation check concludes from what it
// saw: safe text, the BBS's variables, the drop file's contradictions, the
// BBS recognised and the door entry that works for it (the entries of the
// README's door-start table and of contrib/).
#include <cstdio>

#include "doctor/doctor.h"
#include "gamedata/game_directory.h"
#include "terminal/text.h"

namespace doctor {

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return terminal::UpperCase(text).find(terminal::UpperCase(part)) != std::string::npos;
}

// Replaces by exact marker, so other braces, such as {dropFilePath} in the ENiGMA entry, reach the
// sysop untouched. The numbers 9 and 6 in the calls are the lengths of "{program}" and "{game}"
// and must change with the markers.
std::string Filled(std::string line, const std::string& programPath,
                   const std::string& gameDir) {
  // Quoted before it is put in, because most entries are command lines in which a blank in the
  // path would otherwise split the word.
  const std::string program = gamedata::ShellWord(programPath);
  // A placeholder in angle brackets stays as it is, for the sysop to fill in.
  const std::string game = gameDir.rfind('<', 0) == 0 ? gameDir : gamedata::ShellWord(gameDir);
  for (size_t at; (at = line.find("{program}")) != std::string::npos;)
    line.replace(at, 9, program);
  for (size_t at; (at = line.find("{game}")) != std::string::npos;)
    line.replace(at, 6, game);
  return line;
}

// `bbs` is the key DoorEntry compares in full, so its spelling must agree with the names
// RecogniseBbs returns; otherwise a recognised BBS would get no entry.
struct Entry {
  const char* bbs;
  std::vector<const char*> lines;
};

// The same entries as contrib/ holds, {program} and {game} filled in.
const std::vector<Entry>& Entries() {
  // Built once, at the first call; the order here is the order KnownBbses returns. Entries that
  // put the caller on standard input and output carry /FD, while "Synchronet socket" (I/O
  // Method=Socket) and Magicka (stdio = false) go without it.
  static const std::vector<Entry> kEntries = {
      {"Synchronet",
       {"SCFG, External Programs, Online Programs: Native Executable/Script=Yes,",
        "I/O Method=Standard, BBS Drop File Type=Door32.sys,",
        "Command Line: {program} %f /FD",
        "Start-up Directory: {game}"}},
      {"Synchronet socket",
       {"SCFG, External Programs, Online Programs: Native Executable/Script=Yes,",
        "I/O Method=Socket, BBS Drop File Type=Door32.sys,",
        "Command Line: {program} %f",
        "Start-up Directory: {game}"}},
      {"Mystic",
       {"Menu command D3, Data: cd {game} && exec {program} %Pdoor32.sys /FD"}},
      {"ENiGMA\xAB",
       {"Menu entry, module abracadabra (contrib/enigma/menu-entry.hjson):",
        "cmd: {program}, cwd: {game}, args: [ \"{dropFilePath}\", \"/FD\" ],",
        "dropFileType: DOOR, io: stdio, encoding: cp437"}},
      {"WWIV",
       {"ChainEdit: Filename: cd {game} && exec {program} %E /FD, Exec Mode: STDIO"}},
      {"Talisman",
       {"Menu item RUNDOOR, data: {game}/spfort.sh, a script (chmod +x) of:",
        "#!/bin/sh",
        "cd {game} && exec {program} /bbs/temp/$1/door.sys /FD"}},
      {"Magicka",
       {"doors.ini: [Spinfortune]  key = S  command = {game}/spfort-magicka.sh  stdio = false,",
        "the script (chmod +x) of:",
        "#!/bin/sh",
        "cd {game} && exec {program} /opt/magicka/node$1/door32.sys"}},
  };
  return kEntries;
}

}  // namespace

// A backslash is doubled, so the text stays unambiguous: an ESC byte shows as \x1B, while those
// four characters typed literally show as \\x1B. The loop variable is unsigned because a byte
// above 127 in a signed char would be negative and print the wrong digits.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      // Room for the backslash, the x, two hex digits and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Prefixes match at the start of the name and the other names must match whole, both in the letter
// case given. SBBSNODE passes by its prefix and TERM by its name, but TERMINAL does not pass.
bool BbsVariable(const std::string& name) {
  static const char* const kPrefixes[] = {"SBBS", "PCB", "WWIV", "MYSTIC", "ENIGMA", "BBSDEV",
                                          "SPFORT_", "TALISMAN", "MAGICKA"};
  static const char* const kNames[] = {"TERM", "DSZLOG", "BBS", "WCNODEID", "IRQ",
                                       "DAY", "WEEKDAY", "MONTH", "MONTHNAME", "YEAR",
                                       "LANG", "LC_ALL", "COLUMNS", "LINES", "SHELL"};
  for (const char* p : kPrefixes)
    if (name.rfind(p, 0) == 0) return true;
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// Matches anywhere in the name and so errs towards hiding: KEYBOARD counts as a secret because it
// holds KEY. A value hidden needlessly costs less than one shown in a log.
bool SecretVariable(const std::string& name) {
  for (const char* part : {"PASS", "PW", "KEY", "SECRET", "TOKEN"})
    if (Contains(name, part)) return true;
  return false;
}

// Walks the findings up to three times: to count the problems, to list them with their fixes, and
// to list every check. Warnings do not enter the count, so findings of passes and warnings alone
// still open with "Ready."
std::vector<std::string> VerdictLines(const std::vector<Finding>& findings) {
  using Mark = Finding::Mark;
  std::vector<std::string> lines;
  int problems = 0;
  for (const Finding& f : findings) problems += f.mark == Mark::kProblem ? 1 : 0;
  if (problems == 0) {
    lines.emplace_back("Verdict: Ready.");
  } else {
    lines.push_back("Verdict: " + std::to_string(problems) +
                    (problems == 1 ? " problem:" : " problems:"));
    int n = 0;
    for (const Finding& f : findings) {
      if (f.mark != Mark::kProblem) continue;
      lines.push_back("  " + std::to_string(++n) + ". " + f.text);
      lines.push_back("     fix: " + f.fix);
    }
  }
  lines.emplace_back();
  lines.emplace_back("Checks:");
  // Counts afresh over the same findings in the same order, so "problem 2" in this list is the
  // item numbered 2 under the verdict. Filtering or sorting one of the two loops alone would break
  // that match.
  int n = 0;
  for (const Finding& f : findings) {
    switch (f.mark) {
      case Mark::kPass: lines.push_back("  [ok] " + f.text); break;
      case Mark::kProblem:
        lines.push_back("  [!!] problem " + std::to_string(++n) + ": " + f.text);
        break;
      case Mark::kWarning:
        lines.push_back("  [ !] " + f.text);
        // A problem's fix already stands under the verdict and is not repeated here. A warning has
        // no other place for its fix, and some have none.
        if (!f.fix.empty()) lines.push_back("       fix: " + f.fix);
        break;
    }
  }
  return lines;
}

// Takes facts already gathered and touches no descriptor, so a test can set up any combination.
// The groups of tests are independent, and one drop file can yield several findings. With comm
// type -1, the value for formats other than DOOR32.SYS, none of the comm type tests fires.
std::vector<Finding> DropFileWarnings(const DropFacts& f) {
  std::vector<Finding> w;
  auto problem = [&](const std::string& text, const std::string& fix) {
    w.push_back({Finding::Mark::kProblem, text, fix});
  };
  auto warning = [&](const std::string& text, const std::string& fix) {
    w.push_back({Finding::Mark::kWarning, text, fix});
  };
  const std::string socketFix =
      "give the door the BBS's socket (Synchronet: I/O Method=Socket), or let it start the "
      "door on standard I/O with /FD on the command line";
  const std::string handle = std::to_string(f.commHandle);
  // The three cases form one chain, so a bad socket handle gives a single finding with its nearest
  // cause: -1 names no socket, a closed 5 was not handed over, and an open 5 that is a file is no
  // socket.
  if (f.commType == 2 && f.commHandle < 0) {
    problem("comm type 2 (a socket) with handle " + handle +
                ": there is no socket to take; the door plays on standard input and output.",
            socketFix);
  } else if (f.commType == 2 && !f.handleOpen) {
    problem("comm type 2 (a socket) with handle " + handle +
                ", which is not open in the door: the BBS closed it or started the door in "
                "a way that does not hand it over; the door plays on standard input and output.",
            socketFix);
  } else if (f.commType == 2 && !f.handleIsSocket) {
    problem("comm type 2 (a socket) with handle " + handle +
                ", which is open but no socket: the door plays on standard input and output.",
            socketFix);
  }
  if (f.commType == 1 && !(f.handleOpen && f.handleIsTerminal))
    problem("comm type 1 (a serial line) with handle " + handle +
                ", which is no open terminal: the door plays on standard input and output.",
            "start the door on the caller's line with /FD, or hand it the serial line");
  // A socket handle beside comm type 0 matters only if the caller is reached neither through it
  // nor through standard input and output; either flag silences the finding.
  if (f.commType == 0 && f.commHandle >= 0 && f.handleOpen && f.handleIsSocket &&
      !f.planUsesHandle && !f.callerOnStdio)
    problem("comm type 0 (standard input and output) with handle " + handle +
                ", an open socket, but standard input and output are no caller's line: the "
                "door does not use that socket.",
            "start the door with the caller on standard input and output (WWIV: Exec Mode "
            "STDIO)");
  if (f.commType > 2)
    problem("comm type " + std::to_string(f.commType) +
                " is none the door knows (0, 1 or 2): the door plays on standard input "
                "and output.",
            "set the BBS's drop file to DOOR32.SYS as it writes it for a native door");
  // Comm type 0 is no sign of a line by itself, since a local session may carry it too. It takes
  // /FD, a serial or socket type, or a standard input that is a line to contradict "local".
  if (f.local && (f.stdioSwitch || f.commType == 1 || f.commType == 2 || f.stdinIsLine))
    problem(std::string("the drop file makes this a local session (nobody on the line: ") +
                (f.commType >= 0 ? "comm type 0 with a rate of 0" : "a rate or port of none") +
                "), but " +
                (f.stdioSwitch ? "the command line says /FD for a caller on standard input and "
                                 "output"
                               : "the door was handed a line") +
                ": the door would send the caller nothing.",
            "name the drop file the BBS writes for this caller on the door's command line");
  // More than a day, or a round number of 60s from 600 up, is taken for seconds. 3600 is reported
  // as 60 minutes and 900 as 15, while 601 and 540 pass as minutes.
  if (f.minutesLeft > 1440 || (f.minutesLeft >= 600 && f.minutesLeft % 60 == 0))
    warning(std::to_string(f.minutesLeft) + " minutes left look like seconds (" +
                std::to_string(f.minutesLeft / 60) +
                " minutes): some BBSes (WWIV) write seconds on that line.",
            "none in the door: it reads seconds there only where DOOR32.SYS line 4 names WWIV");
  // Without a drop file the minutes keep their default of 0, which says nothing about the caller,
  // hence the test of the type first.
  if (f.dropFileType != door::DropFormat::kNone && f.minutesLeft <= 0)
    warning("no minutes left: the door would end at once.",
            "give the caller time on the BBS, or the door's entry a time limit");
  // One warning at most: 41 characters and up give the first, 26 to 40 the second, 25 or fewer
  // none. The empty fix makes VerdictLines leave out the fix line.
  if (f.callerName.size() > 40) {
    warning("the caller's name is " + std::to_string(f.callerName.size()) +
                " characters long; players.dat keeps 40 and the top ten 25.",
            "");
  } else if (f.callerName.size() > 25) {
    warning("the caller's name is " + std::to_string(f.callerName.size()) +
                " characters long; the top ten shows the first 25.",
            "");
  }
  // Trimmed first, so a name of blanks counts as no name.
  if (f.dropFileType != door::DropFormat::kNone && terminal::Trim(f.callerName).empty())
    problem("the drop file names no caller.",
            "name the drop file the BBS writes for this caller on the door's command line");
  return w;
}

Recognised RecogniseBbs(const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& path, const std::string& software) {
  // Asks whether the variable is set at all; its value is ignored, so an empty one counts too.
  auto has = [&](const char* name) {
    for (const auto& [n, v] : env)
      if (n == name) return true;
    return false;
  };
  struct Mark {
    const char* bbs;
    const char* word;  // on DOOR32.SYS line 4
  };
  static constexpr Mark kMarks[] = {{"Synchronet", "SYNCHRONET"}, {"Mystic", "MYSTIC"},
                                    {"ENiGMA\xAB", "ENIGMA"},     {"WWIV", "WWIV"},
                                    {"Talisman", "TALISMAN"},     {"Magicka", "MAGICKA"}};
  if (has("SBBSNODE") || has("SBBSCTRL"))
    return {"Synchronet", "its variables SBBSNODE and SBBSCTRL are in the environment"};
  if (has("WWIV_INSTANCE")) return {"WWIV", "its variable WWIV_INSTANCE is in the environment"};
  for (const Mark& m : kMarks)
    if (Contains(software, m.word))
      return {m.bbs, "DOOR32.SYS line 4 names it (\"" + Shown(software) + "\")"};
  if (has("BBSDEV_DRP")) return {"ENiGMA\xAB", "its variable BBSDEV_DRP is in the environment"};
  // The drop-file habits: where each BBS leaves the file and how it names it.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // Must come before the tests for "/node" below: "/drop/node1/door32.sys" contains that as well
  // and would be taken for Magicka's.
  if (Contains(path, "/drop/node")) return {"ENiGMA\xAB", "the drop file is in drop/node<N>/"};
  // The file name is compared in its exact case, the folder in either. "/temp" has no closing
  // slash, so "/mystic/temp1/door32.sys" fits; Talisman's test asks for "/temp/", as in
  // "/bbs/temp/1/door.sys".
  if (name == "door32.sys" && Contains(path, "/temp")) {
    return {"Mystic", "a lower-case door32.sys in a temp folder (Mystic's habit; WWIV's "
                      "too, but WWIV sets WWIV_INSTANCE)"};
  }
  if (name == "door.sys" && Contains(path, "/temp/"))
    return {"Talisman", "a lower-case door.sys in temp/<node>/"};
  if (name == "door32.sys" && Contains(path, "/node"))
    return {"Magicka", "a lower-case door32.sys in node<N>/"};
  // The letter case of the file name is what parts this from the Magicka test above, as both look
  // for a node folder.
  if (name == "DOOR32.SYS" && Contains(path, "/node"))
    return {"Synchronet", "an upper-case DOOR32.SYS in a node folder"};
  return {};
}

// The name must match whole, so "Synchronet" does not also bring the lines of "Synchronet socket";
// a caller who wants both asks twice.
std::vector<std::string> DoorEntry(const std::string& bbs, const std::string& program,
                                   const std::string& gameDir) {
  std::vector<std::string> lines;
  for (const Entry& e : Entries())
    if (bbs == e.bbs)
      for (const char* l : e.lines) lines.push_back(Filled(l, program, gameDir));
  return lines;
}

// Holds the two Synchronet entries under their separate names, and each name returned can be given
// back to DoorEntry.
std::vector<std::string> KnownBbses() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.emplace_back(e.bbs);
  return names;
}

}  // namespace doctor
