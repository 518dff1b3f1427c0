// utility_io.cpp -- the utility's console output, its answer routine and its
// file operations. The utility has no door layer: it writes CP437 text with
// ANSI colour sequences straight to the local console, which is in raw mode,
// so every line ends with CR LF.
#include "utility/utility_io.h"

#include <cmath>

#include "platform/platform.h"
#include "platform/questions.h"
#include "terminal/text.h"

namespace utility {

namespace {

constexpr char kCrLf[] = "\r\n";

const char kNotANumber[] = "Please enter a number.";
const char kNoComma[] =
    "A comma cannot be stored here; please enter it without one.";
const char kNotAnInt16[] = "Please enter a whole number from -32768 to 32767.";

// The largest finite single-precision value, written as a double.
constexpr double kSingleMax = 3.4028234663852886e38;

// Length of the digits starting at `i`.
size_t Digits(const std::string& t, size_t i) {
  // An index at the end of the text gives 0, so IsWholeNumber may ask for the digits after a point
  // that is the last character.
  size_t j = i;
  while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
  return j - i;
}

}  // namespace

// ---- Local console ---------------------------------------------------------

void Write(platform::Services& sys, std::string_view cp437) { sys.console->Write(cp437); }

// The colour is expected in 0 to 15: the low three bits pick the table entry and 8 and up means
// bright. The table is needed because the PC and ANSI number red and blue differently: PC 1 is
// blue (34), PC 4 is red (31).
void SetColour(platform::Services& sys, int colour) {
  // The PC palette as ANSI: intensity, then one of the eight base colours.
  static constexpr int kAnsiBase[8] = {30, 34, 32, 36, 31, 35, 33, 37};
  std::string seq = "\x1b[";
  // kLightRed is 12: above 7 gives '1', and 12 & 7 = 4 gives 31, so the sequence is ESC[1;31;40m.
  // The '0' for dark colours also resets the intensity a bright colour left on.
  seq += colour > 7 ? '1' : '0';
  seq += ';' + std::to_string(kAnsiBase[colour & 7]) + ";40m";
  Write(sys, seq);
}

void Line(platform::Services& sys, std::string_view cp437) {
  Write(sys, cp437);
  Write(sys, kCrLf);
}

void BlankLines(platform::Services& sys, int count) {
  for (int i = 0; i < count; ++i) Write(sys, kCrLf);
}

// Attributes are reset before the erase so the screen is not cleared in the last colour, and the
// cursor is sent home separately because the erase does not move it. Callers therefore set their
// colour after clearing.
void ClearScreen(platform::Services& sys) { Write(sys, "\x1b[0m\x1b[2J\x1b[H"); }

// ---- Answers ---------------------------------------------------------------

std::string AskWithoutComma(platform::Services& sys, std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(sys, prompt);
    if (answer.find(',') == std::string::npos) return answer;
    Line(sys, kNoComma);
  }
}

// Walks one index through sign, digits, fraction and exponent. For "-1.5e3" it moves from 1 past
// the sign to 2, 4, 5 and 6, the length, so the text passes. Fractions are accepted; "whole" means
// that nothing is left over.
bool IsWholeNumber(const std::string& text) {
  std::string t = terminal::Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t whole = Digits(t, i);
  i += whole;
  size_t fraction = 0;
  if (i < t.size() && t[i] == '.') {
    fraction = Digits(t, i + 1);
    i += 1 + fraction;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "", "-" and "."
  // stop here.
  if (whole + fraction == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = Digits(t, i);
    if (exponent == 0) return false;
    i += exponent;
  }
  return i == t.size();
}

double AskNumber(platform::Services& sys, std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(sys, prompt);
    // NumberValue reads just the leading number and would take "12x" as 12, so the whole answer is
    // checked first.
    if (IsWholeNumber(answer)) {
      double value = terminal::NumberValue(terminal::Trim(answer));
      // Text such as 1e999 has the form of a number but is beyond a double, so an infinite result
      // is asked again.
      if (std::isfinite(value)) return value;
    }
    Line(sys, kNotANumber);
  }
}

