// sysop_keys.cpp -- the sysop's hot keys, as the local keyboard delivers
// them while the door waits for input: minutes and security level for the
// caller, the BBS's switches, the local display, chat, shell, and sending
// the caller back to the BBS.
#include "door/door_internal.h"

namespace door {

namespace {

constexpr int Extended(unsigned char scan) { return 256 * scan; }

// -1 goes to 0, anything else to -1.
void Toggle(int& flag) { flag = flag == -1 ? 0 : -1; }

// A switch of the key help: it is shown again with the new value.
void ToggleShown(int& flag) {
  Toggle(flag);
  Door.HelpShown = 0;
  StatusHelp();
}

// The PCBoard sysop flag: the letter, or a blank when it already holds it.
void FlipSysopFlag(const std::string& letter) {
  if (!CarriesSysopFlag(CallerInfo.DropFileType)) return;
  CallerInfo.SysopFlag = CallerInfo.SysopFlag == letter ? " " : letter;
  if (Door.LocalDisplay == -1) StatusLine();
}

// F9. Switched off, the terminal is blanked while the screen model goes on
// following the caller's screen; switched on, the terminal is drawn from
// the model, the status rows get their bar and the region is set again.
void SwitchLocalDisplay() {
  if (Door.LocalDisplay != 0) {
    Door.LocalDisplay = 0;
    Con().Blank();
    return;
  }
  Door.LocalDisplay = -1;
  Con().Repaint();
  const std::string blanks(80, ' ');
  Con().SetTextRegion(1, 25);
  Con().Write(At(24, 1) + LocalColourSeq(0, 7) + blanks + At(25, 1) + blanks +
              kEsc + "[0m");
  Con().SetTextRegion(1, 23);
  Con().MoveCursor(Door.CurRow, Door.CurCol);
  StatusLine();
}

}  // namespace

void SysopKey(int code) {
  // Without a terminal there is no sysop at the keyboard.
  if (!Con().Present()) return;
  using namespace platform::scan;
  switch (code) {
    case Extended(kUp):
      Door.TimeAdjust -= 5;
      StatusLine();
      break;
    case Extended(kDown):
      Door.TimeAdjust += 5;
      StatusLine();
      break;
    case Extended(kLeft):
      --CallerInfo.SecurityLevel;
      StatusLine();
      break;
    case Extended(kRight):
      ++CallerInfo.SecurityLevel;
      StatusLine();
      break;
    case Extended(kHome):
      StatusHelp();
      break;
    case Extended(kF3):
      ToggleShown(CallerInfo.PrinterOn);
      break;
    case Extended(kF4):
      ToggleShown(CallerInfo.PageBell);
      break;
    case Extended(kF5):
      SysopShell();
      break;
    case Extended(kF7):
      ToggleShown(CallerInfo.CallerAlarm);
      break;
    case Extended(kF8):
      LeaveDoor("Y");
    case Extended(kF9):
      SwitchLocalDisplay();
      break;
    case Extended(kF10):
      // Never a chat inside a chat, nor inside its closing prompt.
      if (Door.ChatActive == 0 && Door.ChatOpen == 0) SysopChat();
      break;
    case Extended(kAltX):
      FlipSysopFlag("X");
      break;
    case Extended(kAltN):
      FlipSysopFlag("N");
      break;
    default:
      break;  // Esc ends a chat's line inside LineInput; others do nothing
  }
}

}  // namespace door
