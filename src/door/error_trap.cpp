// error_trap.cpp -- the one place every unhandled failure ends: the failure
// named on the sysop's screen under a large "ERROR!", a line in PORCHW.ERR,
// the caller told in one plain line that the game cannot go on, and the
// end of the run. And the start in a directory the game cannot use.
#include <cstdint>

#include "door/door_internal.h"
#include "door/inspection.h"

namespace door {

namespace {

struct CodeText {
  int code;
  const char* text;
};
constexpr CodeText kErrorTexts[] = {
    {1, "NEXT without FOR"},      {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},  {4, "Out of DATA"},
    {5, "Illegal Function Call"}, {6, "Overflow"},
    {7, "Out of Memory"},         {9, "Subscript out of range"},
    {10, "Duplicate Definition"}, {11, "Division by Zero"},
    {13, "Type Mismatch"},        {14, "Out of String Space"},
    {24, "Device Timeout"},       {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},   {30, "WEND without WHILE"},
    {50, "FIELD overflow"},       {52, "Bad File Number"},
    {53, "File not found"},       {54, "Bad File Mode"},
    {55, "File already OPEN"},    {57, "Device I/O Error"},
    {58, "File Already Exists"},  {61, "Disk Full"},
    {62, "Input Past End"},       {63, "Bad record number"},
    {64, "Bad file name"},        {68, "Device unavailable"},
    {70, "Permission denied"},    {75, "Path/File access error"},
    {76, "Path not found"},
};

// The six letters of "ERROR!" in the PC's 8 x 8 font, one byte a row, the
// high bit the left pixel.
constexpr uint8_t kGlyphE[8] = {0xFE, 0x62, 0x68, 0x78, 0x68, 0x62, 0xFE, 0x00};
constexpr uint8_t kGlyphR[8] = {0xFC, 0x66, 0x66, 0x7C, 0x6C, 0x66, 0xE6, 0x00};
constexpr uint8_t kGlyphO[8] = {0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0x6C, 0x38, 0x00};
constexpr uint8_t kGlyphBang[8] = {0x30, 0x78, 0x78, 0x30, 0x30, 0x00, 0x30, 0x00};
constexpr const uint8_t* kBanner[6] = {kGlyphE, kGlyphR, kGlyphR,
                                       kGlyphO, kGlyphR, kGlyphBang};

}  // namespace

std::string ErrorText(int errorCode) {
  for (const CodeText& entry : kErrorTexts)
    if (entry.code == errorCode) return entry.text;
  return "Undefined error";
}

void DrawErrorBanner(Session& s) {
  const std::string on = LocalColourSeq(15, 4) + kEsc + "[5;37;41m";
  std::string banner;
  for (int letter = 0; letter < 6; ++letter) {
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (kBanner[letter][row] & (0x80 >> bit))
          banner += At(8 + row, 20 + letter * 8 + bit) + on + "#";
      }
    }
  }
  s.console().Write(banner + kEsc + "[0m");
}

const char* const kNotSetUpLine =
    "This game is not set up right on this BBS; the sysop has been told. "
    "Returning you to the BBS.";

namespace {

// The caller, once the drop file has said where he is, gets the one plain
// line; a line lost now ends nothing more.
void TellCaller(Session& s) {
  s.door.CarrierSignal = false;
  if (!s.door.LinesSettled || s.door.LocalMode) return;
  FlushOutput(s);
  SendToCaller(s, (s.door.AnsiMode ? kEsc + "[0m" : std::string()) + kCrLf + kNotSetUpLine +
               kCrLf);
  FlushOutput(s);
}

// The end of a failed run once the drop file was read: the caller's last
// line given its time to leave, the port closed, and the drop file written
// back -- except in a directory the game cannot use, where the drop file
// may lie too and nothing is written.
[[noreturn]] void EndFailedRun(Session& s, int exitCode, bool writeBack) {
  if (s.door.LinesSettled && !LocalCommand(s)) GiveLineBack(s, writeBack);
  throw ProgramExit{exitCode};
}

}  // namespace

void SayWhyOnExit(Session& s, const std::string& reason) {
  // Before the drop file is read a sysop's terminal shows the reason on
  // its screen; after it, standard error gets it too (unless it is the
  // caller's line: the platform keeps it from him).
  if (s.door.LinesSettled || !s.console().Present())
    s.console().SayOnExit("spfort: " + ControlsAsBlanks(reason));
}

void CannotStart(Session& s) {
  if (s.door.InErrorTrap) throw ProgramExit{1};
  s.door.InErrorTrap = true;
  TellCaller(s);
  std::string screen = ClearTextArea() + At(2, 1) + s.door.ProductName +
                       " cannot start in this directory:" + kCrLf;
  std::string log;
  for (const std::string& reason : s.door.NotSetUp) {
    // The sysop's own words on standard error whatever else he sees (the
    // platform keeps them from a caller's line there).
    s.console().SayOnExit("spfort: " + ControlsAsBlanks(reason));
    screen += kCrLf + ControlsAsBlanks(reason) + kCrLf;
    log += s.door.ProductName + " cannot start ON " + s.clock().DateText() + " AT " +
           s.clock().TimeText() + ": " + reason + kCrLf;
  }
  if (s.door.LinesSettled && !s.door.LocalMode)
    screen += kCrLf + std::string("The caller was told and sent back to the BBS.") + kCrLf;
  if (s.console().Present()) {
    s.console().Write(screen);
    PauseSeconds(s, 3, true);
  }
  if (s.door.LogHere) s.disk().Append("PORCHW.ERR", log);  // without a log the run still ends
  EndFailedRun(s, 1, false);
}

void ErrorTrap(Session& s, int errorCode, int lineReference, const std::string& what) {
  if (Inspecting(s)) throw StartStop{errorCode, lineReference, ErrorText(errorCode)};
  // In a directory the game cannot use, that is what the sysop is told.
  if (!s.door.NotSetUp.empty()) CannotStart(s);
  // A failure inside the trap itself ends the run without a second report.
  if (s.door.InErrorTrap) throw ProgramExit{0};
  s.door.InErrorTrap = true;
  SayWhyOnExit(s, "error " + std::to_string(errorCode) + " (" + ErrorText(errorCode) + ")" +
               (what.empty() ? "" : " " + what) + " in line " + std::to_string(lineReference) +
               ", noted in PORCHW.ERR");
  TellCaller(s);
  s.console().Write(ClearTextArea());
  s.console().Beep();
  DrawErrorBanner(s);
  s.console().Write(At(20, 20) + LocalColourSeq(12, 0) + kEsc + "[5;31;40m" +
              ErrorText(errorCode) + kEsc + "[0m" + LocalColourSeq(15, 0) +
              "  Aborting......." +
              kEsc + "[0m");
  PauseSeconds(s, 2, true);
  const std::string line = "Porchwerk: ERROR # " + PrintForm(errorCode) +
                           " in Line" + PrintForm(lineReference) + " ON " +
                           s.clock().DateText() + " AT " + s.clock().TimeText() + kCrLf;
  s.disk().Append("PORCHW.ERR", line);  // without a log the run still ends
  EndFailedRun(s, 0, true);
}

}  // namespace door