double AskSingle(platform::Services& sys, std::string_view prompt) {
  for (;;) {
    double value = AskNumber(sys, prompt);
    if (std::fabs(value) <= kSingleMax) return value;
    Line(sys, kNotANumber);
  }
}

int AskInt16(platform::Services& sys, std::string_view prompt) {
  for (;;) {
    double value = AskNumber(sys, prompt);
    // The floor test refuses 2.5 but lets 1e3 through as 1000. The range test must come before the
    // cast, since converting a double that does not fit an int is undefined.
    if (value == std::floor(value) && value >= -32768 && value <= 32767)
      return static_cast<int>(value);
    Line(sys, kNotAnInt16);
  }
}

gamedata::Currency AskMoney(platform::Services& sys, std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(sys, prompt);
    gamedata::Currency amount = 0;
    // The amount is parsed from the typed text and not from a double, which could not hold every
    // decimal fraction exactly.
    if (IsWholeNumber(answer) && gamedata::ParseCurrency(answer, &amount))
      return amount;
    Line(sys, kNotANumber);
  }
}

void WaitForEnter(platform::Services& sys) {
  for (;;) {
    platform::Key key = platform::NextKey(sys);
    if (key.first == 13 && key.second == 0) return;  // Enter
  }
}

// ---- Files -----------------------------------------------------------------

std::string FileErrorText(int code) {
  switch (code) {
    case 6: return "Overflow";
    case 13: return "Type Mismatch";
    case 53: return "File not found";
    case 57: return "Device I/O Error";
    case 61: return "Disk Full";
    case 62: return "Input Past End";
    case 64: return "Bad file name";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Undefined error";
  }
}

namespace {
// Turns the disk layer's error into the UtilityStop that RunUtility catches and shows as its
// parting message.
[[noreturn]] void Stop(const std::string& operation, const std::string& name,
                       const platform::FileError& error) {
  throw UtilityStop{"Cannot " + operation + " " + name + ": " +
                    FileErrorText(error.code)};
}
}  // namespace

void OnGameFile(platform::Services& sys, const char* what, const std::string& name,
                const std::function<void(platform::Disk&)>& operation) {
  try {
    // Only a FileError is translated; anything else the operation throws passes through unchanged.
    operation(*sys.disk);
  } catch (const platform::FileError& error) {
    Stop(what, name, error);
  }
}

bool GameFileExists(platform::Services& sys, const std::string& name) {
  // This does not go through OnGameFile, so a FileError from here would reach RunUtility's second
  // handler, without the "Cannot read" wording.
  return gamedata::FileExists(*sys.disk, name);
}

std::string ReadGameFile(platform::Services& sys, const std::string& name) {
  std::string bytes;
  OnGameFile(sys, "read", name,
             [&](platform::Disk& disk) { bytes = gamedata::ReadFile(disk, name, 0); });
  return bytes;
}

void WriteGameFile(platform::Services& sys, const std::string& name, const std::string& bytes) {
  OnGameFile(sys, "write", name,
             [&](platform::Disk& disk) { gamedata::ReplaceFile(disk, name, bytes, 0); });
}

void RemoveGameFile(platform::Services& sys, const std::string& name) {
  OnGameFile(sys, "delete", name,
             [&](platform::Disk& disk) { gamedata::RemoveFile(disk, name, 0); });
}

NodesLock::NodesLock(platform::Services& sys) {
  try {
    // The lock is built inside the try so that its failure can be turned into the stop message,
    // which the optional member makes possible. It is held until the NodesLock is destroyed, hence
    // the inner blocks in the resets, which end before the wait for Enter.
    lock_.emplace(sys, 0);
  } catch (const platform::FileError& error) {
    Stop("lock", gamedata::kLockFile, error);
  }
}

}  // namespace utility
