// doctor.cpp -- the installation check's run: it looks at the process, the
// descriptors and the environment before anything is changed, reads the
// configuration and the drop file as the start-up does (each stop of the
// start-up a line of the report), asks the platform which lines the door
// would choose, looks at every data file of the game directory with the
// game's own readers, writes the report to doctor.log and shows it to the
// caller and the sysop, and waits for a key.
#include <algorithm>
#include <cstdlib>

#include "doctor/doctor.h"
#include "door/door.h"
#include "door/dropfiles/dropfiles.h"
#include "door/inspection.h"
#include "game/data_files.h"
#include "platform/inspect.h"
#include "platform/platform.h"
#include "terminal/text.h"

namespace doctor {

namespace {

using terminal::Trim;
using terminal::UpperCase;

constexpr const char* kLogFile = "doctor.log";
constexpr int kKeyWaitMs = 60000;
constexpr int kLockTryMs = 2000;
constexpr int kDrainMs = 2000;
constexpr size_t kScreenWidth = 79;
constexpr size_t kPageLines = 22;  // of the caller's 24, the prompt below them

platform::Disk& Dsk() { return *platform::Sys().disk; }

// The report, line by line, in plain ASCII.
struct Report {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  void Item(const std::string& line) { lines.push_back("  " + line); }
  void Section(const std::string& title) {
    lines.emplace_back();
    lines.push_back("== " + title);
  }
  void Warn(const std::string& line) { lines.push_back("  WARNING: " + line); }
};

std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

const char* StdName(int fd) {
  switch (fd) {
    case 0: return "standard input";
    case 1: return "standard output";
    case 2: return "standard error";
    default: return "descriptor";
  }
}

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
  if (m.post && m.nlToCrNl) text += "; onlcr sends LF as CR LF until then";
  return text;
}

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

void AddDescriptor(Report& r, const platform::DescriptorFacts& d, const std::string& label) {
  r.Item(label + ": " + DescriptorText(d));
  if (d.terminal) {
    r.Item("    " + ModesText(d.modes));
    r.Item("    window " + (d.modes.rows > 0 ? std::to_string(d.modes.cols) + "x" +
                                                   std::to_string(d.modes.rows)
                                             : std::string("size not known")));
  }
}

std::string DropFormatName(int type) {
  using namespace door::dropfile;
  switch (type) {
    case kPcboardSys: return "PCBOARD.SYS";
    case kUsersSys: return "USERS.SYS";
    case kDoorSys: return "DOOR.SYS";
    case kCallinfoBbs: return "CALLINFO.BBS";
    case kDorinfoDef: return "DORINFOx.DEF";
    case kSfdoorsDat: return "SFDOORS.DAT";
    case kUserinfoDat: return "USERINFO.DAT";
    case kGtuserBbs: return "GTUSER.BBS";
    case kTribbsSys: return "TRIBBS.SYS";
    case kDoor32Sys: return "DOOR32.SYS";
    default: return "none";
  }
}

std::string LineEnds(const std::string& bytes) {
  int crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++crlf;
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

std::string StopText(const door::StartStop& stop) {
  std::string text = Shown(stop.what);
  if (stop.code != 0)
    text += " (error " + std::to_string(stop.code) + " at line reference " +
            std::to_string(stop.line) + ", as PORCHW.ERR would note it)";
  return text;
}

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
    r.Item("    " + Shown(name) + "=" + Shown(value));
    any = true;
  }
  if (!any) r.Item("    none");
}

void ReportDescriptors(Report& r, const std::vector<platform::DescriptorFacts>& fds) {
  r.Section("Standard descriptors");
  for (const platform::DescriptorFacts& d : fds)
    AddDescriptor(r, d, std::to_string(d.fd) + " " + StdName(d.fd));
}

// ---- the drop file ---------------------------------------------------------------

struct DropOutcome {
  bool read = false;
  std::string software;  // DOOR32.SYS line 4
};

