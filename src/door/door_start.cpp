// door_start.cpp -- preparing the door for one run: the command line's
// words, the door configuration and the drop file it names, the caller
// record of a local session, where the caller and the sysop are, the time
// accounting, the status rows and the caller's port.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "door/door_internal.h"
#include "door/dropfiles/dropfiles.h"
#include "door/inspection.h"

namespace door {

namespace {

// Line references of the start-up's own failures, for the error trap.
constexpr int kConfigRead = 4201;
constexpr int kConfigLine = 4202;

using terminal::TextLines;
using terminal::Words;

// "/" or "*" asks for an interrupt line: %IRQ% takes it from the
// environment variable IRQ, else the two characters after the "/" of the
// first word that starts with one. All count only as words of their own
// after the path, which on Linux is full of "/".
void ReadPortSwitches(Session& s, const std::string& cmd) {
  if (CommandWord(s, "/FD")) s.door.UseFossil = true;
  std::vector<std::string> words = Words(cmd);
  const std::string* slashed = nullptr;
  bool star = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (slashed == nullptr && words[i][0] == '/') slashed = &words[i];
    if (words[i] == "*") star = true;
  }
  if (slashed == nullptr && !star) return;
  if (CommandWord(s, "%IRQ%")) {
    const char* irq = std::getenv("IRQ");
    s.door.PortIrq = static_cast<int>(NumberOf(irq ? irq : ""));
    return;
  }
  s.door.PortIrq = slashed != nullptr ? static_cast<int>(NumberOf(slashed->substr(1, 2))) : 0;
}

void LocalSetUp(Session& s) {
  s.caller.CallerName = "SysOp";
  s.caller.FirstName = "SysOp";
  s.caller.MinutesAllowed = 999;
  s.caller.TimesOn = 1;
  s.door.BbsName = "Local";
  s.caller.ComPort = 1;
  s.caller.NodeNumber = 1;
  s.door.LocalDisplay = -1;
  const std::string now = s.clock().TimeText();
  s.caller.LogonTime = now.substr(0, 5);
  s.caller.LogonMinute = static_cast<int>(NumberOf(now.substr(0, 2)) * 60 +
                                            NumberOf(now.substr(3, 2)));
  const std::string date = s.clock().DateText();  // mm-dd-yyyy
  s.caller.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  s.caller.BaudText = "LOCAL";
  s.caller.PortSpeedText = "LOCAL";
  s.door.AnsiMode = true;
  s.door.ColourMode = true;
}

// The error screens of a start that cannot go on: local only, a pause,
// and the end of the run with no file touched. A command line with no
// word at all is a sysop's first try: the usage follows on standard error.
[[noreturn]] void NoConfiguration(Session& s) {
  if (Inspecting(s)) throw StartStop{0, 0, "No Configuration file has been specified!"};
  SayWhyOnExit(s, "No Configuration file has been specified!");
  const std::string usage = s.door.Usage;
  if (!usage.empty()) s.console().SayOnExit(usage.substr(0, usage.find_last_not_of('\n') + 1));
  s.console().Write(kEsc + "[0m" + kEsc + "[2J");
  s.console().Beep();
  DrawErrorBanner(s);
  s.console().Write(At(20, 20) + "No Configuration file has been specified!");
  PauseSeconds(s, 3, false);
  throw ProgramExit{2};
}

[[noreturn]] void UnknownDropFile(Session& s) {
  if (Inspecting(s))
    throw StartStop{0, 0, "the configuration names no drop file the door knows: " +
                              s.door.DropFilePath};
  const std::string words =
      "Configuration error!  You must specify the path to one of the following:";
  SayWhyOnExit(s, words + " " + NamedFormatsText(" "));
  s.console().Beep();
  s.console().Write(At(s.door.CurRow, 1) + kCrLf + words + kCrLf + NamedFormatsText(kCrLf) + kCrLf);
  PauseSeconds(s, 3, false);
  throw ProgramExit{0};
}

// Each placeholder, at its first occurrence, without regard to case, by
// its environment variable (empty when unset).
std::string FillPlaceholders(std::string path) {
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"}) {
    const std::string mark = std::string("%") + name + "%";
    size_t at = UpperCase(path).find(mark);
    if (at == std::string::npos) continue;
    const char* value = std::getenv(name);
    path.replace(at, mark.size(), value != nullptr ? value : "");
  }
  return path;
}

// The door configuration: lines 2 to 4 always; line 1, the drop file's
// path, unless the command line named the drop file itself.
void ReadConfiguration(Session& s, const std::vector<std::string>& lines, bool pathToo) {
  if (lines.size() < 4) ErrorTrap(s, platform::fileerr::kPastEnd, kConfigLine);
  if (pathToo) s.door.DropFilePath = FillPlaceholders(Trim(lines[0]));
  s.door.BbsName = Trim(lines[1]);
  s.door.SysopFirstName = Trim(lines[2]);
  s.door.SysopLastName = Trim(lines[3]);
  s.door.SysopName = s.door.SysopFirstName + " " + s.door.SysopLastName;
}

