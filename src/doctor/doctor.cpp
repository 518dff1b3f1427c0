// doctor.cpp -- the installation check's run: it looks at the process, the
// descriptors and the environment before anything is changed, reads the
// configuration and the drop file as the start-up does (each stop of the
// start-up a finding of the report), asks the platform which lines the
// door would choose, checks the game directory and the files its
// configuration names, writes the report to doctor.log and shows it to
// the caller and the sysop a screen at a time, the verdict first.
#include <algorithm>
#include <cstdlib>

#include "doctor/doctor.h"
#include "doctor/doctor_internal.h"
#include "door/door.h"
#include "door/dropfiles/dropfiles.h"
#include "door/inspection.h"
#include "door/session.h"
#include "gamedata/data_files.h"
#include "gamedata/game_files.h"
#include "gamedata/game_directory.h"
#include "platform/inspect.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "spfort_version.h"
#include "terminal/cp437.h"
#include "terminal/text.h"

namespace doctor {

namespace {

using terminal::Trim;
using terminal::UpperCase;

// The time limits are in milliseconds. kDayMs is 86,400,000, which still fits an int, and is there
// so that a time span can be taken across midnight from a clock that counts within the day.
constexpr const char* kLogFile = "doctor.log";
constexpr int kShowMs = 60000;  // the whole report, every screen of it
constexpr int kDayMs = 24 * 3600 * 1000;
constexpr int kLockTryMs = 2000;
constexpr int kDrainMs = 2000;
// One column short of 80, since a terminal may wrap by itself when its last column is filled, and
// the CR LF that follows would then cost a blank row and upset the count of lines on a page.
constexpr size_t kScreenWidth = 79;
constexpr size_t kPageLines = 22;  // of the caller's 24, the prompt below them
// What the door entries show for the game directory where the start-up
// directory is not one.
constexpr const char* kGameDirPlaceholder = "<the game directory install.sh made>";

// Names the three standard descriptors for the report. The callers put the number in front
// themselves or ask for 0 and 1 alone, so the default text carries no number.
const char* StdName(int fd) {
  switch (fd) {
    case 0: return "standard input";
    case 1: return "standard output";
    case 2: return "standard error";
    default: return "descriptor";
  }
}

// Puts a terminal's modes in words. canonical and echo decide the opening words, then the flags
// that are on are listed by their stty names. With only canonical and echo on, the text is "cooked
// (line by line, echoing), flags: icanon echo". Modes that could not be read are said to be
// unknown, so the false values in them are not taken for raw mode.
std::string ModesText(const platform::TerminalModes& m) {
  if (!m.read) return "modes not known";
  std::string flags;
  auto flag = [&](bool on, const char* name) {
    if (on) flags += std::string(flags.empty() ? "" : " ") + name;
  };
  flag(m.canonical, "icanon");
  flag(m.echo, "echo");
  flag(m.signals, "isig");
  flag(m.crToNl, "icrnl");
  flag(m.xon, "ixon");
  flag(m.xany, "ixany");
  flag(m.strip, "istrip");
  flag(m.post, "opost");
  flag(m.nlToCrNl, "onlcr");
  std::string text = m.canonical ? "cooked (line by line" : "raw (byte by byte";
  text += m.echo ? ", echoing)" : ", no echo)";
  text += ", flags: " + (flags.empty() ? std::string("none of icanon echo isig icrnl ixon "
                                                     "ixany istrip opost onlcr")
                                       : flags);
  if (m.strip)
    text += "; istrip clears bit 8 of what the caller types until the door sets raw mode";
  // Both flags are needed: onlcr is a form of output processing, and the terminal applies it only
  // while opost is on.
  if (m.post && m.nlToCrNl) text += "; onlcr sends LF as CR LF until then";
  return text;
}

// A closed descriptor ends here, as its other facts mean nothing. For an open one the optional
// parts are added where they are filled, and what could not be found out is told behind what
// could. Names and error texts come from outside the program and go through Shown; kind, family
// and access are put in as they are.
std::string DescriptorText(const platform::DescriptorFacts& d) {
  if (!d.open) return "closed";
  std::string text = d.kind;
  if (!d.family.empty()) text += " (" + d.family + ")";
  if (!d.name.empty()) text += " " + Shown(d.name);
  text += ", open for " + d.access;
  if (d.controlling) text += ", the controlling terminal";
  if (!d.error.empty()) text += "; could not be named fully: " + Shown(d.error);
  return text;
}

// Modes and window size follow for a terminal alone, indented below its line. A row count of 0
// means that the size was not told, so it is not printed as a screen of 0 rows.
void AddDescriptor(Report& r, const platform::DescriptorFacts& d, const std::string& label) {
  r.Item(label + ": " + DescriptorText(d));
  if (d.terminal) {
    r.Item("    " + ModesText(d.modes));
    r.Item("    window " + (d.modes.rows > 0 ? std::to_string(d.modes.cols) + "x" +
                                                   std::to_string(d.modes.rows)
                                             : std::string("size not known")));
  }
}

std::string DropFormatName(door::DropFormat type) {
  const door::DropFileFormat* f = door::FormatOf(type);
  return f != nullptr ? f->name : "none";
}

// Counts the three kinds of line end apart, so that a file of mixed ends shows as such. The bytes
// "a CR LF LF b CR" give "1 CR LF, 1 LF, 1 CR". A CR as the very last byte has no partner and
// counts as a CR alone.
std::string LineEnds(const std::string& bytes) {
  int crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++crlf;
      // Steps over the LF of the pair, which would otherwise be counted a second time as a line
      // end of its own.
      ++i;
    } else if (bytes[i] == '\n') {
      ++lf;
    } else if (bytes[i] == '\r') {
      ++cr;
    }
  }
  std::string text;
  auto part = [&](int n, const char* name) {
    if (n > 0) text += std::string(text.empty() ? "" : ", ") + std::to_string(n) + " " + name;
  };
  part(crlf, "CR LF");
  part(lf, "LF");
  part(cr, "CR");
  return text.empty() ? "none (one line)" : text;
}

