// line_input.cpp -- the door's wait for an answer: reading the caller's and
// the sysop's keys (handed to the answer's editor and the sysop's hot keys),
// and the watches that run while the door waits: the idle time-out, the
// time limit, the carrier and the 30-second status refresh.
#include <algorithm>
#include <cstdlib>

#include "door/door_internal.h"

namespace door {

namespace {

constexpr int kSecondsPerDay = 24 * 3600;

// Milliseconds from now until second `second` of the day has begun (a few
// more, so the clock is surely there); a moment just passed is due at once.
int MsUntilSecond(int second) {
  constexpr int kDayMs = kSecondsPerDay * 1000;
  int ms = ((second % kSecondsPerDay) * 1000 - Clk().MsOfDay()) % kDayMs;
  if (ms < 0) ms += kDayMs;
  if (ms > kDayMs / 2) return 1;
  return ms + 5;
}

// The idle time-out as it is checked (below 60 seconds it is 300).
int IdleSeconds() { return Door.IdleTimeout < 60 ? 300 : Door.IdleTimeout; }

// Milliseconds until the time limit bites: the minute from which
// UpdateTime leaves fewer than two minutes. Never during a chat, whose
// minutes are given back.
int64_t MsUntilTimeLimit() {
  const int64_t lastMinute =
      Door.DoorStartMinute + CallerInfo.MinutesAllowed - Door.TimeAdjust - 1;
  int64_t nowMs = Clk().MsOfDay();
  if (Door.DoorStartMinute > nowMs / 60000) nowMs += kSecondsPerDay * 1000LL;
  return std::max<int64_t>(lastMinute * 60000 - nowMs + 5, 0);
}

// The next moment a watch of TimeCheck is due: the idle time-out, the
// caller's line taking nothing for as long, and the time limit.
int MsUntilTimeCheck() {
  int64_t ms = MsUntilSecond(Door.LastKeyTime + IdleSeconds() + 1);
  if (Door.LocalMode == 0 && CallerPort().Unsent() > 0)
    ms = std::min<int64_t>(ms, MsUntilSecond(Door.LineMovedAt + IdleSeconds() + 1));
  if (Door.ChatActive == 0) ms = std::min(ms, MsUntilTimeLimit());
  return static_cast<int>(ms);
}

}  // namespace

int SecondsSince(int since) {
  // Both are seconds of the day: after midnight the difference is
  // negative, and a day is added so that a wait neither ends at once nor
  // never ends.
  int elapsed = Clk().SecondOfDay() - since;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  return elapsed;
}

void UpdateTime() {
  int now = Clk().MinuteOfDay();
  if (Door.DoorStartMinute > now) now += 1440;
  Door.MinutesInDoor = now - Door.DoorStartMinute;
  CallerInfo.MinutesUsed = now - CallerInfo.LogonMinute;
  if (CallerInfo.MinutesUsed < 0) CallerInfo.MinutesUsed += 1440;
  Door.MinutesLeft =
      CallerInfo.MinutesAllowed - Door.TimeAdjust - Door.MinutesInDoor;
  if (Door.MinutesLeft < 1) Door.MinutesLeft = 0;
}

void OpenCallerPort() {
  if (Door.UseFossil == 1) {
    Door.FossilStatus = CallerPort().Open(CallerInfo.ComPort, 0, true);
    if (Door.FossilStatus != platform::kDriverPresent) {
      ClearScreen(0);
      ColorPrint("Fossil driver not initialized!",
                 {.fg = 12, .blink = true, .newline = true, .centre = true},
                 Place{.row = 10});
      PauseSeconds(5, false);
    }
  } else {
    CallerPort().Open(CallerInfo.ComPort, Door.PortIrq, false);
  }
}

int CallerLineStalled() {
  platform::Port& port = CallerPort();
  if (port.Unsent() == 0 || port.Taken() != Door.LineTaken) {
    Door.LineTaken = port.Taken();
    Door.LineMovedAt = Clk().SecondOfDay();
    return 0;
  }
  return SecondsSince(Door.LineMovedAt);
}

void WaitForCallerLine() {
  if (Door.InLineWait != 0 || Door.InCarrierLost != 0) return;
  struct Waiting {
    Waiting() { Door.InLineWait = 1; }
    ~Waiting() { Door.InLineWait = 0; }
  } waiting;
  while (CallerPort().Unsent() > kMaxUnsent) {
    if (CallerPort().CarrierLost() && Door.CarrierSignal != 0) CarrierLost();
    UpdateTime();
    TimeCheck(Door.LastKeyTime);
    Clk().WaitForLine(MsUntilTimeCheck());
  }
}

void TimeCheck(int32_t lastKeyTime) {
  const int elapsed = SecondsSince(lastKeyTime);
  if (Door.IdleTimeout < 60) Door.IdleTimeout = 300;
  // A caller whose line has taken nothing for as long as a caller may sit
  // idle is gone: the session ends as on a lost carrier.
  if (Door.LocalMode == 0 && Door.InCarrierLost == 0 &&
      CallerLineStalled() > Door.IdleTimeout)
    CarrierLost();
  if (elapsed > Door.IdleTimeout) {
    NewLines(2);
    std::string text = "Keyboard timeout after " +
                       std::to_string(Door.IdleTimeout / 60) + "." +
                       std::to_string(Door.IdleTimeout % 60 * 100 / 60) +
                       " minutes . . .";
    ColorPrint(text, {.fg = 12, .beep = true, .newline = true, .centre = true});
    PauseSeconds(3, false);
    LeaveDoor("Y");
  }
  // The minutes of a chat are given back when it ends: it is not cut off.
  if (Door.MinutesLeft < 2 && Door.ChatActive == 0) {
    NewLines(1);
    ColorPrint("Sorry, but your time has expired!",
               {.fg = 12, .beep = true, .newline = true, .centre = true});
    LeaveDoor("Y");
  }
  // Only a console someone sees is asked where its cursor is: asking
  // makes its screen model catch up with everything written so far.
  if (Door.LocalDisplay != 0 && Con().Present() &&
      Con().CursorPosition() != std::make_pair(Door.CurRow, Door.CurCol))
    Con().MoveCursor(Door.CurRow, Door.CurCol);
  // The carrier watch goes on in LineInput. The port is not closed and
  // opened again after a minute without a key, as a door on a FOSSIL
  // driver once did: a socket or standard input cannot be reopened, and a
  // serial line closed drops DTR and hangs the caller up.
}

void CarrierLost() {
  Door.InCarrierLost = 1;
  if (Door.LocalDisplay == -1) {
    ClearScreen(0);
    Con().Write(At(10, 20) + LocalColourSeq(12, 0) + "Carrier lost ..." +
                LocalColourSeq(11, 0) + " Loading " + Door.BbsName + kEsc + "[0m");
  }
  LeaveDoor("N");
}

Answer LineInput(const Prompt& prompt) {
  Con().ShowCursor(true);
  // A question asked again after its own time-out goes on counting the
  // caller's idle time from his last key: only a key starts it afresh.
  if (Door.AnswerTimedOut == 0) Door.LastKeyTime = Clk().SecondOfDay();
  Door.AnswerTimedOut = 0;
  int startSecond = Clk().SecondOfDay();
  ColorPrint(prompt.text, {.fg = prompt.fg, .bg = prompt.bg, .markup = true},
             prompt.place);
  AnswerEditor editor(prompt);  // the answer starts where the prompt ended
  const int32_t limit = std::abs(prompt.timeout);
  int refreshedAt = -1;  // the 30-second mark the status refresh last ran at
  // What the last wait found may have input; the first pass looks at both.
  int ready = platform::kAnyInput;

  // The next moment anything is due: the 30-second status refresh, the
  // watches of TimeCheck (idle time-out, a line that takes nothing, the
  // minute the time runs out), the own time-out. (A sysop key that
  // changes the limit is a key.)
  auto msUntilDue = [&] {
    const int now = Clk().SecondOfDay();
    int ms = MsUntilSecond((now / 30 + 1) * 30);
    ms = std::min(ms, MsUntilTimeCheck());
    if (prompt.timeout != 0) ms = std::min(ms, MsUntilSecond(startSecond + limit + 1));
    return ms;
  };

  for (;;) {
    // The minutes left as of now: the limit bites at its minute, not at
    // the next status refresh.
    UpdateTime();
    TimeCheck(Door.LastKeyTime);
    if (const int second = Clk().SecondOfDay(); second % 30 == 0 && second != refreshedAt) {
      StatusLine();
      refreshedAt = second;
    }

    std::optional<platform::Key> local;
    if ((ready & platform::kKeyInput) != 0) local = ReadLocalKey();
    // A sysop's hot key has the pass to itself: the caller's byte waiting
    // beside it (an Enter that ends the answer, say) is read on the next
    // pass, so neither is lost.
    const bool hotKey = local && local->first == 0 && local->second != 0;
    std::optional<unsigned char> remote;
    if (!hotKey && Door.LocalMode == 0 && (ready & platform::kPortInput) != 0) {
      if (CallerPort().CarrierLost()) CarrierLost();
      remote = ReadCallerByte();
      if (remote && Door.UseFossil == 1 && *remote == '*') remote.reset();
      if (remote) remote = CallerKey(*remote);
    }
    const bool localChar = local && local->second == 0 && local->first != 0;

    if (editor.Take(remote, localChar ? std::optional<unsigned char>(local->first)
                                      : std::nullopt)) {
      if (prompt.lineBreak) NewLines(1);
      return Answer{.text = editor.Text()};
    }

    if (local) {
      const int keyAt = Clk().SecondOfDay();
      Door.LastKeyTime = keyAt;
      SysopKey(local->first + 256 * local->second);
      // A chat or a shell is no time the caller took to answer.
      startSecond = (startSecond + SecondsSince(keyAt)) % kSecondsPerDay;
      if (Door.ChatActive != 0 && localChar && local->first == 27)
        return Answer{.endedBySysop = true};
    }
    // A chat whose sysop has lost his terminal (a watcher gone) ends as his
    // Esc would end it: nobody else can.
    if (Door.ChatActive != 0 && !Con().Present()) return Answer{.endedBySysop = true};

    if (prompt.timeout != 0 && SecondsSince(startSecond) > limit) {
      Door.AnswerTimedOut = 1;
      return Answer{.timedOut = true};
    }
    // A byte dropped above (the LF of a CR LF, a key sequence's) may have
    // others of the caller's behind it, read already.
    if (!remote && !local && !InputWaiting()) {
      FlushOutput();
      ready = Clk().WaitForInput(msUntilDue());
    } else {
      ready = platform::kAnyInput;
    }
  }
}

}  // namespace door
