// doctor_rules.cpp -- what the installation check concludes from what it
// saw: safe text, the BBS's variables, the drop file's contradictions, the
// BBS recognised and the door entry that works for it (the entries of the
// README's door-start table and of contrib/).
#include <cstdio>

#include "doctor/doctor.h"
#include "terminal/text.h"

namespace doctor {

namespace {

// Both sides go through UpperCase, so marks and path pieces match in either case. Rules for which
// the case is itself the evidence compare with == instead.
bool Contains(const std::string& text, const std::string& part) {
  return terminal::UpperCase(text).find(terminal::UpperCase(part)) != std::string::npos;
}

// The counts 9 and 6 are the lengths of "{program}" and "{game}"; a renamed placeholder needs its
// count changed too. With program /g/spfort and game /g, "cd {game} && exec {program}" becomes "cd
// /g && exec /g/spfort". The line is taken by value, so the table's text stays as it is.
std::string Filled(std::string line, const std::string& program, const std::string& game) {
  for (size_t at; (at = line.find("{program}")) != std::string::npos;)
    line.replace(at, 9, program);
  for (size_t at; (at = line.find("{game}")) != std::string::npos;)
    line.replace(at, 6, game);
  return line;
}

struct Entry {
  // The key DoorEntry compares exactly: it must be spelled as RecogniseBbs returns it, or a
  // recognised BBS gets no entry.
  const char* bbs;
  std::vector<const char*> lines;
};

// The same entries as contrib/ holds, {program} and {game} filled in.
const std::vector<Entry>& Entries() {
  // Built once, at the first call. The order here is the order KnownBbses reports.
  static const std::vector<Entry> kEntries = {
      {"Synchronet",
       {"SCFG, External Programs, Online Programs: Native Executable/Script=Yes,",
        "I/O Method=Standard, BBS Drop File Type=Door32.sys,",
        "Command Line: {program} %f /FD",
        "Start-up Directory: {game}",
        "(or: jsexec install-xtrn {game}, with contrib/synchronet/install-xtrn.ini there)"}},
      {"Mystic",
       {"Menu command D3, Data: cd {game} && exec {program} %Pdoor32.sys /FD"}},
      {"ENiGMA 1/2",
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

std::string Shown(const std::string& bytes) {
  std::string out;
  // Unsigned, because a byte above 127 in a signed char would be negative and %02X would print it
  // with more than two digits.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else if (c == '\\') {
      // Doubled, so that the four characters \x1B in the input come out as \\x1B and can't be
      // mistaken for a single ESC byte, which comes out as \x1B.
      out += "\\\\";
    } else {
      // Backslash, x, two hex digits and the closing NUL.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

bool BbsVariable(const std::string& name) {
  static const char* const kPrefixes[] = {"SBBS", "PCB", "WWIV", "MYSTIC", "ENIGMA", "BBSDEV",
                                          "SPFORT_", "TALISMAN", "MAGICKA"};
  static const char* const kNames[] = {"TERM", "DSZLOG", "BBS", "WCNODEID", "IRQ",
                                       "DAY", "WEEKDAY", "MONTH", "MONTHNAME", "YEAR",
                                       "LANG", "LC_ALL", "COLUMNS", "LINES", "SHELL"};
  // rfind from position 0 can match only at the start, so SBBSNODE passes by its prefix SBBS, but
  // a name with SBBS further in does not.
  for (const char* p : kPrefixes)
    if (name.rfind(p, 0) == 0) return true;
  // These must match whole: TERM is taken, TERMINFO is not.
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// The rules are independent and a session can break several, so the sentences come in the order of
// the tests. A commType of -1 (no DOOR32.SYS) passes every comm type test without a warning.
std::vector<std::string> DropFileWarnings(const DropFacts& f) {
  std::vector<std::string> w;
  const std::string handle = std::to_string(f.commHandle);
  // One chain, so comm type 2 gives at most one sentence: whether the handle is a socket matters
  // only once it is open, and that only when it is not negative.
  if (f.commType == 2 && f.commHandle < 0) {
    w.push_back("comm type 2 (a socket) with handle " + handle +
                ": there is no socket to take; the door plays on standard input and output.");
  } else if (f.commType == 2 && !f.handleOpen) {
    w.push_back("comm type 2 (a socket) with handle " + handle +
                ", which is not open in the door: the BBS closed it or started the door in "
                "a way that does not hand it over; the door plays on standard input and output.");
  } else if (f.commType == 2 && !f.handleIsSocket) {
    w.push_back("comm type 2 (a socket) with handle " + handle +
                ", which is open but no socket: the door plays on standard input and output.");
  }
  if (f.commType == 1 && !(f.handleOpen && f.handleIsTerminal))
    w.push_back("comm type 1 (a serial line) with handle " + handle +
                ", which is no open terminal: the door plays on standard input and output.");
  if (f.commType == 0 && f.commHandle >= 0 && f.handleOpen && f.handleIsSocket)
    w.push_back("comm type 0 (standard input and output) with handle " + handle +
                ", an open socket: the door does not use that socket.");
  if (f.commType > 2)
    w.push_back("comm type " + std::to_string(f.commType) +
                " is none the door knows (0, 1 or 2): the door plays on standard input "
                "and output.");
  // A local session is a contradiction only if something else points to a caller. When both /FD
  // and a handed line do, the sentence names /FD.
  if (f.local && (f.stdioSwitch || f.commType == 1 || f.commType == 2 || f.stdinIsLine))
    w.push_back(std::string("the drop file makes this a local session (nobody on the line: ") +
                (f.commType >= 0 ? "comm type 0 with a rate of 0" : "a rate or port of none") +
                "), but " +
                (f.stdioSwitch ? "the command line says /FD for a caller on standard input and "
                                 "output"
                               : "the door was handed a line") +
                ": the door would send the caller nothing.");
  // From 600 up, a multiple of 60 is suspect; above 1440, more than a day, any number is. So 3600
  // is reported as 60 minutes, while 599 and 610 pass.
  if (f.minutesLeft > 1440 || (f.minutesLeft >= 600 && f.minutesLeft % 60 == 0))
    w.push_back(std::to_string(f.minutesLeft) +
                " minutes left look like seconds (" + std::to_string(f.minutesLeft / 60) +
                " minutes): some BBSes (WWIV) write seconds on that line.");
  // With dropFileType 0 the minutes and the name are just the defaults of DropFacts, so neither
  // this rule nor the one for a missing name applies.
  if (f.dropFileType != 0 && f.minutesLeft <= 0)
    w.push_back("no minutes left: the door would end at once.");
  // The longer limit comes first, so a name of 41 characters gets one sentence covering both
  // limits; 26 to 40 gets only the top ten's.
  if (f.callerName.size() > 40) {
    w.push_back("the caller's name is " + std::to_string(f.callerName.size()) +
                " characters long; players.dat keeps 40 and the top ten 25.");
  } else if (f.callerName.size() > 25) {
    w.push_back("the caller's name is " + std::to_string(f.callerName.size()) +
                " characters long; the top ten shows the first 25.");
  }
  // Trimmed first, so a name of nothing but blanks counts as none.
  if (f.dropFileType != 0 && terminal::Trim(f.callerName).empty())
    w.push_back("the drop file names no caller.");
  return w;
}

Recognised RecogniseBbs(const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& path, const std::string& software) {
  auto has = [&](const char* name) {
    // Only the name counts: a variable set to an empty value is still present.
    for (const auto& [n, v] : env)
      if (n == name) return true;
    return false;
  };
  struct Mark {
    const char* bbs;
    const char* word;  // on DOOR32.SYS line 4
  };
  static constexpr Mark kMarks[] = {{"Synchronet", "SYNCHRONET"}, {"Mystic", "MYSTIC"},
                                    {"ENiGMA 1/2", "ENIGMA"},     {"WWIV", "WWIV"},
                                    {"Talisman", "TALISMAN"},     {"Magicka", "MAGICKA"}};
  // Either variable is enough, though the reason given names both.
  if (has("SBBSNODE") || has("SBBSCTRL"))
    return {"Synchronet", "its variables SBBSNODE and SBBSCTRL are in the environment"};
  if (has("WWIV_INSTANCE")) return {"WWIV", "its variable WWIV_INSTANCE is in the environment"};
  for (const Mark& m : kMarks)
    if (Contains(software, m.word))
      return {m.bbs, "DOOR32.SYS line 4 names it (\"" + Shown(software) + "\")"};
  if (has("BBSDEV_DRP")) return {"ENiGMA 1/2", "its variable BBSDEV_DRP is in the environment"};
  // The drop-file habits: where each BBS leaves the file and how it names it.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // Before the "/node" tests, which such a path would also pass: /drop/node1/DOOR32.SYS would
  // otherwise be taken for Synchronet.
  if (Contains(path, "/drop/node")) return {"ENiGMA 1/2", "the drop file is in drop/node<N>/"};
  // No slash after "/temp", so /temp1/door32.sys matches as well as /temp/1/door32.sys. The file
  // name is compared with its case, unlike the folder.
  if (name == "door32.sys" && Contains(path, "/temp")) {
    return {"Mystic", "a lower-case door32.sys in a temp folder (Mystic's habit; WWIV's "
                      "too, but WWIV sets WWIV_INSTANCE)"};
  }
  if (name == "door.sys" && Contains(path, "/temp/"))
    return {"Talisman", "a lower-case door.sys in temp/<node>/"};
  if (name == "door32.sys" && Contains(path, "/node"))
    return {"Magicka", "a lower-case door32.sys in node<N>/"};
  // Only the case of the file name separates this from the Magicka rule above.
  if (name == "DOOR32.SYS" && Contains(path, "/node"))
    return {"Synchronet", "an upper-case DOOR32.SYS in a node folder"};
  // Both strings empty; DoorEntry finds no lines for an empty name.
  return {};
}

std::vector<std::string> DoorEntry(const std::string& bbs, const std::string& program,
                                   const std::string& gameDir) {
  std::vector<std::string> lines;
  for (const Entry& e : Entries())
    if (bbs == e.bbs)
      for (const char* l : e.lines) lines.push_back(Filled(l, program, gameDir));
  return lines;
}

std::vector<std::string> KnownBbses() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.emplace_back(e.bbs);
  return names;
}

}  // namespace doctor