// A stop with code 0 has no error number, so its text stands alone. Otherwise the number and the
// line reference are added, so the sysop can match the finding with the entry in the error file.
std::string StopText(const door::StartStop& stop) {
  std::string text = Shown(stop.what);
  if (stop.code != 0)
    text += " (error " + std::to_string(stop.code) + " at line reference " +
            std::to_string(stop.line) + ", as PORCHW.ERR would note it)";
  return text;
}

// Joins the arguments with a blank, each quoted by itself, so that one argument with a blank in it
// can be told from two. This is the opposite of terminal::Words, which splits a command tail.
std::string Words(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + Quoted(a);
  return text;
}

// ---- the run and its environment --------------------------------------------

void ReportRun(Report& r, const platform::ProcessFacts& p,
               const std::vector<std::pair<std::string, std::string>>& env) {
  r.Section("The run");
  r.Item("command line as received: " + Words(p.arguments));
  r.Item("program: " + Shown(p.programPath));
  r.Item("working directory (the game directory): " + Shown(p.workingDirectory));
  r.Item("user: " + Shown(p.user) + ", group: " + Shown(p.group));
  if (p.controllingTerminal.empty()) {
    r.Item("controlling terminal: none");
  } else {
    r.Item("controlling terminal: " + Shown(p.controllingTerminal) +
           (p.foreground ? " (the door is in its foreground)"
                         : " (the door is not in its foreground: it is not the sysop's)"));
  }
  r.Item("the BBS's and the door's variables in the environment:");
  bool any = false;
  for (const auto& [name, value] : env) {
    if (!BbsVariable(name)) continue;
    // A secret variable is shown to be set, but its value is held back: the report goes to the
    // caller's screen and into doctor.log as well as to the sysop.
    r.Item("    " + Shown(name) + "=" + (SecretVariable(name) ? "(set, hidden)" : Shown(value)));
    any = true;
  }
  if (!any) r.Item("    none");
}

void ReportDescriptors(Report& r, const std::vector<platform::DescriptorFacts>& fds) {
  r.Section("Standard descriptors");
  // The label comes from the descriptor's own number, not from its place in the list.
  for (const platform::DescriptorFacts& d : fds)
    AddDescriptor(r, d, std::to_string(d.fd) + " " + StdName(d.fd));
}

// ---- the drop file ---------------------------------------------------------------

struct DropOutcome {
  bool read = false;
  std::string software;  // DOOR32.SYS line 4
  DropFacts facts;
};

// The BBS's name and the sysop's as the door shows them, with where they
// come from.
void ReportNames(door::Session& s, Report& r) {
  const door::CallerInfoRecord& c = s.caller;
  const std::string bbs = Trim(s.door.BbsName);
  std::string from;
  if (bbs.empty()) {
    from = " (neither spfort.cfg nor the drop file names it)";
  } else if (!c.BbsName.empty() && bbs == Trim(c.BbsName)) {
    from = " (the drop file's, spfort.cfg naming none of its own)";
  } else if (UpperCase(bbs) == "YOUR BBS") {
    from = " (spfort.cfg's shipped placeholder)";
  } else {
    from = " (spfort.cfg's)";
  }
  const std::string sysop = Trim(s.door.SysopName);
  r.Item("BBS name: " + Quoted(bbs) + from + ", sysop: " + Quoted(sysop) +
         (sysop == "John Sysop" ? " (spfort.cfg's shipped placeholder)" : ""));
}

// What the drop file says of the caller's terminal, and what the game
// makes of it: it plays in ANSI colour whatever the file says.
void ReportGraphics(door::Session& s, Report& r, door::DropFormat type) {
  const door::CallerInfoRecord& c = s.caller;
  std::string says;
  if (type == door::DropFormat::kDoorSys) {
    says = "line 20 " + Quoted(c.GraphicsText) + ": " +
           (s.door.ColourMode ? "colour" : "no colour");
  } else if (type == door::DropFormat::kDoor32Sys) {
    says = std::string("line 10 ") +
           (c.Kept.lines.size() >= 10 ? Quoted(Trim(c.Kept.lines[9])) : "(none)") + ": " +
           (s.door.AnsiMode ? "ANSI" : "plain text");
  } else {
    says = std::string(s.door.AnsiMode ? "ANSI" : "no ANSI") + ", " +
           (s.door.ColourMode ? "colour" : "no colour");
  }
  r.Item("the caller's terminal, as the drop file says: " + says +
         "; the game plays in ANSI colour all the same (an ANSI terminal is needed)");
}

