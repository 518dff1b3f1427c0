// caller_terminal.cpp -- the caller's terminal measured at start-up: the
// size of his screen and whether it takes UTF-8, from the BBSDEV.DRP the
// BBS names or asked of the terminal itself in one round trip; the
// terminal's answers taken out of the caller's input whenever they come;
// and a caller whose screen is smaller than the game's told so.
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "door/door_internal.h"
#include "door/dropfiles/dropfiles.h"
#include "terminal/caller_input.h"

namespace door {

namespace {

// Bytes read from the line in one go, and the sysop's keys held while the
// door waits for the answers.
constexpr int kPullBytes = 4096;
constexpr size_t kMaxHeldKeys = 256;
constexpr int kDayMs = 24 * 3600 * 1000;

// The question, written at once: the cursor saved; moved to the far corner
// (a terminal stops it at its last row and column) and asked where it is;
// moved to the start of the bottom row, one two-byte UTF-8 character (e
// acute) written there and asked again (one column on: UTF-8; two: code
// page 437, where the two bytes are two characters); the two cells blanked
// and the cursor put back.
const std::string kProbe =
    "\x1b[s\x1b[999;999H\x1b[6n\x1b[999;1H\xc3\xa9\x1b[6n\x1b[999;1H  \x1b[u";
// The size alone, when the character set is settled already.
const std::string kSizeProbe = "\x1b[s\x1b[999;999H\x1b[6n\x1b[u";

// What the line holds now, through the caller's input chain. Answers that
// come while no question is out are late, and dropped.
void PullCallerBytes(Session& s) {
  std::string got;
  for (int i = 0; i < kPullBytes; ++i) {
    const std::optional<unsigned char> b = s.port().Read();
    if (!b) break;
    got += static_cast<char>(*b);
  }
  s.in.caller.Receive(got);
}

void HoldLocalKeys(Session& s) {
  while (s.in.keys.size() < kMaxHeldKeys) {
    std::optional<platform::Key> key = s.console().ReadKey();
    if (!key) return;
    s.in.keys.push_back(*key);
  }
}

int MsSince(Session& s, int start) {
  int ms = s.clock().MsOfDay() - start;
  if (ms < 0) ms += kDayMs;
  return ms;
}

// The answer to the far corner is a screen's size only when the cursor
// went there: a position smaller than any screen a caller plays on (1;1
// from a BBS that answers for its caller, as ENiGMA½ does, or from a
// terminal that ignores the move) says nothing of it.
constexpr int kFewestRows = 8, kFewestCols = 20;

bool Usable(const terminal::CursorReport& r) {
  return r.row >= kFewestRows && r.col >= kFewestCols;
}

// Asks the terminal (its size and, unless sizeOnly, its character set),
// waiting in the door's one wait until every answer is in, the caller
// sends a byte of his own (a key: kept for the first prompt), the line
// drops or kCallerAnswerMs have passed since the question left. Bytes already
// on the line when the question leaves were typed before it: they are
// kept too, but they do not end the wait.
CallerTerminal AskTerminal(Session& s, bool sizeOnly) {
  CallerTerminal t;
  t.source = "no answer";
  FlushOutput(s);
  PullCallerBytes(s);
  terminal::CallerInput& caller = s.in.caller;
  const size_t typedBefore = caller.Queued();
  caller.Ask();
  if (!s.port().Send(sizeOnly ? kSizeProbe : kProbe)) {
    caller.StopAsking();
    return t;
  }
  const size_t wanted = sizeOnly ? 1 : 2;
  const int start = s.clock().MsOfDay();
  int ready = 0;  // the line was just read; the wait sees anything new
  for (;;) {
    if ((ready & platform::kPortInput) != 0) PullCallerBytes(s);
    if ((ready & platform::kKeyInput) != 0) HoldLocalKeys(s);
    if (caller.Answers().size() >= wanted || caller.Queued() > typedBefore ||
        s.in.keys.size() >= kMaxHeldKeys || s.port().CarrierLost())
      break;
    const int left = kCallerAnswerMs - MsSince(s, start);
    if (left <= 0) break;
    ready = s.clock().WaitForInput(left);
  }
  caller.StopAsking();
  const std::vector<terminal::CursorReport>& answers = caller.Answers();
  if (answers.empty() || !Usable(answers[0])) return t;
  t.answered = true;
  t.source = "asked";
  t.rows = answers[0].row;
  t.cols = answers[0].col;
  t.utf8 = !sizeOnly && answers.size() >= 2 && answers[1].col == 2;
  return t;
}

}  // namespace

std::optional<unsigned char> ReadCallerByte(Session& s) {
  if (s.in.caller.Queued() == 0) PullCallerBytes(s);
  return s.in.caller.NextByte();
}

std::optional<unsigned char> CallerKey(Session& s, unsigned char byte, bool* sequence) {
  return s.in.caller.Key(byte, sequence);
}

std::optional<platform::Key> ReadLocalKey(Session& s) {
  if (s.in.keys.empty()) return s.console().ReadKey();
  const platform::Key key = s.in.keys.front();
  s.in.keys.pop_front();
  return key;
}

std::optional<bool> CallerCharsetChosen() {
  const char* env = std::getenv("SPFORT_CALLER");
  const std::string wanted = env == nullptr ? "" : UpperCase(Trim(env));
  if (wanted == "UTF8" || wanted == "UTF-8") return true;
  if (wanted == "CP437") return false;
  return std::nullopt;
}

bool InputWaiting(Session& s) { return s.in.caller.Queued() > 0 || !s.in.keys.empty(); }

void ForgetCallerInput(Session& s) { s.in = InputState{}; }

CallerTerminal MeasureCallerTerminal(Session& s) {
  CallerTerminal t;
  const char* drp = std::getenv("BBSDEV_DRP");
  if (drp != nullptr && *drp != '\0' && ReadBbsdevDrp(s.disk(), drp, &t.rows, &t.cols, &t.utf8)) {
    t.source = "BBSDEV.DRP";
    return t;
  }
  if (s.door.LocalMode) {
    t.source = "no answer";
    return t;
  }
  return AskTerminal(s, CallerCharsetChosen().has_value());
}

void SettleCallerTerminal(Session& s) {
  const CallerTerminal t = MeasureCallerTerminal(s);
  s.door.CallerRows = t.rows;
  s.door.CallerCols = t.cols;
  s.door.CallerUtf8 = CallerCharsetChosen().value_or(t.utf8);
  // The question moved the caller's cursor and wrote on his screen: the
  // compact stream knows nothing of either.
  UseCompactStream(s, s.door.CompactStream);
  if (t.rows >= 24 && t.cols >= 80) return;
  ClearScreen(s, 0);
  ColorPrint(s, 
      "Your screen is " + std::to_string(t.cols) + " by " + std::to_string(t.rows) + ".",
      {.fg = 15, .newline = true}, Place{1, 1});
  ColorPrint(s, "The game needs 80 by 24.", {.fg = 15, .newline = true});
  NewLines(s, 1);
  ColorPrint(s, "Press Enter to play anyway,", {.fg = 14, .newline = true});
  const Answer answer = LineInput(s, {.text = "or Q to go back to the BBS: ",
                                      .fg = 14,
                                      .maxLength = 1,
                                      .autoEnter = true});
  if (UpperCase(answer.text) == "Q") LeaveDoor(s, "Y");
}

}  // namespace door
