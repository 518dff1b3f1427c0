// door_internal.h -- shorthands the door layer's own files share: the
// session and a few byte-level helpers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/session.h"
#include "platform/platform.h"

namespace door {

using terminal::ControlsAsBlanks;
using terminal::NumberOf;
using terminal::PrintForm;
using terminal::Trim;
using terminal::UpperCase;

inline const std::string kEsc = "\x1b";
inline const std::string kCrLf = "\r\n";

// ESC "[" row ";" col `end`, appended: a cursor move ("H") or the
// caller's position sequence ("f").
void AppendPosition(std::string& out, int row, int col, char end);

// ESC "[" row ";" col "H": moves the local cursor inside a console write.
inline std::string At(int row, int col) {
  std::string at;
  AppendPosition(at, row, col, 'H');
  return at;
}

// The colour sequence of a PC colour pair for the local screen, whatever
// the caller's terminal wants.
std::string LocalColourSeq(int fg, int bg);
void AppendLocalColourSeq(std::string& out, int fg, int bg);

// The colour sequence of AnsiColor (the caller's), appended: the local
// one, or bright white on black for a caller without colour.
void AppendColourSeq(Session& s, std::string& out, int fg, int bg);

// The same as one string.
inline std::string ColourSeq(Session& s, int fg, int bg) {
  std::string seq;
  AppendColourSeq(s, seq, fg, bg);
  return seq;
}

// Clears rows 1 to 23 of the local screen, leaving the status rows.
inline std::string ClearTextArea() {
  std::string clear = kEsc + "[0m";
  for (int r = 1; r <= 23; ++r) clear += At(r, 1) + kEsc + "[2K";
  return clear;
}

// The banner "ERROR!" in 8 x 8 glyphs of "#" at row 8, column 20 of the
// local screen, blinking bright white on red.
void DrawErrorBanner(Session& s);

// Before the drop file has said where the caller is, a door without a
// sysop's terminal shows its start-up failures nowhere: the reason then
// goes to standard error as one plain line when the run ends, so a sysop
// trying his door entry (or the BBS's log of the door's standard error)
// learns why it ended.
void SayWhyOnExit(Session& s, const std::string& reason);
// The end of a run with the drop file read: what is gathered sent, the
// drop file written back (unless not `writeBack`), the caller's last
// output given its time to leave, the port closed.
void GiveLineBack(Session& s, bool writeBack = true);

// Drops what is gathered for the caller unsent (a fresh start, for tests).
void ForgetGatheredOutput(Session& s);

// The caller's next byte, his terminal's cursor-position answers taken out
// (a part of one is held until the rest comes), and the sysop's next key,
// those read while the door asked the caller's terminal first. Neither
// blocks.
std::optional<unsigned char> ReadCallerByte(Session& s);
std::optional<platform::Key> ReadLocalKey(Session& s);
// One byte of the caller's as his keys mean it, for every wait for them:
// telnet's NUL after CR, the LF of a CR LF and the bytes of his terminal's
// key sequences (arrows, function keys) are no key; a lone LF is Enter
// (13); an ESC begins a sequence and is none either, so `sequence` says
// that a key was pressed all the same.
std::optional<unsigned char> CallerKey(Session& s, unsigned char byte, bool* sequence = nullptr);
// Bytes or keys read from the line or the keyboard and not yet taken.
bool InputWaiting(Session& s);

// The answer LineInput is taking, edited key by key on both screens. It
// starts where the prompt ended; `prompt` outlives it.
class AnswerEditor {
 public:
  AnswerEditor(Session& s, const Prompt& prompt);
  // One pass's keys: the caller's byte (as CallerKey made it) and the
  // sysop's character. True when the answer is finished: Enter, or as many
  // characters as asked for with autoEnter.
  bool Take(std::optional<unsigned char> remote, std::optional<unsigned char> local);
  // The whole answer: the lines the word wrap moved on from, then this one.
  std::string Text() const;

 private:
  bool Full() const;
  void Backspace();
  bool Type(char ch);  // true: the answer is full and ends

  Session& s_;
  const Prompt& prompt_;
  const int startCol_;                // the column the answer starts at
  std::vector<std::string> earlier_;  // the lines wrapped off, blank kept
  int earlierTotal_ = 0;              // their characters
  std::string line_;                  // the line being typed
};
// Both dropped, with what may begin an answer (a fresh start, for tests).
void ForgetCallerInput(Session& s);

// Opens the caller's port as start-up does (with the driver message when
// the driver does not answer).
void OpenCallerPort(Session& s);

// The second of the day, and seconds elapsed since `since` allowing for
// one pass of midnight.
int SecondsSince(Session& s, int since);

// Past this much output the caller's line has not taken, the door waits
// for the line before it goes on, so memory stays bounded however long
// the caller pauses his screen.
constexpr size_t kMaxUnsent = 64 * 1024;

// Seconds the caller's line has taken nothing of the output waiting for
// it (0 while it takes output or none waits). Run before each send too.
int CallerLineStalled(Session& s);
// Waits, while more than kMaxUnsent bytes wait for the caller's line,
// until it takes them; the time limit, the idle and the stalled-line
// watches go on meanwhile (and may end the run). The sysop's keys and the
// caller's wait for the next input. Nothing while the run ends.
void WaitForCallerLine(Session& s);

}  // namespace door
