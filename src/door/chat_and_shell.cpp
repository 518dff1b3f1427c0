// chat_and_shell.cpp -- the sysop leaves the game for a while: to talk
// with the caller (F10) or to work in his shell (F5). Both keep a copy of
// the screen and give the caller his screen, his place and the answer he
// was typing back afterwards.
#include "door/door_internal.h"

namespace door {

namespace {

std::string HourMinute(Session& s) { return s.clock().TimeText().substr(0, 5); }

// Where the caller was: his screen and his place. The answer he was typing
// is still held by the LineInput that caught the key.
struct CallersPlace {
  SavedScreen screen;
  int row, col;
};

CallersPlace LeaveCaller(Session& s) {
  return CallersPlace{SaveScreen(s), s.door.CurRow, s.door.CurCol};
}

void BackToCaller(Session& s, const CallersPlace& p) {
  RedrawScreen(s, p.screen);
  s.door.CurRow = p.row;
  s.door.CurCol = p.col;
  ColorPrint(s, "", {.fg = 15}, Place{p.row, p.col});
}

}  // namespace

void SysopChat(Session& s) {
  s.door.ChatOpen = true;
  const int display = s.door.LocalDisplay;
  s.door.LocalDisplay = -1;
  // A blanked terminal scrolls the whole screen: the text area again.
  if (display == 0) s.console().SetTextRegion(1, 23);
  const CallersPlace place = LeaveCaller(s);

  ClearScreen(s, 0);
  ColorPrint(s, "Sysop CHAT active at " + HourMinute(s), {.fg = 15, .newline = true},
             Place{s.door.CurRow, s.door.CurCol});
  const int startMinute = s.clock().MinuteOfDay();
  s.door.ChatActive = true;
  s.door.CurRow = 3;
  s.door.CurCol = 1;
  s.console().MoveCursor(3, 1);
  // Both type into the same line; only the sysop's Esc ends the chat.
  const Prompt line{.fg = 11, .echoFg = 10};
  while (!LineInput(s, line).endedBySysop)
    s.console().MoveCursor(s.door.CurRow, s.door.CurCol);
  NewLines(s, 2);
  ColorPrint(s, "Sysop CHAT ended at " + HourMinute(s), {.fg = 15, .newline = true},
             Place{s.door.CurRow, s.door.CurCol});

  int minutes = s.clock().MinuteOfDay() - startMinute;
  if (minutes < 0) minutes += 1440;  // past midnight
  s.door.TimeAdjust -= minutes;
  StatusLine(s);

  s.door.ChatActive = false;
  s.door.LocalDisplay = display;
  if (display == 0) s.console().Blank();
  PressEnter(s);
  BackToCaller(s, place);
  s.door.ChatOpen = false;
}

void SysopShell(Session& s) {
  const CallersPlace place = LeaveCaller(s);
  NewLines(s, 1);
  ColorPrint(s, "Sysop has exited to DOS ...", {.fg = 12, .newline = true});
  NewLines(s, 1);

  const std::string clear = kEsc + "[0m" + kEsc + "[2J" + At(1, 1);
  s.console().SetTextRegion(1, 25);
  s.console().Write(clear);
  FlushOutput(s);  // the caller reads why he waits before the shell starts
  s.sys.shell->Run("");
  s.console().Write(clear);
  s.console().SetTextRegion(1, 23);
  // Time in the shell counts against the caller's limit, not as idle time.
  s.door.LastKeyTime = s.clock().SecondOfDay();

  ClearScreen(s, 0);
  NewLines(s, 2);
  ColorPrint(s, "I'm back. Thanks for waiting!",
             {.fg = 11, .newline = true, .centre = true});
  PressEnter(s);
  BackToCaller(s, place);
}

}  // namespace door