DropOutcome ReportDropFile(Report& r, const std::vector<platform::DescriptorFacts>& fds) {
  DropOutcome out;
  r.Section("The configuration and the drop file");
  const std::vector<std::string> words = terminal::Words(door::Door.CommandTail);
  const std::string first = words.empty() ? "" : words[0];
  door::InspectStart(true);
  try {
    door::ReadStartFiles();
    out.read = true;
  } catch (const door::StartStop& stop) {
    r.Warn("the start-up stops here: " + StopText(stop));
  } catch (const platform::FileError& failure) {
    r.Warn("the start-up stops here: error " + std::to_string(failure.code) + " " +
           Shown(failure.what));
  }
  door::InspectStart(false);
  const door::CallerInfoRecord& c = door::CallerInfo;
  const int type = door::DropFileTypeOf(door::Door.DropFilePath);
  if (door::DropFileTypeOf(first) != 0) {
    r.Item("named on the command line: " + Quoted(first));
  } else if (!first.empty()) {
    r.Item("the door configuration named first: " + Quoted(first) + "; its line 1 names " +
           Quoted(door::Door.DropFilePath));
  }
  if (!door::Door.DropFilePath.empty()) {
    const auto found = Dsk().Find(door::Door.DropFilePath);
    r.Item("format: " + DropFormatName(type) + ", path " + Quoted(door::Door.DropFilePath) +
           (found ? ", found as " + Quoted(*found) : ", not found"));
    std::string bytes;
    if (found) {
      const int code = Dsk().Read(*found, &bytes);
      if (code != platform::fileerr::kOk) {
        r.Warn("the drop file cannot be read: " + door::ErrorText(code));
      } else {
        r.Item("size " + std::to_string(bytes.size()) + " bytes, line ends: " + LineEnds(bytes));
      }
    }
  }
  r.Item("BBS name: " + Quoted(door::Door.BbsName) + ", sysop: " + Quoted(door::Door.SysopName) +
         (door::Door.BbsName.empty() ? " (no spfort.cfg in the game directory names them)" : ""));
  if (!out.read) return out;

  if (type == door::dropfile::kDoor32Sys) {
    r.Item("comm type (line 1): " + std::to_string(c.CommType) +
           ", handle (line 2): " + std::to_string(c.CommHandle));
    if (c.Kept.lines.size() >= 4) out.software = c.Kept.lines[3];
    r.Item("BBS software (line 4): " + Quoted(out.software));
  }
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
  r.Item(std::string("ANSI: ") + (door::Door.AnsiMode != 0 ? "yes" : "no") +
         ", colour: " + (door::Door.ColourMode != 0 ? "yes" : "no"));
  door::ChooseCallerStream();
  r.Item(std::string("the caller gets the ") +
         (door::Door.CompactStream != 0 ? "compact stream (a modem line, or SPFORT_OUTPUT)"
                                        : "full stream"));

  DropFacts facts;
  facts.dropFileType = c.DropFileType;
  facts.commType = c.CommType;
  facts.commHandle = c.CommHandle;
  if (c.CommHandle >= 0) {
    const platform::DescriptorFacts h = platform::DescribeDescriptor(c.CommHandle);
    facts.handleOpen = h.open;
    facts.handleIsSocket = h.kind == "socket";
    facts.handleIsTerminal = h.terminal;
    if (c.CommHandle > 2) AddDescriptor(r, h, "handle " + std::to_string(c.CommHandle));
  }
  facts.local = c.BaudText == "LOCAL";
  facts.stdioSwitch = door::Door.UseFossil == 1;
  const std::string& in = fds[0].kind;
  facts.stdinIsLine = in == "socket" || in == "pipe" || (fds[0].terminal && !fds[0].controlling);
  facts.minutesLeft = c.MinutesAllowed;
  facts.callerName = c.CallerName;
  for (const std::string& w : DropFileWarnings(facts)) r.Warn(w);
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
  return "";
}