// Runs the start-up's own reading instead of a copy of it, so the report and a real session cannot
// differ on what is accepted. After a stop it still reports the format, path, size and names, adds
// the stop as a problem and returns with read false. After a good read it lists the fields,
// gathers the facts for the warnings and returns them for the BBS section.
DropOutcome ReportDropFile(door::Session& s, Report& r,
                           const std::vector<platform::DescriptorFacts>& fds) {
  DropOutcome out;
  r.Section("The configuration and the drop file");
  const std::vector<std::string> words = terminal::Words(s.door.CommandTail);
  const std::string first = words.empty() ? "" : words[0];
  std::string stopped;
  // Inspection is on for just the one call below. Both handlers swallow their exception and keep
  // its text in stopped, so after either kind of stop control still comes to the line that turns
  // it off again.
  door::InspectStart(s, true);
  try {
    door::ReadStartFiles(s);
    out.read = true;
  } catch (const door::StartStop& stop) {
    stopped = StopText(stop);
  } catch (const platform::FileError& failure) {
    stopped = "error " + std::to_string(failure.code) + " " + Shown(failure.what);
  }
  door::InspectStart(s, false);
  const door::CallerInfoRecord& c = s.caller;
  const door::DropFormat type = door::DropFileTypeOf(s.door.DropFilePath);
  if (door::DropFileTypeOf(first) != door::DropFormat::kNone) {
    r.Item("named on the command line: " + Quoted(first));
  } else if (!first.empty()) {
    r.Item("the door configuration named first: " + Quoted(first) + "; its line 1 names " +
           Quoted(s.door.DropFilePath));
  }
  bool found = false;
  if (!s.door.DropFilePath.empty()) {
    // Find gives the name under which the file is really there, which may differ from the one
    // asked for, so both are shown. found is kept for later because it picks the advice if the
    // start-up stopped.
    const auto where = s.disk().Find(s.door.DropFilePath);
    found = where.has_value();
    r.Item("format: " + DropFormatName(type) + ", path " + Quoted(s.door.DropFilePath) +
           (where ? ", found as " + Quoted(*where) : ", not found"));
    std::string bytes;
    if (where) {
      const int code = s.disk().Read(*where, &bytes);
      if (code != platform::fileerr::kOk) {
        r.Item("the drop file cannot be read: " + door::ErrorText(code));
      } else {
        r.Item("size " + std::to_string(bytes.size()) + " bytes, line ends: " + LineEnds(bytes));
      }
    }
  }
  if (!out.read) {
    // The advice depends on how far the start-up came: no path at all, a path where no file is, or
    // a file that is there but was not accepted. The tests must stay in this order, since found is
    // also false when there was no path to look for.
    std::string fix;
    if (s.door.DropFilePath.empty()) {
      // The byte AB is the one-half sign in code page 437, the set the report is kept in until it
      // is sent to a caller who takes UTF-8.
      fix = "name the drop file the BBS writes on the door's command line (Synchronet %f, "
            "Mystic %Pdoor32.sys, WWIV %E, ENiGMA\xAB {dropFilePath})";
    } else if (!found) {
      fix = "name the drop file where the BBS writes it for this node (the BBS's specifier "
            "for its path, as the door entries below use)";
    } else {
      fix = "have the BBS write the drop file afresh for each caller, in the format named";
    }
    r.Problem("the start-up stops here: " + stopped, fix);
    ReportNames(s, r);
    return out;
  }
  ReportNames(s, r);
  r.Pass("the drop file " + Quoted(s.door.DropFilePath) + " (" + DropFormatName(type) +
         ") is read as the start-up reads it: caller " + Quoted(c.CallerName));

  if (type == door::DropFormat::kDoor32Sys) {
    // Only the lines DOOR32.SYS has; the rest the door fills in itself.
    r.Item("comm type (line 1): " + std::to_string(c.CommType) +
           ", handle (line 2): " + std::to_string(c.CommHandle) + ", rate (line 3): " +
           Quoted(c.Kept.lines.size() >= 3 ? Trim(c.Kept.lines[2]) : std::string()) +
           (c.BaudText == "LOCAL" ? " (a local session: nobody on the line)" : ""));
    // Kept apart from the facts because RecogniseBbs takes it later as one of its clues. The count
    // is checked first, as a short file has no such line.
    if (c.Kept.lines.size() >= 4) out.software = c.Kept.lines[3];
    r.Item("BBS software (line 4): " + Quoted(out.software));
    r.Item("caller: " + Quoted(c.CallerName) +
           (c.AliasName.empty() ? "" : ", alias " + Quoted(c.AliasName)) + ", user number " +
           std::to_string(c.UserRecord));
    r.Item("security level " + std::to_string(c.SecurityLevel) + ", minutes left " +
           std::to_string(c.MinutesAllowed) + ", node " + std::to_string(c.NodeNumber));
    r.Item("DOOR32.SYS has no calls, last call or log-on time: the door takes 1 call, today "
           "and now");
  } else {
    // Where the file has no first name of its own, the caller's name up to its first blank stands
    // in: "JOHN DOE" gives "JOHN". A name without a blank is taken whole, because find then gives
    // npos and substr stops at the end.
    const std::string firstName =
        c.FirstName.empty() ? c.CallerName.substr(0, c.CallerName.find(' ')) : c.FirstName;
    r.Item("caller: " + Quoted(c.CallerName) +
           (c.AliasName.empty() ? "" : ", alias " + Quoted(c.AliasName)) + ", first name " +
           Quoted(firstName));
    if (!c.BbsName.empty()) r.Item("the drop file's BBS name: " + Quoted(c.BbsName));
    r.Item("calls " + std::to_string(c.TimesOn) + ", last call " + Quoted(c.LastCallDate) +
           ", logged on at " + Quoted(c.LogonTime) + ", uploads " + std::to_string(c.Uploads) +
           ", downloads " + std::to_string(c.Downloads));
    r.Item("security level " + std::to_string(c.SecurityLevel) + ", minutes left " +
           std::to_string(c.MinutesAllowed) + ", node " + std::to_string(c.NodeNumber));
    r.Item("rate: " + Quoted(c.BaudText) + ", COM port " + std::to_string(c.ComPort) +
           (c.BaudText == "LOCAL" ? " (a local session: nobody on the line)" : ""));
  }
  ReportGraphics(s, r, type);
  // Has to come before CompactStream is read on the next line, which reports the outcome of this
  // choice.
  door::ChooseCallerStream(s);
  r.Item(std::string("the caller gets the ") +
         (s.door.CompactStream ? "compact stream (a modem line, or SPFORT_OUTPUT)"
                                        : "full stream"));

  DropFacts& facts = out.facts;
  facts.dropFileType = c.DropFileType;
  facts.commType = c.CommType;
  facts.commHandle = c.CommHandle;
  // A negative handle names no descriptor, so the three handle facts keep their defaults. Handles
  // 0 to 2 are looked at for the facts but not listed again, because ReportDescriptors has already
  // shown them.
  if (c.CommHandle >= 0) {
    const platform::DescriptorFacts h = platform::DescribeDescriptor(c.CommHandle);
    facts.handleOpen = h.open;
    facts.handleIsSocket = h.kind == "socket";
    facts.handleIsTerminal = h.terminal;
    if (c.CommHandle > 2) AddDescriptor(r, h, "handle " + std::to_string(c.CommHandle));
  }
  facts.local = c.BaudText == "LOCAL";
  facts.stdioSwitch = s.door.UseFossil;
  const std::string& in = fds[0].kind;
  // A terminal counts here only if it is not the controlling one, which would be the sysop's own
  // screen and not a caller's line. A file or the null device does not count at all.
  facts.stdinIsLine = in == "socket" || in == "pipe" || (fds[0].terminal && !fds[0].controlling);
  facts.minutesLeft = c.MinutesAllowed;
  facts.callerName = c.CallerName;
  // The same question that ReportLines asks afterwards. It is asked here too because the warnings
  // below need to know where the caller would be.
  const platform::LineChoice choice = platform::ChooseLines(door::LineRequestNow(s));
  facts.planUsesHandle = choice.plan.caller == platform::LinePlan::Caller::kHandle;
  facts.inheritedSocket = choice.plan.inheritedSocket;
  // Wider than stdinIsLine above: a controlling terminal is accepted, since the BBS may have made
  // the caller's line the door's controlling terminal. Input and output must both pass, so a
  // socket on standard input with standard output on a file leaves callerOnStdio false.
  auto isLine = [](const platform::DescriptorFacts& d) {
    return d.open && (d.kind == "socket" || d.kind == "pipe" || d.terminal);
  };
  facts.callerOnStdio =
      choice.plan.caller == platform::LinePlan::Caller::kStdio && isLine(fds[0]) && isLine(fds[1]);
  for (const Finding& f : DropFileWarnings(facts)) r.Add(f);
  return out;
}

