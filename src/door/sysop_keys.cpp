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
void ToggleShown(Session& s, int& flag) {
  Toggle(flag);
  s.door.HelpShown = false;
  StatusHelp(s);
}

// The PCBoard sysop flag: the letter, or a blank when it already holds it.
void FlipSysopFlag(Session& s, const std::string& letter) {
  if (!CarriesSysopFlag(s.caller.DropFileType)) return;
  s.caller.SysopFlag = s.caller.SysopFlag == letter ? " " : letter;
  if (s.door.LocalDisplay == -1) StatusLine(s);
}

// F9. Switched off, the terminal is blanked while the screen model goes on
// following the caller's screen; switched on, the terminal is drawn from
// the model, the status rows get their bar and the region is set again.
void SwitchLocalDisplay(Session& s) {
  if (s.door.LocalDisplay != 0) {
    s.door.LocalDisplay = 0;
    s.console().Blank();
    return;
  }
  s.door.LocalDisplay = -1;
  s.console().Repaint();
  const std::string blanks(80, ' ');
  s.console().SetTextRegion(1, 25);
  s.console().Write(At(24, 1) + LocalColourSeq(0, 7) + blanks + At(25, 1) + blanks +
              kEsc + "[0m");
  s.console().SetTextRegion(1, 23);
  s.console().MoveCursor(s.door.CurRow, s.door.CurCol);
  StatusLine(s);
}

}  // namespace

void SysopKey(Session& s, int code) {
  // Without a terminal there is no sysop at the keyboard.
  if (!s.console().Present()) return;
  using namespace platform::scan;
  switch (code) {
    case Extended(kUp):
      s.door.TimeAdjust -= 5;
      StatusLine(s);
      break;
    case Extended(kDown):
      s.door.TimeAdjust += 5;
      StatusLine(s);
      break;
    case Extended(kLeft):
      --s.caller.SecurityLevel;
      StatusLine(s);
      break;
    case Extended(kRight):
      ++s.caller.SecurityLevel;
      StatusLine(s);
      break;
    case Extended(kHome):
      StatusHelp(s);
      break;
    case Extended(kF3):
      ToggleShown(s, s.caller.PrinterOn);
      break;
    case Extended(kF4):
      ToggleShown(s, s.caller.PageBell);
      break;
    case Extended(kF5):
      SysopShell(s);
      break;
    case Extended(kF7):
      ToggleShown(s, s.caller.CallerAlarm);
      break;
    case Extended(kF8):
      LeaveDoor(s, "Y");
    case Extended(kF9):
      SwitchLocalDisplay(s);
      break;
    case Extended(kF10):
      // Never a chat inside a chat, nor inside its closing prompt.
      if (!s.door.ChatActive && !s.door.ChatOpen) SysopChat(s);
      break;
    case Extended(kAltX):
      FlipSysopFlag(s, "X");
      break;
    case Extended(kAltN):
      FlipSysopFlag(s, "N");
      break;
    default:
      break;  // Esc ends a chat's line inside LineInput; others do nothing
  }
}

}  // namespace door