std::string CallerWhy(const platform::LineRequest& q, const platform::LineFacts& f,
                      const platform::LinePlan& plan) {
  using Caller = platform::LinePlan::Caller;
  if (q.local) return "the drop file names no caller on the line";
  if (q.commType >= 0) {
    if (plan.caller == Caller::kHandle)
      return "DOOR32.SYS comm type " + std::to_string(q.commType) + " with a handle that is " +
             (plan.serialHandle ? "an open terminal" : "an open socket");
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

std::string ConsoleWhy(const platform::LineFacts& f, const platform::LinePlan& plan) {
  if (f.consoleEnv == "none") return "SPFORT_CONSOLE=none";
  if (!f.consoleEnv.empty()) return "SPFORT_CONSOLE names it";
  if (!f.ttyOpens) return "there is no controlling terminal with the door in its foreground";
  if (plan.console.empty()) return "the controlling terminal is the caller's line";
  return "the controlling terminal, which is not the caller's line";
}

void ReportLines(Report& r, const std::vector<platform::DescriptorFacts>& fds) {
  r.Section("What the door would choose");
  const platform::LineRequest request = door::LineRequestNow();
  const platform::LineChoice choice = platform::ChooseLines(request);
  r.Item("the caller is on " + CallerText(choice.plan) + ", because " +
         CallerWhy(request, choice.facts, choice.plan));
  if (choice.plan.caller == platform::LinePlan::Caller::kStdio) {
    for (int fd = 0; fd <= 1; ++fd) {
      const std::string& kind = fds[fd].kind;
      if (fds[fd].open && kind != "the null device" && kind != "file" && kind != "directory")
        continue;
      r.Warn(std::string(StdName(fd)) + " is " + (fds[fd].open ? kind : "closed") +
             ": no caller is there; the door would " +
             (fd == 0 ? "see him hang up at once" : "send him nothing") +
             (kind == "the null device" ? " (a BBS's socket mode hands the door a socket "
                                          "in DOOR32.SYS instead)"
                                        : ""));
    }
  }
  r.Item("the sysop's terminal: " +
         (choice.plan.console.empty() ? std::string("none, the door runs headless (spfort WATCH "
                                                    "shows it)")
                                      : Shown(choice.plan.console)) +
         ", because " + ConsoleWhy(choice.facts, choice.plan));
  const char* telnet = std::getenv("SPFORT_TELNET");
  std::string why;
  if (telnet != nullptr && (std::string(telnet) == "0" || std::string(telnet) == "1")) {
    why = std::string("SPFORT_TELNET=") + telnet;
  } else if (choice.callerFd >= 0) {
    const platform::DescriptorFacts d = platform::DescribeDescriptor(choice.callerFd);
    const bool network = d.family == "IPv4" || d.family == "IPv6";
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

void ReportCallerTerminal(Report& r, bool doorRun, bool portOpen) {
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
  door::Door.LocalMode = door::CallerInfo.BaudText == "LOCAL" ? 1 : 0;
  const door::CallerTerminal t = door::MeasureCallerTerminal();
  const std::string size = std::to_string(t.cols) + "x" + std::to_string(t.rows);
  const std::string set = t.utf8 ? "UTF-8" : "code page 437";
  if (t.source == "asked") {
    r.Item("measured (asked where its cursor is): " + size + ", takes " + set);
  } else if (t.source == "BBSDEV.DRP") {
    r.Item("from the BBSDEV.DRP of BBSDEV_DRP: " + size + ", " + set);
  } else if (door::Door.LocalMode != 0) {
    r.Item("not asked: a local session; the door takes " + size + " and " + set);
  } else {
    r.Item("no answer within " + std::to_string(door::kCallerAnswerMs) + " ms: the door takes " + size + " and " + set +
           " (a BBS or a terminal that does not answer ESC[6n)");
  }
  const char* env = std::getenv("SPFORT_CALLER");
  if (env != nullptr && *env != '\0')
    r.Item("SPFORT_CALLER=" + Shown(env) + " has the last word on the character set");
  if (t.rows < 24 || t.cols < 80)
    r.Warn("the caller's screen is smaller than the game's 80x24: he is told so and may go "
           "on or back to the BBS");
}

// ---- the game directory -------------------------------------------------------------

// The items of each file, in the order the session start and the
// bulletins read them: M money, S a single-precision number, I a 16-bit
// integer, T a text.
struct FileForm {
  const char* name;
  const char* items;  // nullptr: read whole (screens, logs)
  bool needed;        // the game cannot start without it
  const char* missing;
};
constexpr FileForm kForms[] = {
    {"sysop.cfg", "MSMSTTS", true, ""},
    {"jackpot.dat", "M", true, ""},
    {"sfhigh.dat", "TMTTM", true, ""},
    {"spfort.bul", "TMTMTMTMTMTMTMTMTMTM", true, ""},
    {"display.dat", "I", true, ""},
    {"timeout.dat", "I", true, ""},
    {"nostatus.dat", "I", true, ""},
    {"maint.dat", "SS", false, "the first session makes it"},
    {"sf1.dat", nullptr, true, ""},  {"sf2.dat", nullptr, true, ""},
    {"sf4.dat", nullptr, true, ""},  {"sf5.dat", nullptr, true, ""},
    {"sf6.dat", nullptr, true, ""},  {"sf7.dat", nullptr, true, ""},
    {"sf8.dat", nullptr, true, ""},  {"sf9.dat", nullptr, true, ""},
    {"sf10.dat", nullptr, true, ""}, {"sf11.dat", nullptr, true, ""},
    {"spfort.log", nullptr, false, "the first session makes it"},
    {"local.bul", nullptr, false, "the first session's end makes it"},
    {"PORCHW.ERR", nullptr, false, "made at the first failure"},
};

std::string FormProblem(const FileForm& form, const std::string& bytes) {
  if (form.items == nullptr) return bytes.empty() ? "empty" : "";
  game::ListReader reader(bytes, form.name);
  int k = 0;
  try {
    for (const char* item = form.items; *item != '\0'; ++item, ++k) {
      switch (*item) {
        case 'M': reader.Money(0); break;
        case 'S': reader.Single(0); break;
        case 'I': reader.Int16(0); break;
        default: reader.Text(0); break;
      }
    }
  } catch (const platform::FileError& failure) {
    return "item " + std::to_string(k + 1) + ": " + door::ErrorText(failure.code);
  }
  return "";
}

std::string WritableText(const std::string& path) {
  const std::string no = platform::FileWritable(path);
  return no.empty() ? "writable" : "NOT writable (" + no + ")";
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void ReportBulletin(Report& r, const char* what, const std::string& path) {
  const auto found = Dsk().Find(path);
  const std::string folder = Folder(found ? *found : path);
  const std::string probe = platform::DirectoryWritable(folder);
  std::string text = std::string(what) + " bulletin " + Quoted(path) + ": ";
  if (found) {
    text += "there, " + WritableText(*found);
  } else {
    text += "not there yet";
  }
  text += probe.empty() ? ", its folder takes new files"
                        : ", its folder " + Quoted(folder) + " takes no new file (" + probe + ")";
  if (!found && !probe.empty()) {
    r.Warn(text + ": the end of every session would fail");
  } else if (found && !platform::FileWritable(*found).empty()) {
    r.Warn(text);
  } else {
    r.Item(text);
  }
}

void ReportGameDirectory(Report& r) {
  r.Section("The game directory");
  const std::string probe = platform::DirectoryWritable(".");
  if (probe.empty()) {
    r.Item("new files can be made here (a probe file was made and removed)");
  } else {
    r.Warn("no new file can be made here (" + probe + "): the game cannot save anything");
  }
  std::string colour, mono;
  for (const FileForm& form : kForms) {
    const auto found = Dsk().Find(form.name);
    if (!found) {
      if (form.needed) {
        r.Warn(std::string(form.name) + " is missing: the game cannot start (copy it from data/)");
      } else {
        r.Item(std::string(form.name) + ": not there yet (" + form.missing + ")");
      }
      continue;
    }
    std::string bytes;
    const int code = Dsk().Read(*found, &bytes);
    if (code != platform::fileerr::kOk) {
      r.Warn(Shown(*found) + " cannot be read: " + door::ErrorText(code));
      continue;
    }
    const std::string problem = FormProblem(form, bytes);
    const std::string inForm =
        problem.empty() ? "in its form" : "NOT in its form (" + problem + ")";
    const std::string text =
        Shown(*found) + ": readable, " + inForm + ", " + WritableText(*found);
    if (problem.empty() && platform::FileWritable(*found).empty()) {
      r.Item(text);
    } else {
      r.Warn(text);
    }
    if (std::string(form.name) == "sysop.cfg" && problem.empty()) {
      game::ListReader cfg(bytes, "sysop.cfg");
      for (int i = 0; i < 4; ++i) cfg.Text(0);
      colour = cfg.Text(0);
      mono = cfg.Text(0);
    }
  }
  // players.dat: whole records of 62 bytes.
  int64_t size = 0;
  if (const auto players = Dsk().Find("players.dat")) {
    const int code = Dsk().Size(*players, &size);
    if (code != platform::fileerr::kOk) {
      r.Warn("players.dat cannot be read: " + door::ErrorText(code));
    } else if (size % game::kPlayerRecordSize != 0) {
      r.Warn("players.dat: " + std::to_string(size / game::kPlayerRecordSize) +
             " records and " + std::to_string(size % game::kPlayerRecordSize) +
             " bytes over: NOT whole, " + WritableText(*players));
    } else {
      r.Item("players.dat: " + std::to_string(size / game::kPlayerRecordSize) +
             " records of " + std::to_string(game::kPlayerRecordSize) + " bytes, " +
             WritableText(*players));
    }
  } else {
    r.Item("players.dat: not there yet (the first caller's session makes it)");
  }
  // The nodes' lock: taken and let go at once, where it is already made.
  platform::FileLock* lock = platform::Sys().lock;
  if (!Dsk().Exists(game::kLockFile)) {
    r.Item(std::string(game::kLockFile) + ": not there yet (the first session makes it)");
  } else if (lock != nullptr) {
    const int code = lock->Acquire(game::kLockFile, kLockTryMs);
    if (code == platform::fileerr::kOk) {
      lock->Release();
      r.Item(std::string("the nodes' lock (") + game::kLockFile + ") was taken and let go");
    } else {
      r.Warn(std::string("the nodes' lock (") + game::kLockFile + ") could not be had in " +
             std::to_string(kLockTryMs / 1000) + " s: " + door::ErrorText(code) +
             " (another node holding it this long, or a file the user cannot open)");
    }
  }
  if (!colour.empty() || !mono.empty()) {
    ReportBulletin(r, "colour", colour);
    ReportBulletin(r, "plain", mono);
  }
}

void ReportInstallation(Report& r, const platform::ProcessFacts& p) {
  r.Section("The installation");
  const std::string share = Folder(Folder(p.programPath)) + "/share/spfort";
  if (Dsk().Exists(share + "/sysop.cfg")) {
    r.Item("the files a new game starts from: " + Shown(share));
  } else {
    r.Item("no " + Shown(share) + " beside the program (a program run from its build folder)");
  }
  const auto cfg = Dsk().Find("SPFORT.CFG");
  if (!cfg) {
    r.Item("no spfort.cfg here: name the drop file on the door's command line "
           "(spfort UTILITY, option 2, writes one)");
    return;
  }
  std::string bytes;
  if (Dsk().Read(*cfg, &bytes) != platform::fileerr::kOk) {
    r.Warn(Shown(*cfg) + " cannot be read");
    return;
  }
  const std::vector<std::string> lines = terminal::TextLines(bytes);
  static const char* const kWhat[] = {"drop file", "BBS name", "sysop's first name",
                                      "sysop's last name"};
  for (size_t i = 0; i < 4; ++i)
    r.Item(Shown(*cfg) + " line " + std::to_string(i + 1) + " (" + kWhat[i] + "): " +
           (i < lines.size() ? Quoted(Trim(lines[i])) : std::string("MISSING")));
  if (lines.size() < 4) r.Warn(Shown(*cfg) + " holds fewer than 4 lines: the door stops at it");
}

void ReportBbs(Report& r, const platform::ProcessFacts& p,
               const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& software, bool doorRun) {
  r.Section("The BBS");
  const Recognised bbs = RecogniseBbs(env, door::Door.DropFilePath, software);
  std::string game = p.workingDirectory;
  std::vector<std::string> names;
  if (!bbs.bbs.empty()) {
    r.Item("recognised: " + bbs.bbs + ", because " + bbs.why);
    names.push_back(bbs.bbs);
  } else {
    r.Item(doorRun ? "not recognised; the door entries that work:"
                   : "the door entries that work, for this program and game directory:");
    names = KnownBbses();
  }
  for (const std::string& name : names) {
    r.Item(name + ":");
    for (const std::string& line : DoorEntry(name, p.programPath, game))
      r.Item("    " + Shown(line));
  }
}

// ---- showing it ---------------------------------------------------------------------

std::string LogText(const Report& r) {
  std::string text;
  for (const std::string& line : r.lines) text += line + "\r\n";
  return text;
}

// The lines cut to the screen's width, the rest of a long line indented
// on the next.
std::vector<std::string> ScreenLines(const Report& r) {
  std::vector<std::string> lines;
  for (const std::string& line : r.lines) {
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
      if (cut == std::string::npos || cut < room / 2) cut = room;
      lines.push_back((first ? "" : "      ") + rest.substr(0, cut));
      rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
      first = false;
    }
  }
  return lines;
}

// The report a screen at a time, to the caller and the sysop, with a key
// between screens; time running out or a hang-up stops the paging.
void ShowPaged(const std::vector<std::string>& lines, bool portOpen) {
  platform::Services& sys = platform::Sys();
  auto show = [&](const std::string& text) {
    if (portOpen) sys.port->Send(text);
    if (sys.console->Present()) sys.console->Write(text);
  };
  const std::string more = "-- more: press a key --";
  const std::string unmore = "\r" + std::string(more.size(), ' ') + "\r";
  bool paging = true;
  for (size_t at = 0; at < lines.size(); at += kPageLines) {
    std::string page;
    for (size_t i = at; i < lines.size() && i < at + kPageLines; ++i) page += lines[i] + "\r\n";
    show(page);
    if (!paging || at + kPageLines >= lines.size()) continue;
    show(more);
    paging = door::WaitForAnyKey(portOpen, kKeyWaitMs);
    show(unmore);
  }
}

}  // namespace

int RunDoctor(const std::string& tail) {
  // What the BBS handed over, before anything of it is changed.
  const platform::ProcessFacts process = platform::DescribeProcess();
  std::vector<platform::DescriptorFacts> fds;
  for (int fd = 0; fd <= 2; ++fd) fds.push_back(platform::DescribeDescriptor(fd));
  const auto env = platform::Environment();
  const std::string args = Trim(tail);
  const bool doorRun = !args.empty();

  Report r;
  r.Add("Spinfortune! DOCTOR: how the door was started, and what it makes of it.");
  r.Add("Nothing is changed but " + std::string(kLogFile) + " in the game directory. " +
        platform::Sys().clock->DateText() + " " + platform::Sys().clock->TimeText());
  ReportRun(r, process, env);
  ReportDescriptors(r, fds);
  DropOutcome drop;
  if (doorRun) {
    door::Door.ProductName = "Spinfortune!";
    door::Door.FileStem = "SPFORT";
    door::Door.CommandLine = UpperCase(args);
    door::Door.CommandTail = args;
    drop = ReportDropFile(r, fds);
    ReportLines(r, fds);
  } else {
    ReportInstallation(r, process);
  }
  // The caller's line as the door would settle it, opened now: the
  // caller's terminal is measured on it as the start-up measures it.
  platform::Services& sys = platform::Sys();
  bool portOpen = false;
  if (doorRun && sys.lines != nullptr) {
    // Where the door would talk to nobody, the report still goes to
    // standard output.
    platform::LineRequest request = door::LineRequestNow();
    if (platform::ChooseLines(request).plan.caller == platform::LinePlan::Caller::kNone) {
      request.local = false;
      request.stdio = true;
      request.commType = -1;
    }
    sys.lines->Settle(request);
    portOpen = sys.port->Open(door::CallerInfo.ComPort, door::Door.PortIrq,
                              door::Door.UseFossil == 1) == platform::kDriverPresent;
  }
  ReportCallerTerminal(r, doorRun, portOpen);
  ReportGameDirectory(r);
  ReportBbs(r, process, env, drop.software, doorRun);

  const int logged = Dsk().Replace(kLogFile, LogText(r));
  r.Add("");
  r.Add(logged == platform::fileerr::kOk
            ? std::string("The report is in ") + kLogFile + " of the game directory."
            : std::string("WARNING: ") + kLogFile + " could not be written: " +
                  door::ErrorText(logged));
  r.Add("Press a key to go back (60 seconds at most).");

  ShowPaged(ScreenLines(r), portOpen);
  // Run by the sysop, the whole report is printed again at the end (on
  // standard error), where it can be scrolled back, or read at all when
  // there is no terminal.
  if (!doorRun) {
    std::string text;
    for (const std::string& line : r.lines) text += line + "\n";
    text.pop_back();
    sys.console->SayOnExit(text);
  }
  door::WaitForAnyKey(portOpen, kKeyWaitMs);
  if (portOpen) {
    sys.port->Drain(kDrainMs);  // what the caller's line has not taken yet
    sys.port->Close();
  }
  return 0;
}

}  // namespace doctor
