// door_start.cpp -- preparing the door for one run: the command line's
// switches, the caller record of a local session, the time accounting and
// the status rows.
#include <algorithm>
#include <cstdlib>

#include "door/door_internal.h"

namespace door {

namespace {

// "/" or "*" anywhere asks for an interrupt line: %IRQ% takes it from the
// environment variable IRQ, else the two characters after the first "/".
void ReadPortSwitches(const std::string& cmd) {
  if (cmd.find("/FD") != std::string::npos) Door.UseFossil = 1;
  if (cmd.find('/') == std::string::npos && cmd.find('*') == std::string::npos)
    return;
  if (cmd.find("%IRQ%") != std::string::npos) {
    const char* irq = std::getenv("IRQ");
    Door.PortIrq = static_cast<int>(NumberOf(irq ? irq : ""));
    return;
  }
  size_t slash = cmd.find('/');
  size_t from = slash == std::string::npos ? 0 : slash + 1;
  Door.PortIrq = static_cast<int>(NumberOf(cmd.substr(std::min(from, cmd.size()), 2)));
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

}  // namespace

void DoorStart() {
  Door.TimeAdjust = 0;
  Door.DoorStartMinute = Clk().MinuteOfDay();
  Door.LastKeyTime = Clk().SecondOfDay();
  Door.CurRow = 1;
  Door.CurCol = 1;
  const std::string& cmd = Door.CommandLine;
  ReadPortSwitches(cmd);
  // The text area is rows 1 to 23 from the start, whether or not the
  // status rows are shown, so the local screen scrolls as the caller's.
  Con().SetTextRegion(1, 23);

  if (cmd.find("LOCAL") != std::string::npos) {
    LocalSetUp();
  } else {
    // A remote session needs the door configuration and the BBS's drop
    // file, which this build does not read yet.
    const std::string config = Trim(cmd.substr(0, cmd.find(' ')));
    Con().Write(kEsc + "[0m" + kEsc + "[2J");
    Con().Beep();
    if (config.empty()) {
      DrawErrorBanner();
      Con().Write(At(20, 20) + "No Configuration file has been specified!");
    } else {
      Con().Write(At(2, 1) + "Drop files are not read by this version; start it with LOCAL." + kCrLf);
    }
    PauseSeconds(3, false);
    throw ProgramExit{0};
  }

  if (CallerInfo.FirstName.empty()) {
    size_t blank = CallerInfo.CallerName.find(' ');
    if (blank != std::string::npos)
      CallerInfo.FirstName = CallerInfo.CallerName.substr(0, blank);
  }
  Door.LocalMode = CallerInfo.BaudText == "LOCAL" ? 1 : 0;
  ChooseCallerStream();
  StatusLine();
  auto [row, col] = Con().CursorPosition();
  Door.CurRow = std::clamp(row, 1, 23);
  Door.CurCol = std::clamp(col, 1, 80);
  if (Door.LocalMode == 1) return;
  OpenCallerPort();
  Door.CarrierSignal = 1;
}

}  // namespace door