// ---- the lines ---------------------------------------------------------------------

std::string CallerText(const platform::LinePlan& plan) {
  using Caller = platform::LinePlan::Caller;
  switch (plan.caller) {
    case Caller::kNone: return "nobody: a local session, nothing is sent";
    case Caller::kStdio: return "standard input and output";
    case Caller::kHandle:
      return std::string(plan.serialHandle ? "the serial line" : "the socket") +
             " of the drop file's handle " + std::to_string(plan.handle);
    case Caller::kComPort: return "the COM port of the drop file, opened by the door";
  }
  // Reached only if the plan holds a value outside the enumeration; it also gives each path of the
  // function a result.
  return "";
}

// Explains a choice already made and takes no part in it, so the request, facts and plan must
// belong to the same ChooseLines call. The tests go from strongest to weakest: a local session,
// then any DOOR32.SYS (commType 0 or more), then /FD, then neither. If ChooseLines comes to weigh
// them otherwise, this order has to follow, or the report gives a wrong reason for a right choice.
std::string CallerWhy(const platform::LineRequest& q, const platform::LineFacts& f,
                      const platform::LinePlan& plan) {
  using Caller = platform::LinePlan::Caller;
  if (q.local) return "the drop file names no caller on the line";
  if (q.commType >= 0) {
    // Tested before the general handle case, because an inherited socket is also a plan on a
    // handle and would otherwise get the plain wording, without the reason why standard input and
    // output were passed over.
    if (plan.caller == Caller::kHandle && plan.inheritedSocket)
      return "DOOR32.SYS comm type 0 names an open socket (handle " +
             std::to_string(plan.handle) +
             ") and standard input and output are no line (a file, /dev/null or a pipe): the "
             "caller's socket handed on, as WWIV's exec mode \"none\" does";
    if (plan.caller == Caller::kHandle)
      return "DOOR32.SYS comm type " + std::to_string(q.commType) + " with a handle that is " +
             (plan.serialHandle ? "an open terminal" : "an open socket");
    // The caller is on standard input and output although a DOOR32.SYS was read, and the bracket
    // says what ruled its handle out. With comm type 1 and handle 5 an open socket, the text is
    // "(a socket, but not comm type 2)". A negative handle needs no remark, as its number is
    // already in the sentence.
    return "DOOR32.SYS comm type " + std::to_string(q.commType) + " with handle " +
           std::to_string(q.commHandle) +
           (q.commHandle < 0      ? ""
            : !f.handleOpen       ? " (not an open descriptor here)"
            : f.handleIsSocket    ? " (a socket, but not comm type 2)"
                                  : " (open, but neither a socket for comm type 2 nor a "
                                    "terminal for comm type 1)") +
           ": any such DOOR32.SYS means standard input and output";
  }
  if (q.stdio) return "/FD on the command line";
  return "no /FD on the command line and no DOOR32.SYS";
}

// The environment's word comes first, with "none" told apart from a device name. If the terminal
// opens and the plan still has no console, the one reason left is that the caller is on that
// terminal.
std::string ConsoleWhy(const platform::LineFacts& f, const platform::LinePlan& plan) {
  if (f.consoleEnv == "none") return "SPFORT_CONSOLE=none";
  if (!f.consoleEnv.empty()) return "SPFORT_CONSOLE names it";
  if (!f.ttyOpens) return "there is no controlling terminal with the door in its foreground";
  if (plan.console.empty()) return "the controlling terminal is the caller's line";
  return "the controlling terminal, which is not the caller's line";
}

