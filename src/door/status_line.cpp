// status_line.cpp -- the sysop's two status rows (24 and 25) on the local
// screen: who is online and the time values, or the hot-key help. Never
// sent to the caller.
#include <cstdio>

#include "door/door_internal.h"

namespace door {

namespace {

void AppendBar(std::string& out) { AppendLocalColourSeq(out, 0, 7); }  // black on grey

// Blanks both rows and writes the node number at the start of row 24;
// leaves the column after the node in *col.
void BlankRowsAndNode(Session& s, std::string& out, int* col) {
  std::string node = std::to_string(s.caller.NodeNumber);
  if (s.caller.NodeNumber < 10) node += ' ';
  *col = 1 + static_cast<int>(node.size());
  out += "\x1b[?25l";
  AppendPosition(out, 24, 1, 'H');
  AppendBar(out);
  out.append(80, ' ');
  AppendPosition(out, 25, 1, 'H');
  out.append(80, ' ');
  AppendPosition(out, 24, 1, 'H');
  AppendLocalColourSeq(out, 14, 4);
  out += node;
  AppendBar(out);
}

// Right-aligned minutes: four places from column 70 above 999, else three
// from column 71.
void AppendMinutes(std::string& out, int row, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, value > 999 ? "%4d" : "%3d", value);
  AppendPosition(out, row, value > 999 ? 70 : 71, 'H');
  out += buf;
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
  // Both rows in one string: they are drawn at every prompt.
  std::string rows;
  rows.reserve(640);
  int col = 1;
  BlankRowsAndNode(s, rows, &col);
  const size_t whoAt = rows.size();
  rows += '(';
  rows += s.caller.BaudText;
  if (!s.door.LocalMode && s.caller.ErrorCorrected != 0) rows += 'E';
  rows += ") ";
  rows += ShownName(s.caller, s.door);
  col += static_cast<int>(rows.size() - whoAt);
  const int titleSize = static_cast<int>(s.door.ProductName.size() + s.door.VersionText.size());
  int x = (79 - titleSize) / 2;
  if (col > x) x = col + 2;
  AppendPosition(rows, 24, x, 'H');
  rows += s.door.ProductName;
  rows += s.door.VersionText;
  AppendMinutes(rows, 24, s.caller.MinutesUsed);
  if (CarriesSysopFlag(s.caller.DropFileType)) {
    AppendPosition(rows, 24, 74, 'H');
    rows += "\x1b[5;30;47m";
    rows += s.caller.SysopFlag;
    AppendBar(rows);
  }
  AppendPosition(rows, 24, 75, 'H');
  rows += s.caller.LogonTime;

  AppendPosition(rows, 25, 1, 'H');
  rows += s.door.AnsiMode ? 'G' : 'A';
  AppendPosition(rows, 25, 3, 'H');
  rows += '(';
  rows += s.caller.LastCallDate;
  rows += ")  ";
  // The number inside Sec() has never been given a value: it shows 0.
  AppendPosition(rows, 25, 15, 'H');
  rows += "Sec(0)=";
  rows += std::to_string(s.caller.SecurityLevel);
  AppendPosition(rows, 25, 27, 'H');
  rows += "Times On=";
  rows += TimesOnText(s.caller.TimesOn);
  rows += "  Up:Dn=";
  rows += std::to_string(s.caller.Uploads);
  rows += ':';
  rows += std::to_string(s.caller.Downloads);
  AppendPosition(rows, 25, 60, 'H');
  rows += "HOME=Help";
  AppendMinutes(rows, 25, s.door.MinutesLeft);
  AppendPosition(rows, 25, 75, 'H');
  rows.append(s.clock().TimeText(), 0, 5);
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
  std::string rows;
  BlankRowsAndNode(s, rows, &col);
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
