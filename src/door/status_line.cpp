// status_line.cpp -- the sysop's two status rows (24 and 25) on the local
// screen: who is online and the time values, or the hot-key help. Never
// sent to the caller.
#include <cstdio>

#include "door/door_internal.h"

namespace door {

namespace {

std::string Bar() { return LocalColourSeq(0, 7); }  // black on grey

// Blanks both rows and writes the node number at the start of row 24;
// returns the bytes and leaves the column after the node in *col.
std::string BlankRowsAndNode(Session& s, int* col) {
  const std::string blanks(80, ' ');
  std::string node = std::to_string(s.caller.NodeNumber);
  if (s.caller.NodeNumber < 10) node += ' ';
  *col = 1 + static_cast<int>(node.size());
  return kEsc + "[?25l" + At(24, 1) + Bar() + blanks + At(25, 1) + blanks +
         At(24, 1) + LocalColourSeq(14, 4) + node + Bar();
}

// Right-aligned minutes: four places from column 70 above 999, else three
// from column 71.
std::string Minutes(int row, int value) {
  char buf[16];
  if (value > 999) {
    std::snprintf(buf, sizeof buf, "%4d", value);
    return At(row, 70) + buf;
  }
  std::snprintf(buf, sizeof buf, "%3d", value);
  return At(row, 71) + buf;
}

std::string Grouped(int value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

std::string TimesOnText(int n) {
  if (n > 99) return Grouped(n);
  if (n > 9) return std::to_string(n);
  return " " + std::to_string(n) + " ";
}

// Back to the text area: its region, the colour, the cursor.
std::string Restore(Session& s) {
  return kEsc + "[0m" + At(s.door.CurRow, s.door.CurCol) + kEsc + "[?25h";
}

// A terminal smaller than 80 x 25 has no room for them below the text
// area: they would be drawn over each other.
bool Shown(Session& s) {
  if (s.door.LocalDisplay == 0 || s.door.StatusOff) return false;
  auto [rows, cols] = s.console().Size();
  return rows >= 25 && cols >= 80;
}

}  // namespace

void StatusLine(Session& s) {
  UpdateTime(s);
  // A door without a terminal of its own can be watched: who is on, and
  // for how long, for the sysop's list.
  s.console().OfferToWatchers(s.caller.NodeNumber, ShownName(s.caller, s.door),
                        s.door.MinutesInDoor);
  if (!Shown(s)) return;
  s.door.HelpShown = false;
  int col = 1;
  std::string rows = BlankRowsAndNode(s, &col);
  std::string who = "(" + s.caller.BaudText +
                    (!s.door.LocalMode && s.caller.ErrorCorrected != 0 ? "E" : "") +
                    ") " + ShownName(s.caller, s.door);
  rows += who;
  col += static_cast<int>(who.size());
  const std::string title = s.door.ProductName + s.door.VersionText;
  int x = (79 - static_cast<int>(title.size())) / 2;
  if (col > x) x = col + 2;
  rows += At(24, x) + title;
  rows += Minutes(24, s.caller.MinutesUsed);
  if (CarriesSysopFlag(s.caller.DropFileType))
    rows += At(24, 74) + kEsc + "[5;30;47m" + s.caller.SysopFlag + Bar();
  rows += At(24, 75) + s.caller.LogonTime;

  rows += At(25, 1) + (s.door.AnsiMode ? "G" : "A");
  rows += At(25, 3) + "(" + s.caller.LastCallDate + ")  ";
  // The number inside Sec() has never been given a value: it shows 0.
  rows += At(25, 15) + "Sec(0)=" + std::to_string(s.caller.SecurityLevel);
  rows += At(25, 27) + "Times On=" + TimesOnText(s.caller.TimesOn) + "  Up:Dn=" +
       std::to_string(s.caller.Uploads) + ":" +
       std::to_string(s.caller.Downloads);
  rows += At(25, 60) + "HOME=Help";
  rows += Minutes(25, s.door.MinutesLeft);
  rows += At(25, 75) + s.clock().TimeText().substr(0, 5);
  s.console().Write(rows);
  s.console().SetTextRegion(1, 23);
  s.console().Write(Restore(s));
}

void StatusHelp(Session& s) {
  if (s.door.HelpShown) {
    s.door.HelpShown = false;
    if (s.door.LocalDisplay != 0) StatusLine(s);
    return;
  }
  s.door.HelpShown = true;
  if (!Shown(s)) return;
  int col = 1;
  std::string rows = BlankRowsAndNode(s, &col);
  const std::string up = "\x18", down = "\x19", right = "\x1a", left = "\x1b";
  if (CarriesSysopFlag(s.caller.DropFileType)) {
    rows += "ALT-N = NEXT   ALT-X = DOS    " + up + " = Time+   " + down +
         " = Time-   " + right + " = Level+   " + left + " = Level-";
  } else {
    rows += " " + up + " = Add Time     " + down + " = Subtract Time     " + right +
         " = Add Level     " + left + " = Subtract Level ";
  }
  auto yn = [](int flag) { return flag != 0 ? "Y" : "N"; };
  rows += At(25, 1) +
       "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";
  rows += At(25, 12) + yn(s.caller.PrinterOn);
  rows += At(25, 24) + yn(s.caller.PageBell);
  rows += At(25, 47) + yn(s.caller.CallerAlarm);
  s.console().Write(rows);
  s.console().SetTextRegion(1, 23);
  s.console().Write(Restore(s));
}

}  // namespace door