void ReportLines(door::Session& s, Report& r, const std::vector<platform::DescriptorFacts>& fds) {
  r.Section("What the door would choose");
  const platform::LineRequest request = door::LineRequestNow(s);
  const platform::LineChoice choice = platform::ChooseLines(request);
  r.Item("the caller is on " + CallerText(choice.plan) + ", because " +
         CallerWhy(request, choice.facts, choice.plan));
  if (choice.plan.caller == platform::LinePlan::Caller::kStdio) {
    std::string none;
    bool devNull = false;
    // Looks at standard input and output in turn and gathers what is wrong into one finding. An
    // open socket, pipe or terminal passes. With input on /dev/null and output on a socket, only
    // input is named, as "standard input is the null device: the door would see him hang up at
    // once", and the hint about socket mode is added because devNull is set.
    for (int fd = 0; fd <= 1; ++fd) {
      const std::string& kind = fds[fd].kind;
      if (fds[fd].open && kind != "the null device" && kind != "file" && kind != "directory")
        continue;
      devNull = devNull || kind == "the null device";
      none += (none.empty() ? "" : "; ") + std::string(StdName(fd)) + " is " +
              (fds[fd].open ? kind : "closed") + ": the door would " +
              (fd == 0 ? "see him hang up at once" : "send him nothing");
    }
    if (!none.empty())
      r.Problem("the caller is to be on standard input and output, but no caller is there (" +
                    none + ")" +
                    (devNull ? "; a BBS's socket mode hands the door a socket in DOOR32.SYS "
                               "instead"
                             : ""),
                "start the door with the caller on standard input and output (Synchronet: "
                "I/O Method=Standard), or, for a BBS that hands over a socket (Synchronet: "
                "I/O Method=Socket), leave /FD out and name its DOOR32.SYS");
  }
  r.Item("the sysop's terminal: " +
         (choice.plan.console.empty() ? std::string("none, the door runs headless (spfort WATCH "
                                                    "shows it)")
                                      : Shown(choice.plan.console)) +
         ", because " + ConsoleWhy(choice.facts, choice.plan));
  // Finds the reason for choice.telnet, which is already settled. The variable is given as the
  // reason only for exactly "0" or "1"; with any other value the explanation goes on to the kind
  // of the caller's descriptor, and without a descriptor to the last case.
  const char* telnet = std::getenv("SPFORT_TELNET");
  std::string why;
  if (telnet != nullptr && (std::string(telnet) == "0" || std::string(telnet) == "1")) {
    why = std::string("SPFORT_TELNET=") + telnet;
  } else if (choice.callerFd >= 0) {
    const platform::DescriptorFacts d = platform::DescribeDescriptor(choice.callerFd);
    const bool network = d.family == "IPv4" || d.family == "IPv6";
    // A network socket with telnet handling off is the exception that needs explaining. With it
    // on, the same socket falls through to the next branch and is named by its family, such as
    // IPv4.
    if (network && !choice.telnet) {
      why = "the caller's line is a TCP socket, but Synchronet's relay (SBBSCTRL or SBBSNODE "
            "is set), whose telnet layer Synchronet takes off itself";
    } else if (d.kind == "socket") {
      why = "the caller's line is a socket of family " + d.family;
    } else {
      why = "the caller's line is a " + d.kind + ", no network socket";
    }
  } else {
    why = "no network socket is the caller's";
  }
  r.Item(std::string("telnet handling: ") + (choice.telnet ? "on" : "off") + ", because " + why);
}

// ---- the caller's terminal ----------------------------------------------------------

void ReportCallerTerminal(door::Session& s, Report& r, bool doorRun, bool portOpen) {
  r.Section("The caller's terminal");
  if (!doorRun) {
    r.Item("not measured: no caller (DOCTOR alone); in a door run it is asked where its "
           "cursor is, or read from the BBSDEV.DRP that BBSDEV_DRP names");
    return;
  }
  if (!portOpen) {
    r.Item("not measured: the caller's line did not open");
    return;
  }
  // Must be set before the measuring call, which gets the session, and is read again below to tell
  // a local session, which was not asked, from a caller who did not answer.
  s.door.LocalMode = s.caller.BaudText == "LOCAL";
  const door::CallerTerminal t = door::MeasureCallerTerminal(s);
  const std::string size = std::to_string(t.cols) + "x" + std::to_string(t.rows);
  const std::optional<bool> chosen = door::CallerCharsetChosen();
  // A character set chosen beforehand outweighs the measured one. value_or falls back on the
  // measurement only where there is no choice, not where the choice is false, so a choice of code
  // page 437 holds against a terminal that takes UTF-8.
  const std::string set = chosen.value_or(t.utf8) ? "UTF-8" : "code page 437";
  if (t.source == "asked" && chosen) {
    r.Item("measured (asked only where its cursor is at the far corner): " + size +
           ", sent " + set);
  } else if (t.source == "asked") {
    r.Item("measured (asked where its cursor is): " + size + ", takes " + set);
  } else if (t.source == "BBSDEV.DRP") {
    r.Item("from the BBSDEV.DRP of BBSDEV_DRP: " + size + ", " + set);
  } else if (s.door.LocalMode) {
    r.Item("not asked: a local session; the door takes " + size + " and " + set);
  } else {
    r.Item("no answer within " + std::to_string(door::kCallerAnswerMs) +
           " ms: the door takes " + size + " and " + set +
           " (a BBS or a terminal that does not answer ESC[6n)");
  }
  const char* env = std::getenv("SPFORT_CALLER");
  // A variable that is set but empty is treated as not set.
  if (env != nullptr && *env != '\0')
    r.Item("SPFORT_CALLER=" + Shown(env) + " has the last word on the character set");
  // Either side being short is enough: 132x23 gets the warning and 80x25 does not.
  if (t.rows < 24 || t.cols < 80)
    r.Warn("the caller's screen is smaller than the game's 80x24: he is told so and may go "
           "on or back to the BBS");
}

// ---- the game directory -------------------------------------------------------------

// What is wrong with a file of the game as the game reads it: nothing,
// "empty" for a screen, "item 3: Type Mismatch" for a file of items.
std::string FormProblem(const gamedata::FileForm& form, const std::string& bytes) {
  // A form without a check function has no items to read, so all that can be said of it is whether
  // there is anything in it. The empty string means that the file is well formed.
  if (form.check == nullptr) return bytes.empty() ? "empty" : "";
  const std::optional<gamedata::FormFault> fault = form.check(bytes);
  if (!fault) return "";
  return "item " + std::to_string(fault->item) + ": " + door::ErrorText(fault->code);
}

// Whether the game directory is one: its problems are findings, and the
// files in it are looked at only where it is one.
struct DirectoryOutcome {
  // Two answers, because a directory can hold the game and still not be one to write in. The door
  // entries and the configuration checks go by the first, the log and the trial of the lock by the
  // second.
  bool gameDirectory = false;  // the door entries may name it
  bool mayLog = false;         // doctor.log may be written in it
};

