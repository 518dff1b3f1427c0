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
void ReadPortSwitches(const std::string& cmd) {
  if (CommandWord("/FD")) Door.UseFossil = 1;
  std::vector<std::string> words = Words(cmd);
  const std::string* slashed = nullptr;
  bool star = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (slashed == nullptr && words[i][0] == '/') slashed = &words[i];
    if (words[i] == "*") star = true;
  }
  if (slashed == nullptr && !star) return;
  if (CommandWord("%IRQ%")) {
    const char* irq = std::getenv("IRQ");
    Door.PortIrq = static_cast<int>(NumberOf(irq ? irq : ""));
    return;
  }
  Door.PortIrq = slashed != nullptr ? static_cast<int>(NumberOf(slashed->substr(1, 2))) : 0;
}

void LocalSetUp() {
  CallerInfo.CallerName = "SysOp";
  CallerInfo.FirstName = "SysOp";
  CallerInfo.MinutesAllowed = 999;
  CallerInfo.TimesOn = 1;
  Door.BbsName = "Local";
  CallerInfo.ComPort = 1;
  CallerInfo.NodeNumber = 1;
  Door.LocalDisplay = -1;
  const std::string now = Clk().TimeText();
  CallerInfo.LogonTime = now.substr(0, 5);
  CallerInfo.LogonMinute = static_cast<int>(NumberOf(now.substr(0, 2)) * 60 +
                                            NumberOf(now.substr(3, 2)));
  const std::string date = Clk().DateText();  // mm-dd-yyyy
  CallerInfo.LastCallDate = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  CallerInfo.BaudText = "LOCAL";
  CallerInfo.PortSpeedText = "LOCAL";
  Door.AnsiMode = -1;
  Door.ColourMode = -1;
}

// The error screens of a start that cannot go on: local only, a pause,
// and the end of the run with no file touched. A command line with no
// word at all is a sysop's first try: the usage follows on standard error.
[[noreturn]] void NoConfiguration() {
  if (Inspecting()) throw StartStop{0, 0, "No Configuration file has been specified!"};
  SayWhyOnExit("No Configuration file has been specified!");
  const std::string usage = Door.Usage;
  if (!usage.empty()) Con().SayOnExit(usage.substr(0, usage.find_last_not_of('\n') + 1));
  Con().Write(kEsc + "[0m" + kEsc + "[2J");
  Con().Beep();
  DrawErrorBanner();
  Con().Write(At(20, 20) + "No Configuration file has been specified!");
  PauseSeconds(3, false);
  throw ProgramExit{2};
}

[[noreturn]] void UnknownDropFile() {
  if (Inspecting())
    throw StartStop{0, 0, "the configuration names no drop file the door knows: " +
                              Door.DropFilePath};
  const std::string words =
      "Configuration error!  You must specify the path to one of the following:";
  SayWhyOnExit(words + " " + NamedFormatsText(" "));
  Con().Beep();
  Con().Write(At(Door.CurRow, 1) + kCrLf + words + kCrLf + NamedFormatsText(kCrLf) + kCrLf);
  PauseSeconds(3, false);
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
void ReadConfiguration(const std::vector<std::string>& lines, bool pathToo) {
  if (lines.size() < 4) ErrorTrap(platform::fileerr::kPastEnd, kConfigLine);
  if (pathToo) Door.DropFilePath = FillPlaceholders(Trim(lines[0]));
  Door.BbsName = Trim(lines[1]);
  Door.SysopFirstName = Trim(lines[2]);
  Door.SysopLastName = Trim(lines[3]);
  Door.SysopName = Door.SysopFirstName + " " + Door.SysopLastName;
}

// A GTUSER.BBS holds neither port nor node: the sysop adds them to the
// configuration as lines 5 and 6; port and node 1 without them.
void PortAndNodeFromConfig(const std::vector<std::string>& lines) {
  CallerInfo.ComPort = 1;
  CallerInfo.NodeNumber = 1;
  if (lines.size() >= 5) {
    CallerInfo.PortText = lines[4];
    CallerInfo.ComPort = std::max<int>(1, static_cast<int>(NumberOf(lines[4])));
  }
  if (lines.size() >= 6)
    CallerInfo.NodeNumber = std::max<int>(1, static_cast<int>(NumberOf(lines[5])));
}

std::vector<std::string> ConfigLines(const std::string& path) {
  std::string bytes;
  int code = Dsk().Read(path, &bytes);
  if (code != platform::fileerr::kOk) ErrorTrap(code, kConfigRead);
  return TextLines(bytes);
}

// The configuration file named first, or the drop file named first with
// the names from SPFORT.CFG of the game directory, when there is one.
void ReadRemoteSetUp() {
  const std::vector<std::string> words = Words(Door.CommandTail);
  const std::string first = words.empty() ? "" : words[0];
  if (first.empty()) NoConfiguration();
  std::vector<std::string> config;
  DropFormat type = DropFileTypeOf(first);
  if (type != DropFormat::kNone) {
    Door.DropFilePath = first;
    const std::string cfg = Door.FileStem + ".CFG";
    if (Dsk().Exists(cfg)) {
      config = ConfigLines(cfg);
      ReadConfiguration(config, false);
    }
  } else {
    config = ConfigLines(first);
    ReadConfiguration(config, true);
    type = DropFileTypeOf(Door.DropFilePath);
    if (type == DropFormat::kNone) UnknownDropFile();
  }
  if (FormatOf(type)->portFromConfig) PortAndNodeFromConfig(config);
  ReadDropFile(type, {CallerInfo, Door, Dsk(), Clk()});
  // A configuration that names no BBS (or keeps the placeholder a new
  // game directory comes with) gets the name the drop file gives.
  const std::string named = UpperCase(Trim(Door.BbsName));
  if ((named.empty() || named == "YOUR BBS") && !CallerInfo.BbsName.empty())
    Door.BbsName = CallerInfo.BbsName;
}

}  // namespace

