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
int MsUntilSecond(Session& s, int second) {
  constexpr int kDayMs = kSecondsPerDay * 1000;
  int ms = ((second % kSecondsPerDay) * 1000 - s.clock().MsOfDay()) % kDayMs;
  if (ms < 0) ms += kDayMs;
  if (ms > kDayMs / 2) return 1;
  return ms + 5;
}

// The idle time-out as it is checked (below 60 seconds it is 300).
int IdleSeconds(Session& s) { return s.door.IdleTimeout < 60 ? 300 : s.door.IdleTimeout; }

// Milliseconds until the time limit bites: the minute from which
// UpdateTime leaves fewer than two minutes. Never during a chat, whose
// minutes are given back.
int64_t MsUntilTimeLimit(Session& s) {
  const int64_t lastMinute =
      s.door.DoorStartMinute + s.caller.MinutesAllowed - s.door.TimeAdjust - 1;
  int64_t nowMs = s.clock().MsOfDay();
  if (s.door.DoorStartMinute > nowMs / 60000) nowMs += kSecondsPerDay * 1000LL;
  return std::max<int64_t>(lastMinute * 60000 - nowMs + 5, 0);
}

// The next moment a watch of TimeCheck is due: the idle time-out, the
// caller's line taking nothing for as long, and the time limit.
int MsUntilTimeCheck(Session& s) {
  int64_t ms = MsUntilSecond(s, s.door.LastKeyTime + IdleSeconds(s) + 1);
  if (!s.door.LocalMode && s.port().Unsent() > 0)
    ms = std::min<int64_t>(ms, MsUntilSecond(s, s.door.LineMovedAt + IdleSeconds(s) + 1));
  if (!s.door.ChatActive) ms = std::min(ms, MsUntilTimeLimit(s));
  return static_cast<int>(ms);
}

}  // namespace

int SecondsSince(Session& s, int since) {
  // Both are seconds of the day: after midnight the difference is
  // negative, and a day is added so that a wait neither ends at once nor
  // never ends.
  int elapsed = s.clock().SecondOfDay() - since;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  return elapsed;
}

void UpdateTime(Session& s) {
  int now = s.clock().MinuteOfDay();
  if (s.door.DoorStartMinute > now) now += 1440;
  s.door.MinutesInDoor = now - s.door.DoorStartMinute;
  s.caller.MinutesUsed = now - s.caller.LogonMinute;
  if (s.caller.MinutesUsed < 0) s.caller.MinutesUsed += 1440;
  s.door.MinutesLeft =
      s.caller.MinutesAllowed - s.door.TimeAdjust - s.door.MinutesInDoor;
  if (s.door.MinutesLeft < 1) s.door.MinutesLeft = 0;
}

void OpenCallerPort(Session& s) {
  if (s.door.UseFossil) {
    s.door.FossilStatus = s.port().Open(s.caller.ComPort, 0, true);
    if (s.door.FossilStatus != platform::kDriverPresent) {
      ClearScreen(s, 0);
      ColorPrint(s, "Fossil driver not initialized!",
                 {.fg = 12, .blink = true, .newline = true, .centre = true},
                 Place{.row = 10});
      PauseSeconds(s, 5, false);
    }
  } else {
    s.port().Open(s.caller.ComPort, s.door.PortIrq, false);
  }
}

int CallerLineStalled(Session& s) {
  platform::Port& port = s.port();
  if (port.Unsent() == 0 || port.Taken() != s.door.LineTaken) {
    s.door.LineTaken = port.Taken();
    s.door.LineMovedAt = s.clock().SecondOfDay();
    return 0;
  }
  return SecondsSince(s, s.door.LineMovedAt);
}

void WaitForCallerLine(Session& s) {
  if (s.door.InLineWait || s.door.InCarrierLost) return;
  struct Waiting {
    explicit Waiting(DoorState& d) : door(d) { door.InLineWait = true; }
    ~Waiting() { door.InLineWait = false; }
    DoorState& door;
  } waiting(s.door);
  while (s.port().Unsent() > kMaxUnsent) {
    if (s.port().CarrierLost() && s.door.CarrierSignal) CarrierLost(s);
    UpdateTime(s);
    TimeCheck(s, s.door.LastKeyTime);
    s.clock().WaitForLine(MsUntilTimeCheck(s));
  }
}

void TimeCheck(Session& s, int32_t lastKeyTime) {
  const int elapsed = SecondsSince(s, lastKeyTime);
  if (s.door.IdleTimeout < 60) s.door.IdleTimeout = 300;
  // A caller whose line has taken nothing for as long as a caller may sit
  // idle is gone: the session ends as on a lost carrier.
  if (!s.door.LocalMode && !s.door.InCarrierLost &&
      CallerLineStalled(s) > s.door.IdleTimeout)
    CarrierLost(s);
  if (elapsed > s.door.IdleTimeout) {
    NewLines(s, 2);
    std::string text = "Keyboard timeout after " +
                       std::to_string(s.door.IdleTimeout / 60) + "." +
                       std::to_string(s.door.IdleTimeout % 60 * 100 / 60) +
                       " minutes . . .";
    ColorPrint(s, text, {.fg = 12, .beep = true, .newline = true, .centre = true});
    PauseSeconds(s, 3, false);
    LeaveDoor(s, "Y");
  }
  // The minutes of a chat are given back when it ends: it is not cut off.
  if (s.door.MinutesLeft < 2 && !s.door.ChatActive) {
    NewLines(s, 1);
    ColorPrint(s, "Sorry, but your time has expired!",
               {.fg = 12, .beep = true, .newline = true, .centre = true});
    LeaveDoor(s, "Y");
  }
  // Only a console someone sees is asked where its cursor is: asking
  // makes its screen model catch up with everything written so far.
  if (s.door.LocalDisplay != 0 && s.console().Present() &&
      s.console().CursorPosition() != std::make_pair(s.door.CurRow, s.door.CurCol))
    s.console().MoveCursor(s.door.CurRow, s.door.CurCol);
  // The carrier watch goes on in LineInput. The port is not closed and
  // opened again after a minute without a key, as a door on a FOSSIL
  // driver once did: a socket or standard input cannot be reopened, and a
  // serial line closed drops DTR and hangs the caller up.
}