DirectoryOutcome ReportGameDirectory(door::Session& s, Report& r) {
  DirectoryOutcome out;
  r.Section("The game directory");
  const std::string here = platform::AbsolutePath(".");
  const std::vector<gamedata::DirectoryProblem> problems =
      gamedata::CheckGameDirectory(s.sys.disk, ".");
  using Kind = gamedata::DirectoryProblem::Kind;
  for (const gamedata::DirectoryProblem& p : problems) r.Problem(Shown(p.what), Shown(p.fix));
  out.mayLog = gamedata::MayLogIn(problems);
  // Just these two kinds say that this is not the game's directory. Other problems, already
  // reported above, leave it a game directory, and the files in it are still checked.
  out.gameDirectory = std::none_of(problems.begin(), problems.end(), [](const auto& p) {
    return p.kind == Kind::kNotAFolder || p.kind == Kind::kNotAGameDirectory;
  });
  // mayLog is already set here, so the caller gets a full answer although no file has been looked
  // at.
  if (!out.gameDirectory) return out;
  if (problems.empty())
    r.Pass("the game directory " + Quoted(here) + " holds the game's files, and " +
           Shown(platform::RunningUser()) + " can write it");

  std::vector<std::string> unformed;
  int formed = 0;
  // A file that is missing or cannot be read is passed over without counting, so the count below
  // is of files that were read and found good, not of all the files the game has.
  for (const gamedata::FileForm& form : gamedata::FileForms()) {
    const auto found = s.disk().Find(form.name);
    if (!found) continue;  // missing ones: the check above
    std::string bytes;
    if (s.disk().Read(*found, &bytes) != platform::fileerr::kOk) continue;  // unreadable: above
    const std::string problem = FormProblem(form, bytes);
    if (problem.empty()) {
      ++formed;
    } else {
      r.Item(Shown(*found) + ": NOT in its form (" + problem + ")");
      unformed.push_back(Shown(*found));
    }
  }
  r.Item(std::to_string(formed) + " of the game's files read as the game reads them: in their "
         "form");
  if (!unformed.empty()) {
    std::string names, copies;
    for (const std::string& name : unformed) {
      names += (names.empty() ? "" : ", ") + name;
      // Each path is made a shell word by itself, so the finished cp line can be pasted even if a
      // folder has a blank in its name. The names are gathered in the same loop for the sentence
      // that goes with it.
      copies += " " + gamedata::ShellWord(gamedata::ShareFolder() + "/" + name);
    }
    r.Problem(std::to_string(unformed.size()) + " of the game's files are damaged (not in "
                  "their form): " + names + "; a session stops at " +
                  (unformed.size() == 1 ? "it" : "them"),
              "cp" + copies + " " + gamedata::ShellWord(here) + "/ (the shipped ones; a damaged "
              "jackpot.dat starts the jackpot again)");
  }
  // players.dat: whole records of 62 bytes.
  int64_t size = 0;
  if (const auto players = s.disk().Find(gamedata::kPlayersFile)) {
    const int code = s.disk().Size(*players, &size);
    // A remainder means that the last record was cut short. With 62-byte records a file of 150
    // bytes holds 2 records and 26 bytes over, and the command offered is truncate -s 124: the
    // division drops the part record and the multiplication gives the length of the whole ones.
    if (code == platform::fileerr::kOk && size % gamedata::kPlayerRecordSize != 0) {
      r.Problem("players.dat holds " + std::to_string(size / gamedata::kPlayerRecordSize) +
                    " records and " + std::to_string(size % gamedata::kPlayerRecordSize) +
                    " bytes over: it is not whole",
                "truncate -s " + std::to_string(size / gamedata::kPlayerRecordSize *
                                                gamedata::kPlayerRecordSize) +
                    " players.dat (the part record is lost)");
    } else if (code == platform::fileerr::kOk) {
      r.Item("players.dat: " + std::to_string(size / gamedata::kPlayerRecordSize) +
             " records of " + std::to_string(gamedata::kPlayerRecordSize) + " bytes");
    }
  } else {
    r.Item("players.dat: not there yet (the first caller's session makes it)");
  }
  // The nodes' lock: taken and let go at once, where it is already made.
  platform::FileLock* lock = s.sys.lock;
  // Asked first, so that the check does not try for a lock file that no session has made yet. The
  // try itself also needs a lock service and a directory that may be written in.
  if (!s.disk().Exists(gamedata::kLockFile)) {
    r.Item(std::string(gamedata::kLockFile) + ": not there yet (the first session makes it)");
  } else if (lock != nullptr && out.mayLog) {
    const int code = lock->Acquire(gamedata::kLockFile, kLockTryMs);
    if (code == platform::fileerr::kOk) {
      // Let go before anything is reported, so other nodes wait as short a time as possible.
      // Failing to get the lock in 2 seconds is a warning and not a problem, as a busy node can be
      // the plain cause.
      lock->Release();
      r.Item(std::string("the nodes' lock (") + gamedata::kLockFile + ") was taken and let go");
    } else {
      r.Warn(std::string("the nodes' lock (") + gamedata::kLockFile + ") could not be had in " +
                 std::to_string(kLockTryMs / 1000) + " s: " + door::ErrorText(code) +
                 " (another node holding it this long)",
             "none if a session is running on another node; else look for a hung spfort "
             "(ps -C spfort)");
    }
  }
  return out;
}

void ReportInstallation(door::Session& s, Report& r) {
  r.Section("The installation");
  const std::string share = gamedata::ShareFolder();
  // sysop.cfg stands for the whole folder: if it is there, the folder is taken to be the installed
  // one.
  if (s.disk().Exists(share + "/sysop.cfg")) {
    r.Item("the files a new game starts from: " + Shown(share));
  } else {
    r.Item("no " + Shown(share) + " beside the program (a program run from its build folder)");
  }
}

// ---- the BBS ------------------------------------------------------------------------

// Which of the BBS's entries the door was started by, and whether it is
// right; "" when the run does not tell.
std::string EntryInUse(const std::string& bbs, const DropOutcome& drop) {
  if (!drop.read) return "";
  const DropFacts& f = drop.facts;
  if (bbs == "Synchronet") {
    if (f.commType == 2 && f.planUsesHandle)
      return "Synchronet's socket entry (I/O Method=Socket, the DOOR32.SYS socket)";
    if (f.callerOnStdio) return "Synchronet's standard I/O entry (I/O Method=Standard, /FD)";
    return "";
  }
  // Before the general handle test, since an inherited socket also sets planUsesHandle and would
  // get the less exact answer.
  if (f.inheritedSocket && bbs == "WWIV")
    return "WWIV's chain with Exec Mode none, the caller's socket handed on in door32.sys";
  if (f.planUsesHandle) return bbs + "'s entry, the caller on the DOOR32.SYS socket";
  if (f.callerOnStdio) return bbs + "'s entry, the caller on standard input and output";
  return "";
}

