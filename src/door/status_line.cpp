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
std::string BlankRowsAndNode(int* col) {
  const std::string blanks(80, ' ');
  std::string node = std::to_string(CallerInfo.NodeNumber);
  if (CallerInfo.NodeNumber < 10) node += ' ';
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
std::string Restore() {
  return kEsc + "[0m" + At(Door.CurRow, Door.CurCol) + kEsc + "[?25h";
}

// A terminal smaller than 80 x 25 has no room for them below the text
// area: they would be drawn over each other.
bool Shown() {
  if (Door.LocalDisplay == 0 || Door.StatusOff != 0) return false;
  auto [rows, cols] = Con().Size();
  return rows >= 25 && cols >= 80;
}

}  // namespace

void StatusLine() {
  UpdateTime();
  // A door without a terminal of its own can be watched: who is on, and
  // for how long, for the sysop's list.
  Con().OfferToWatchers(CallerInfo.NodeNumber, CallerInfo.CallerName,
                        Door.MinutesInDoor);
  if (!Shown()) return;
  Door.HelpShown = 0;
  int col = 1;
  std::string s = BlankRowsAndNode(&col);
  std::string who = "(" + CallerInfo.BaudText +
                    (Door.LocalMode == 0 && CallerInfo.ErrorCorrected != 0 ? "E" : "") +
                    ") " + CallerInfo.CallerName;
  s += who;
  col += static_cast<int>(who.size());
  const std::string title = Door.ProductName + Door.VersionText;
  int x = (79 - static_cast<int>(title.size())) / 2;
  if (col > x) x = col + 2;
  s += At(24, x) + title;
  s += Minutes(24, CallerInfo.MinutesUsed);
  if (CarriesSysopFlag(CallerInfo.DropFileType))
    s += At(24, 74) + kEsc + "[5;30;47m" + CallerInfo.SysopFlag + Bar();
  s += At(24, 75) + CallerInfo.LogonTime;

  s += At(25, 1) + (Door.AnsiMode != 0 ? "G" : "A");
  s += At(25, 3) + "(" + CallerInfo.LastCallDate + ")  ";
  // The number inside Sec() has never been given a value: it shows 0.
  s += At(25, 15) + "Sec(0)=" + std::to_string(CallerInfo.SecurityLevel);
  s += At(25, 27) + "Times On=" + TimesOnText(CallerInfo.TimesOn) + "  Up:Dn=" +
       std::to_string(CallerInfo.Uploads) + ":" +
       std::to_string(CallerInfo.Downloads);
  s += At(25, 60) + "HOME=Help";
  s += Minutes(25, Door.MinutesLeft);
  s += At(25, 75) + Clk().TimeText().substr(0, 5);
  Con().Write(s);
  Con().SetTextRegion(1, 23);
  Con().Write(Restore());
}

void StatusHelp() {
  if (Door.HelpShown != 0) {
    Door.HelpShown = 0;
    if (Door.LocalDisplay != 0) StatusLine();
    return;
  }
  Door.HelpShown = 1;
  if (!Shown()) return;
  int col = 1;
  std::string s = BlankRowsAndNode(&col);
  const std::string up = "\x18", down = "\x19", right = "\x1a", left = "\x1b";
  if (CarriesSysopFlag(CallerInfo.DropFileType)) {
    s += "ALT-N = NEXT   ALT-X = DOS    " + up + " = Time+   " + down +
         " = Time-   " + right + " = Level+   " + left + " = Level-";
  } else {
    s += " " + up + " = Add Time     " + down + " = Subtract Time     " + right +
         " = Add Level     " + left + " = Subtract Level ";
  }
  auto yn = [](int flag) { return flag != 0 ? "Y" : "N"; };
  s += At(25, 1) +
       "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";
  s += At(25, 12) + yn(CallerInfo.PrinterOn);
  s += At(25, 24) + yn(CallerInfo.PageBell);
  s += At(25, 47) + yn(CallerInfo.CallerAlarm);
  Con().Write(s);
  Con().SetTextRegion(1, 23);
  Con().Write(Restore());
}

}  // namespace door