void CarrierLost(Session& s) {
  s.door.InCarrierLost = true;
  if (s.door.LocalDisplay == -1) {
    ClearScreen(s, 0);
    s.console().Write(At(10, 20) + LocalColourSeq(12, 0) + "Carrier lost ..." +
                LocalColourSeq(11, 0) + " Loading " + s.door.BbsName + kEsc + "[0m");
  }
  LeaveDoor(s, "N");
}

Answer LineInput(Session& s, const Prompt& prompt) {
  s.console().ShowCursor(true);
  // A question asked again after its own time-out goes on counting the
  // caller's idle time from his last key: only a key starts it afresh.
  if (!s.door.AnswerTimedOut) s.door.LastKeyTime = s.clock().SecondOfDay();
  s.door.AnswerTimedOut = false;
  int startSecond = s.clock().SecondOfDay();
  ColorPrint(s, prompt.text, {.fg = prompt.fg, .bg = prompt.bg, .markup = true},
             prompt.place);
  AnswerEditor editor(s, prompt);  // the answer starts where the prompt ended
  const int32_t limit = std::abs(prompt.timeout);
  int refreshedAt = -1;  // the 30-second mark the status refresh last ran at
  // What the last wait found may have input; the first pass looks at both.
  int ready = platform::kAnyInput;

  // The next moment anything is due: the 30-second status refresh, the
  // watches of TimeCheck (idle time-out, a line that takes nothing, the
  // minute the time runs out), the own time-out. (A sysop key that
  // changes the limit is a key.)
  auto msUntilDue = [&] {
    const int now = s.clock().SecondOfDay();
    int ms = MsUntilSecond(s, (now / 30 + 1) * 30);
    ms = std::min(ms, MsUntilTimeCheck(s));
    if (prompt.timeout != 0) ms = std::min(ms, MsUntilSecond(s, startSecond + limit + 1));
    return ms;
  };

  for (;;) {
    // The minutes left as of now: the limit bites at its minute, not at
    // the next status refresh.
    UpdateTime(s);
    TimeCheck(s, s.door.LastKeyTime);
    if (const int second = s.clock().SecondOfDay(); second % 30 == 0 && second != refreshedAt) {
      StatusLine(s);
      refreshedAt = second;
    }

    std::optional<platform::Key> local;
    if ((ready & platform::kKeyInput) != 0) local = ReadLocalKey(s);
    // A sysop's hot key has the pass to itself: the caller's byte waiting
    // beside it (an Enter that ends the answer, say) is read on the next
    // pass, so neither is lost.
    const bool hotKey = local && local->first == 0 && local->second != 0;
    std::optional<unsigned char> remote;
    if (!hotKey && !s.door.LocalMode && (ready & platform::kPortInput) != 0) {
      if (s.port().CarrierLost()) CarrierLost(s);
      remote = ReadCallerByte(s);
      if (remote && s.door.UseFossil && *remote == '*') remote.reset();
      if (remote) remote = CallerKey(s, *remote);
    }
    const bool localChar = local && local->second == 0 && local->first != 0;

    if (editor.Take(remote, localChar ? std::optional<unsigned char>(local->first)
                                      : std::nullopt)) {
      if (prompt.lineBreak) NewLines(s, 1);
      return Answer{.text = editor.Text()};
    }

    if (local) {
      const int keyAt = s.clock().SecondOfDay();
      s.door.LastKeyTime = keyAt;
      SysopKey(s, local->first + 256 * local->second);
      // A chat or a shell is no time the caller took to answer.
      startSecond = (startSecond + SecondsSince(s, keyAt)) % kSecondsPerDay;
      if (s.door.ChatActive && localChar && local->first == 27)
        return Answer{.endedBySysop = true};
    }
    // A chat whose sysop has lost his terminal (a watcher gone) ends as his
    // Esc would end it: nobody else can.
    if (s.door.ChatActive && !s.console().Present()) return Answer{.endedBySysop = true};

    if (prompt.timeout != 0 && SecondsSince(s, startSecond) > limit) {
      s.door.AnswerTimedOut = true;
      return Answer{.timedOut = true};
    }
    // A byte dropped above (the LF of a CR LF, a key sequence's) may have
    // others of the caller's behind it, read already.
    if (!remote && !local && !InputWaiting(s)) {
      FlushOutput(s);
      ready = s.clock().WaitForInput(msUntilDue());
    } else {
      ready = platform::kAnyInput;
    }
  }
}

}  // namespace door