void ReportBbs(door::Session& s, Report& r, const platform::ProcessFacts& p,
               const std::vector<std::pair<std::string, std::string>>& env,
               const DropOutcome& drop, bool doorRun, const DirectoryOutcome& dir,
               int lineProblems) {
  r.Section("The BBS");
  const Recognised bbs = RecogniseBbs(env, s.door.DropFilePath, drop.software);
  // In a wrong directory the entries must not carry its path, or the sysop would copy the mistake
  // into the BBS's set-up. The placeholder stands there instead.
  const std::string game = dir.gameDirectory ? p.workingDirectory : kGameDirPlaceholder;
  std::vector<std::string> names;
  if (!bbs.bbs.empty()) {
    r.Item("recognised: " + bbs.bbs + ", because " + bbs.why);
    const std::string inUse = EntryInUse(bbs.bbs, drop);
    // The entry is called right only if three things agree: it could be told which one was used,
    // no problem was found up to the lines section, and the start-up directory is a game
    // directory. If one fails, the entries are still printed, for Synchronet both forms, as it is
    // then open which one the sysop wants.
    if (!inUse.empty() && lineProblems == 0 && dir.gameDirectory) {
      r.Pass("the door was started by " + inUse + ", and it is right");
      // The entry that is in use, for the sysop's reference.
      names.push_back(bbs.bbs == "Synchronet" && drop.facts.planUsesHandle
                          ? "Synchronet socket"
                          : bbs.bbs);
    } else {
      names.push_back(bbs.bbs);
      if (bbs.bbs == "Synchronet") names.push_back("Synchronet socket");
    }
  } else {
    r.Item(doorRun ? "not recognised; the door entries that work:"
                   : "the door entries that work, for this program and game directory:");
    // With no BBS recognised, the entries of all the known ones are printed.
    names = KnownBbses();
  }
  if (!dir.gameDirectory)
    r.Item("(the start-up directory is no game directory: the entries name " +
           std::string(kGameDirPlaceholder) + " in its place)");
  for (const std::string& name : names) {
    r.Item(name + ":");
    for (const std::string& line : DoorEntry(name, p.programPath, game))
      r.Item("    " + Shown(line));
    if (name == "Synchronet" || name == "Synchronet socket") {
      // install.sh writes one with this installation's paths; contrib's
      // copy names the usual /opt ones.
      if (dir.gameDirectory && s.disk().Find("install-xtrn.ini"))
        r.Item("    (or: jsexec install-xtrn " + Shown(gamedata::ShellWord(game)) +
               ", with the install-xtrn.ini install.sh wrote there)");
    }
  }
}

// ---- showing it ---------------------------------------------------------------------

std::vector<std::string> AllLines(const Report& r, const std::vector<std::string>& head) {
  // The verdict is made from the findings and put ahead of the sections, although it can be known
  // only when they are done. So this is called after the last section; a finding added later would
  // be missing from the top.
  std::vector<std::string> lines = head;
  for (const std::string& line : VerdictLines(r.findings)) lines.push_back(line);
  for (const std::string& line : r.lines) lines.push_back(line);
  return lines;
}

std::string LogText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines cut to the screen's width, the rest of a long line indented
// on the next.
std::vector<std::string> ScreenLines(const std::vector<std::string>& all) {
  std::vector<std::string> lines;
  for (const std::string& line : all) {
    std::string rest = line;
    bool first = true;
    while (true) {
      const size_t room = first ? kScreenWidth : kScreenWidth - 6;
      if (rest.size() <= room) {
        lines.push_back((first ? "" : "      ") + rest);
        break;
      }
      // At the last blank that fits, else (a long path) at the width.
      size_t cut = rest.rfind(' ', room);
      // A blank in the first half of the line is not used, as it would leave a short line before a
      // long path. This also keeps cut well above 0, so rest gets shorter each time round and the
      // loop ends.
      if (cut == std::string::npos || cut < room / 2) cut = room;
      lines.push_back((first ? "" : "      ") + rest.substr(0, cut));
      // The blank at the cut is dropped, or the next piece would be indented one column too far. A
      // cut through a path drops nothing. rest[cut] exists, since rest is longer than room here.
      rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
      first = false;
    }
  }
  return lines;
}

// Milliseconds left of the report's minute that began at `start`.
int MsLeft(door::Session& s, int start) {
  // The clock starts again at midnight, so a negative difference means that the day has turned.
  // Begun 10 seconds before midnight and asked 5 seconds after it, the difference is -86,385,000;
  // adding a day gives 15,000 ms gone and 45,000 left. An overrun gives 0, not a negative wait.
  int elapsed = s.sys.clock->MsOfDay() - start;
  if (elapsed < 0) elapsed += kDayMs;
  return std::max(0, kShowMs - elapsed);
}

// The report a screen at a time, to the caller and the sysop, with a key
// between screens; the minute running out or a hang-up shows the rest at
// once. Then a key ends it, within the same minute.
void ShowPaged(door::Session& s, const std::vector<std::string>& lines, bool portOpen) {
  platform::Services& sys = s.sys;
  auto show = [&](const std::string& text) {
    // Plain ASCII but for the BBSes' own names, in code page 437.
    if (portOpen) sys.port->Send(s.door.CallerUtf8 ? terminal::Cp437ToUtf8(text) : text);
    if (sys.console->Present()) sys.console->Write(text);
  };
  const int start = sys.clock->MsOfDay();
  const std::string more = "-- more: press a key --";
  // Return, as many blanks as the prompt is long (23), and return again: this wipes the prompt
  // from its row, and the next page starts there without a scrap of it.
  const std::string unmore = "\r" + std::string(more.size(), ' ') + "\r";
  bool paging = true;
  for (size_t at = 0; at < lines.size(); at += kPageLines) {
    std::string page;
    for (size_t i = at; i < lines.size() && i < at + kPageLines; ++i) page += lines[i] + "\r\n";
    show(page);
    // With 50 lines the pages begin at 0, 22 and 44, and the prompt comes after the first two; the
    // last is left to the closing wait in RunDoctor. Once paging is false the remaining pages go
    // out without a prompt.
    if (!paging || at + kPageLines >= lines.size()) continue;
    show(more);
    paging = door::WaitForAnyKey(s, portOpen, MsLeft(s, start));
    show(unmore);
  }
}

}  // namespace

