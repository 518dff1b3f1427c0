// chat_and_shell.cpp -- the sysop leaves the game for a while: to talk
// with the caller (F10) or to work in his shell (F5). Both keep a copy of
// the screen and give the caller his screen, his place and the answer he
// was typing back afterwards.
#include "door/door_internal.h"

namespace door {

namespace {

std::string HourMinute() { return Clk().TimeText().substr(0, 5); }

// Where the caller was: his screen and his place. The answer he was typing
// is still held by the LineInput that caught the key.
struct CallersPlace {
  SavedScreen screen;
  int row, col;
};

CallersPlace LeaveCaller() {
  return CallersPlace{SaveScreen(), Door.CurRow, Door.CurCol};
}

void BackToCaller(const CallersPlace& p) {
  RedrawScreen(p.screen);
  Door.CurRow = p.row;
  Door.CurCol = p.col;
  ColorPrint("", {.fg = 15}, Place{p.row, p.col});
}

}  // namespace

void SysopChat() {
  Door.ChatOpen = 1;
  const int display = Door.LocalDisplay;
  Door.LocalDisplay = -1;
  // A blanked terminal scrolls the whole screen: the text area again.
  if (display == 0) Con().SetTextRegion(1, 23);
  const CallersPlace place = LeaveCaller();

  ClearScreen(0);
  ColorPrint("Sysop CHAT active at " + HourMinute(), {.fg = 15, .newline = true},
             Place{Door.CurRow, Door.CurCol});
  const int startMinute = Clk().MinuteOfDay();
  Door.ChatActive = 1;
  Door.CurRow = 3;
  Door.CurCol = 1;
  Con().MoveCursor(3, 1);
  // Both type into the same line; only the sysop's Esc ends the chat.
  const Prompt line{.fg = 11, .echoFg = 10};
  while (!LineInput(line).endedBySysop) Con().MoveCursor(Door.CurRow, Door.CurCol);
  NewLines(2);
  ColorPrint("Sysop CHAT ended at " + HourMinute(), {.fg = 15, .newline = true},
             Place{Door.CurRow, Door.CurCol});

  int minutes = Clk().MinuteOfDay() - startMinute;
  if (minutes < 0) minutes += 1440;  // past midnight
  Door.TimeAdjust -= minutes;
  StatusLine();

  Door.ChatActive = 0;
  Door.LocalDisplay = display;
  if (display == 0) Con().Blank();
  PressEnter();
  BackToCaller(place);
  Door.ChatOpen = 0;
}

void SysopShell() {
  const CallersPlace place = LeaveCaller();
  NewLines(1);
  ColorPrint("Sysop has exited to DOS ...", {.fg = 12, .newline = true});
  NewLines(1);

  const std::string clear = kEsc + "[0m" + kEsc + "[2J" + At(1, 1);
  Con().SetTextRegion(1, 25);
  Con().Write(clear);
  FlushOutput();  // the caller reads why he waits before the shell starts
  platform::Sys().shell->Run("");
  Con().Write(clear);
  Con().SetTextRegion(1, 23);
  // Time in the shell counts against the caller's limit, not as idle time.
  Door.LastKeyTime = Clk().SecondOfDay();

  ClearScreen(0);
  NewLines(2);
  ColorPrint("I'm back. Thanks for waiting!",
             {.fg = 11, .newline = true, .centre = true});
  PressEnter();
  BackToCaller(place);
}

}  // namespace door