// A GTUSER.BBS holds neither port nor node: the sysop adds them to the
// configuration as lines 5 and 6; port and node 1 without them.
void PortAndNodeFromConfig(Session& s, const std::vector<std::string>& lines) {
  s.caller.ComPort = 1;
  s.caller.NodeNumber = 1;
  if (lines.size() >= 5) {
    s.caller.PortText = lines[4];
    s.caller.ComPort = std::max<int>(1, static_cast<int>(NumberOf(lines[4])));
  }
  if (lines.size() >= 6)
    s.caller.NodeNumber = std::max<int>(1, static_cast<int>(NumberOf(lines[5])));
}

std::vector<std::string> ConfigLines(Session& s, const std::string& path) {
  std::string bytes;
  int code = s.disk().Read(path, &bytes);
  if (code != platform::fileerr::kOk) ErrorTrap(s, code, kConfigRead);
  return TextLines(bytes);
}

// The configuration file named first, or the drop file named first with
// the names from SPFORT.CFG of the game directory, when there is one.
void ReadRemoteSetUp(Session& s) {
  const std::vector<std::string> words = Words(s.door.CommandTail);
  const std::string first = words.empty() ? "" : words[0];
  if (first.empty()) NoConfiguration(s);
  std::vector<std::string> config;
  DropFormat type = DropFileTypeOf(first);
  if (type != DropFormat::kNone) {
    s.door.DropFilePath = first;
    const std::string cfg = s.door.FileStem + ".CFG";
    if (s.disk().Exists(cfg)) {
      config = ConfigLines(s, cfg);
      ReadConfiguration(s, config, false);
    }
  } else {
    config = ConfigLines(s, first);
    ReadConfiguration(s, config, true);
    type = DropFileTypeOf(s.door.DropFilePath);
    if (type == DropFormat::kNone) UnknownDropFile(s);
  }
  if (FormatOf(type)->portFromConfig) PortAndNodeFromConfig(s, config);
  ReadDropFile(s, type, {s.caller, s.door, s.disk(), s.clock()});
  // A configuration that names no BBS (or keeps the placeholder a new
  // game directory comes with) gets the name the drop file gives.
  const std::string named = UpperCase(Trim(s.door.BbsName));
  if ((named.empty() || named == "YOUR BBS") && !s.caller.BbsName.empty())
    s.door.BbsName = s.caller.BbsName;
}

}  // namespace

bool CommandWord(Session& s, const std::string& word) {
  for (const std::string& w : Words(s.door.CommandLine))
    if (w == word) return true;
  return false;
}

platform::LineRequest LineRequestNow(Session& s) {
  platform::LineRequest request;
  request.stdio = s.door.UseFossil;
  request.commType = s.caller.CommType;
  request.commHandle = s.caller.CommHandle;
  request.comPort = s.caller.ComPort;
  request.local = s.caller.BaudText == "LOCAL";
  if (s.caller.DropFileType == DropFormat::kNone) {
    // Before the drop file is read the caller may be on any line: none
    // that may be his gets the sysop's screen, not even for a moment.
    request.local = false;
    request.provisional = true;
  }
  return request;
}

void SettleLines(Session& s) {
  platform::Lines* lines = s.sys.lines;
  if (lines == nullptr) return;
  lines->Settle(LineRequestNow(s));
  s.door.InheritedSocket = lines->OnInheritedSocket();
}

void ReadStartFiles(Session& s) {
  if (s.door.CommandTail.empty()) s.door.CommandTail = s.door.CommandLine;
  ReadPortSwitches(s, s.door.CommandLine);
  ReadRemoteSetUp(s);
}

void DoorStart(Session& s) {
  s.door.TimeAdjust = 0;
  s.door.DoorStartMinute = s.clock().MinuteOfDay();
  s.door.LastKeyTime = s.clock().SecondOfDay();
  s.door.CurRow = 1;
  s.door.CurCol = 1;
  if (s.door.CommandTail.empty()) s.door.CommandTail = s.door.CommandLine;
  ReadPortSwitches(s, s.door.CommandLine);

  if (LocalCommand(s)) {
    LocalSetUp(s);
    s.console().SetTextRegion(1, 23);
  } else {
    SettleLines(s);
    // The text area is rows 1 to 23 from the start, whether or not the
    // status rows are shown, so the local screen scrolls as the caller's.
    s.console().SetTextRegion(1, 23);
    ReadRemoteSetUp(s);
    SettleLines(s);
  }
  s.door.LinesSettled = true;

  if (s.caller.FirstName.empty()) {
    size_t blank = s.caller.CallerName.find(' ');
    if (blank != std::string::npos)
      s.caller.FirstName = s.caller.CallerName.substr(0, blank);
  }
  s.door.LocalMode = s.caller.BaudText == "LOCAL";
  ChooseCallerStream(s);
  // In a directory the game cannot use the start ends here, before the
  // status rows (and the watchers' socket beside them) and the question to
  // the caller's terminal: the caller gets one plain line, the sysop why.
  if (!s.door.NotSetUp.empty()) {
    if (!s.door.LocalMode)
      s.port().Open(s.caller.ComPort, s.door.PortIrq, s.door.UseFossil);
    CannotStart(s);
  }
  StatusLine(s);
  auto [row, col] = s.console().CursorPosition();
  s.door.CurRow = std::clamp(row, 1, 23);
  s.door.CurCol = std::clamp(col, 1, 80);
  if (s.door.LocalMode) return;
  OpenCallerPort(s);
  s.door.CarrierSignal = true;
  SettleCallerTerminal(s);
}

}  // namespace door
