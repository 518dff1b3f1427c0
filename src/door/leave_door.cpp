// leave_door.cpp -- the orderly way out of a session: the farewell, the
// drop file written back, the port closed, and the run ended with exit
// code 0.
#include <cmath>

#include "door/door_internal.h"
#include "door/dropfiles/dropfiles.h"

namespace door {

namespace {

// The longest the end of a run waits for its last output to reach the
// caller's line.
constexpr int kDrainMs = 2000;

// Blanks that centre a text of the given width (cut to 78) on 80 columns,
// an exact half rounded to the even neighbour.
std::string Pad(const std::string& text) {
  const double width = static_cast<double>(std::min<size_t>(text.size(), 78));
  return std::string(static_cast<size_t>(std::nearbyint((80 - width) / 2)), ' ');
}

void Farewell(Session& s) {
  NewLines(s, 1);
  const std::string thanks = "Thank you for using " + s.door.ProductName;
  const std::string t = "Thank you for using ^" + s.door.ProductName + "^";
  if (s.door.AnsiMode) {
    ColorPrint(s, t, {.fg = 14, .newline = true, .centre = true, .markup = true});
  } else {
    ColorPrint(s, Pad(thanks) + t, {.fg = 14, .newline = true, .markup = true});
  }
  NewLines(s, 1);
  const std::string bbs = Trim(s.door.BbsName);
  const std::string wait = "Please wait while " + bbs + " RELOADS.";
  const std::string u = "Please wait while |" + bbs + "| reloads.";
  if (s.door.AnsiMode) {
    ColorPrint(s, u, {.fg = 11, .centre = true, .markup = true});
  } else {
    ColorPrint(s, Pad(wait) + u, {.fg = 11, .markup = true});
  }
  ColorPrint(s, " ", {.fg = 15, .newline = true});
}

}  // namespace

void PauseSeconds(Session& s, int n, bool keyEndsIt) {
  FlushOutput(s);
  s.clock().Pause(n * 18, keyEndsIt);
}

void LeaveDoor(Session& s, const std::string& mode) {
  if (LocalCommand(s)) {
    // A line cut short is ended first, so one empty line stands above.
    s.console().Write(At(s.door.CurRow, s.door.CurCol) + (s.door.CurCol > 1 ? kCrLf : "") +
                kCrLf + "Returning you to DOS" + kCrLf);
    throw ProgramExit{0};
  }
  if (UpperCase(mode) == "Y") Farewell(s);
  GiveLineBack(s);
  throw ProgramExit{0};
}

void GiveLineBack(Session& s, bool writeBack) {
  FlushOutput(s);
  // Nothing when no drop file was read.
  if (writeBack) WriteBackDropFile(s, {s.caller, s.door, s.disk(), s.clock()});
  if (!s.door.LocalMode) {
    // The last screen leaves for the caller before the door ends (a BBS
    // may stop reading the moment it has), within a bound, so a line that
    // takes nothing holds nobody. A lost line has nothing to wait for.
    if (!s.door.InCarrierLost) s.port().Drain(kDrainMs);
    s.port().Close();
  }
}

}  // namespace door
