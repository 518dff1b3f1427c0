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

constexpr double kSingleMax = 3.4028234663852886e38;

// Length of the digits starting at `i`.
size_t Digits(const std::string& t, size_t i) {
  size_t j = i;
  while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
  return j - i;
}

}  // namespace

// ---- Local console ---------------------------------------------------------

void Write(std::string_view cp437) { platform::Sys().console->Write(cp437); }

void SetColour(int colour) {
  // The PC palette as ANSI: intensity, then one of the eight base colours.
  static constexpr int kAnsiBase[8] = {30, 34, 32, 36, 31, 35, 33, 37};
  std::string seq = "\x1b[";
  seq += colour > 7 ? '1' : '0';
  seq += ';' + std::to_string(kAnsiBase[colour & 7]) + ";40m";
  Write(seq);
}

void Line(std::string_view cp437) {
  Write(cp437);
  Write(kCrLf);
}

void BlankLines(int count) {
  for (int i = 0; i < count; ++i) Write(kCrLf);
}

void ClearScreen() { Write("\x1b[0m\x1b[2J\x1b[H"); }

// ---- Answers ---------------------------------------------------------------

std::string Ask(std::string_view prompt) { return platform::Ask(prompt); }

std::string AskWithoutComma(std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(prompt);
    if (answer.find(',') == std::string::npos) return answer;
    Line(kNoComma);
  }
}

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

double AskNumber(std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(prompt);
    if (IsWholeNumber(answer)) {
      double value = terminal::NumberValue(terminal::Trim(answer));
      if (std::isfinite(value)) return value;
    }
    Line(kNotANumber);
  }
}

double AskSingle(std::string_view prompt) {
  for (;;) {
    double value = AskNumber(prompt);
    if (std::fabs(value) <= kSingleMax) return value;
    Line(kNotANumber);
  }
}

int AskInt16(std::string_view prompt) {
  for (;;) {
    double value = AskNumber(prompt);
    if (value == std::floor(value) && value >= -32768 && value <= 32767)
      return static_cast<int>(value);
    Line(kNotAnInt16);
  }
}

gamedata::Currency AskMoney(std::string_view prompt) {
  for (;;) {
    std::string answer = Ask(prompt);
    gamedata::Currency amount = 0;
    if (IsWholeNumber(answer) && gamedata::ParseCurrency(answer, &amount))
      return amount;
    Line(kNotANumber);
  }
}

void WaitForEnter() {
  for (;;) {
    platform::Key key = platform::NextKey();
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
[[noreturn]] void Stop(const std::string& operation, const std::string& name,
                       const platform::FileError& error) {
  throw UtilityStop{"Cannot " + operation + " " + name + ": " +
                    FileErrorText(error.code)};
}
}  // namespace

void OnGameFile(const char* what, const std::string& name,
                const std::function<void(platform::Disk&)>& operation) {
  try {
    operation(*platform::Sys().disk);
  } catch (const platform::FileError& error) {
    Stop(what, name, error);
  }
}

bool GameFileExists(const std::string& name) {
  return gamedata::FileExists(*platform::Sys().disk, name);
}

std::string ReadGameFile(const std::string& name) {
  std::string bytes;
  OnGameFile("read", name,
             [&](platform::Disk& disk) { bytes = gamedata::ReadFile(disk, name, 0); });
  return bytes;
}

void WriteGameFile(const std::string& name, const std::string& bytes) {
  OnGameFile("write", name,
             [&](platform::Disk& disk) { gamedata::ReplaceFile(disk, name, bytes, 0); });
}

void RemoveGameFile(const std::string& name) {
  OnGameFile("delete", name,
             [&](platform::Disk& disk) { gamedata::RemoveFile(disk, name, 0); });
}

NodesLock::NodesLock() {
  try {
    lock_.emplace(platform::Sys(), 0);
  } catch (const platform::FileError& error) {
    Stop("lock", gamedata::kLockFile, error);
  }
}

}  // namespace utility