bool CommandWord(const std::string& word) {
  for (const std::string& w : Words(Door.CommandLine))
    if (w == word) return true;
  return false;
}

platform::LineRequest LineRequestNow() {
  platform::LineRequest request;
  request.stdio = Door.UseFossil == 1;
  request.commType = CallerInfo.CommType;
  request.commHandle = CallerInfo.CommHandle;
  request.comPort = CallerInfo.ComPort;
  request.local = CallerInfo.BaudText == "LOCAL";
  if (CallerInfo.DropFileType == DropFormat::kNone) {
    // Before the drop file is read the caller may be on any line: none
    // that may be his gets the sysop's screen, not even for a moment.
    request.local = false;
    request.provisional = true;
  }
  return request;
}

void SettleLines() {
  platform::Lines* lines = platform::Sys().lines;
  if (lines == nullptr) return;
  lines->Settle(LineRequestNow());
  Door.InheritedSocket = lines->OnInheritedSocket() ? 1 : 0;
}

void ReadStartFiles() {
  if (Door.CommandTail.empty()) Door.CommandTail = Door.CommandLine;
  ReadPortSwitches(Door.CommandLine);
  ReadRemoteSetUp();
}

void DoorStart() {
  Door.TimeAdjust = 0;
  Door.DoorStartMinute = Clk().MinuteOfDay();
  Door.LastKeyTime = Clk().SecondOfDay();
  Door.CurRow = 1;
  Door.CurCol = 1;
  if (Door.CommandTail.empty()) Door.CommandTail = Door.CommandLine;
  ReadPortSwitches(Door.CommandLine);

  if (LocalCommand()) {
    LocalSetUp();
    Con().SetTextRegion(1, 23);
  } else {
    SettleLines();
    // The text area is rows 1 to 23 from the start, whether or not the
    // status rows are shown, so the local screen scrolls as the caller's.
    Con().SetTextRegion(1, 23);
    ReadRemoteSetUp();
    SettleLines();
  }
  Door.LinesSettled = 1;

  if (CallerInfo.FirstName.empty()) {
    size_t blank = CallerInfo.CallerName.find(' ');
    if (blank != std::string::npos)
      CallerInfo.FirstName = CallerInfo.CallerName.substr(0, blank);
  }
  Door.LocalMode = CallerInfo.BaudText == "LOCAL" ? 1 : 0;
  ChooseCallerStream();
  // In a directory the game cannot use the start ends here, before the
  // status rows (and the watchers' socket beside them) and the question to
  // the caller's terminal: the caller gets one plain line, the sysop why.
  if (!Door.NotSetUp.empty()) {
    if (Door.LocalMode == 0) CallerPort().Open(CallerInfo.ComPort, Door.PortIrq, Door.UseFossil == 1);
    CannotStart();
  }
  StatusLine();
  auto [row, col] = Con().CursorPosition();
  Door.CurRow = std::clamp(row, 1, 23);
  Door.CurCol = std::clamp(col, 1, 80);
  if (Door.LocalMode == 1) return;
  OpenCallerPort();
  Door.CarrierSignal = 1;
  SettleCallerTerminal();
}

}  // namespace door