// Gathers facts first, then runs the sections in an order that matters: the drop file before the
// lines, which are chosen from what it said, the lines before the port is opened, and all of them
// before the verdict. The result is 0 if no problem was found and 1 otherwise, so a script can use
// it.
int RunDoctor(platform::Services& sys, const std::string& tail) {
  // What the BBS handed over, before anything of it is changed.
  const platform::ProcessFacts process = platform::DescribeProcess();
  std::vector<platform::DescriptorFacts> fds;
  // Pushed in order from 0, so fds[0] is standard input and fds[1] standard output. ReportDropFile
  // and ReportLines index the list in this way and rely on both being there.
  for (int fd = 0; fd <= 2; ++fd) fds.push_back(platform::DescribeDescriptor(fd));
  const auto env = platform::Environment();
  const std::string args = Trim(tail);
  // A command tail makes this a trial of the door as the BBS starts it. Without one it is the
  // sysop's check of the directory, and the drop file and line sections are left out.
  const bool doorRun = !args.empty();
  // The door's start-up as the door entry would run it.
  door::Session s(sys, {.tail = args});

  Report r;
  ReportRun(r, process, env);
  ReportDescriptors(r, fds);
  DropOutcome drop;
  if (doorRun) {
    s.door.ProductName = "Spinfortune!";
    s.door.FileStem = "SPFORT";
    drop = ReportDropFile(s, r, fds);
    ReportLines(s, r, fds);
  } else {
    ReportInstallation(s, r);
  }
  // The door entry is judged by what the drop file and the lines say alone.
  const int lineProblems = r.Problems();
  // The caller's line as the door would settle it, opened now: the
  // caller's terminal is measured on it as the start-up measures it.
  bool portOpen = false;
  if (doorRun && sys.lines != nullptr) {
    // Where the door would talk to nobody, the report still goes to
    // standard output.
    platform::LineRequest request = door::LineRequestNow(s);
    // All three fields have to change together: a local session and a DOOR32.SYS comm type both
    // outweigh /FD, so setting stdio alone would leave the plan as it was. request is a copy, and
    // the session keeps what the drop file said.
    if (platform::ChooseLines(request).plan.caller == platform::LinePlan::Caller::kNone) {
      request.local = false;
      request.stdio = true;
      request.commType = -1;
    }
    // The line must be settled before the port is opened, as Open is given no request and works on
    // what was settled.
    sys.lines->Settle(request);
    portOpen = sys.port->Open(s.caller.ComPort, s.door.PortIrq,
                              s.door.UseFossil) == platform::kDriverPresent;
  }
  ReportCallerTerminal(s, r, doorRun, portOpen);
  const DirectoryOutcome dir = ReportGameDirectory(s, r);
  // These checks read the game's own configuration files, which would all seem to be missing in a
  // wrong directory and bury the one finding that matters.
  if (dir.gameDirectory) {
    r.Section("The configuration's files");
    CheckSpfortCfg(s.disk(), r, doorRun);
    CheckBulletins(s.disk(), r, dir.mayLog);
    CheckWebCfg(s.disk(), r);
    CheckLeagueCfg(s.sys, r);
  }
  ReportBbs(s, r, process, env, drop, doorRun, dir, lineProblems);

  const std::vector<std::string> head = {
      "Spinfortune! " + std::string(SPFORT_VERSION) + " DOCTOR: " +
          (doorRun ? "how the door was started, and what it makes of it."
                   : "the check of this game directory."),
      "Nothing is changed but " + std::string(kLogFile) + " in the game directory. " +
          sys.clock->DateText() + " " + sys.clock->TimeText(),
      ""};
  std::vector<std::string> lines = AllLines(r, head);
  lines.emplace_back();
  if (dir.mayLog) {
    // Written before the closing lines are added, because the first of those tells how this write
    // went. doctor.log therefore ends with the sections, and the verdict line and the key prompt
    // are on the screens alone.
    const int logged = s.disk().Replace(kLogFile, LogText(lines));
    lines.push_back(logged == platform::fileerr::kOk
                        ? std::string("The report is in ") + kLogFile + " of the game directory."
                        : std::string("The report could not be written to ") + kLogFile + ": " +
                              door::ErrorText(logged));
  } else {
    lines.push_back(std::string("The report is not written to ") + kLogFile +
                    ": this is no game directory the door can write.");
  }
  lines.push_back(r.Problems() == 0 ? "Verdict: Ready."
                                    : "Verdict: " + std::to_string(r.Problems()) +
                                          (r.Problems() == 1 ? " problem" : " problems") +
                                          " (at the top, each with its fix).");
  lines.emplace_back("Press a key to go back (the report takes 60 seconds at most).");

  // Taken just before the pages are shown, so the last wait below gets what they left of the
  // minute and not a new one.
  const int start = sys.clock->MsOfDay();
  ShowPaged(s, ScreenLines(lines), portOpen);
  // Run by the sysop, the whole report is printed again at the end (on
  // standard error), where it can be scrolled back, or read at all when
  // there is no terminal.
  if (!doorRun) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Takes off the last newline. The text cannot be empty here, as the heading and the closing
    // lines are always in it.
    text.pop_back();
    sys.console->SayOnExit(text);
  }
  door::WaitForAnyKey(s, portOpen, MsLeft(s, start));
  if (portOpen) {
    // Before Close, which could otherwise cut off the end of the report on a slow line. The wait
    // is limited to 2 seconds, so a caller who takes nothing more cannot hold the door.
    sys.port->Drain(kDrainMs);  // what the caller's line has not taken yet
    sys.port->Close();
  }
  return r.Problems() == 0 ? 0 : 1;
}

}  // namespace doctor
