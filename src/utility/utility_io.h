// utility_io.h -- the utility's own console and file helpers: coloured lines
// on the local console, the one-field answer routine with its checked
// variants, and the file operations that turn a failure into the plain
// message that stops the utility.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/data_files.h"
#include "platform/platform.h"
#include "platform/questions.h"

namespace utility {

// ---- Local console ---------------------------------------------------------
// PC colour numbers the utility uses.
constexpr int kBlue = 1, kGrey = 7, kLightRed = 12, kYellow = 14,
              kBrightWhite = 15;

void Write(platform::Services& sys, std::string_view cp437);
void SetColour(platform::Services& sys, int colour);          // the colour on black
void Line(platform::Services& sys, std::string_view cp437);   // the text and CR LF
void BlankLines(platform::Services& sys, int count);
void ClearScreen(platform::Services& sys);

// ---- Answers ---------------------------------------------------------------
// One field typed on the local keyboard after `prompt`, ended by Enter and
// echoed. Backspace erases the last character; other control keys, extended
// keys and bytes of 128 and up are ignored. Waits in the platform clock.
// (platform::Ask, the console's own question)
using platform::Ask;
// As Ask, but an answer holding a comma is refused and asked again: the
// game reads such a field with list input, which would split it there.
std::string AskWithoutComma(platform::Services& sys, std::string_view prompt);
// A number as a whole answer (blanks around it allowed); asked again until
// one is typed. AskSingle keeps to the range of a single-precision value.
double AskNumber(platform::Services& sys, std::string_view prompt);
double AskSingle(platform::Services& sys, std::string_view prompt);
// A whole number that fits 16 bits.
int AskInt16(platform::Services& sys, std::string_view prompt);
// A money amount in dollars, exact to the ten-thousandth.
gamedata::Currency AskMoney(platform::Services& sys, std::string_view prompt);
// Waits for Enter; other keys are dropped unshown.
void WaitForEnter(platform::Services& sys);

// True when the whole text (blanks around it allowed) is one number: sign,
// digits with an optional fraction, an optional exponent.
bool IsWholeNumber(const std::string& text);

// ---- Files -----------------------------------------------------------------
// A file operation of the utility failed; `message` names the file, the
// operation and the reason ("Cannot write sfhigh.dat: Disk Full").
struct UtilityStop {
  std::string message;
};

std::string FileErrorText(int code);
// Runs `operation` on the game file `name`: a failure stops the utility
// with "Cannot <what> <name>: <reason>".
void OnGameFile(platform::Services& sys, const char* what, const std::string& name,
                const std::function<void(platform::Disk&)>& operation);
bool GameFileExists(platform::Services& sys, const std::string& name);
std::string ReadGameFile(platform::Services& sys, const std::string& name);
void WriteGameFile(platform::Services& sys, const std::string& name, const std::string& bytes);
void RemoveGameFile(platform::Services& sys, const std::string& name);
// The nodes' lock (gamedata::DataLock) held for one of the resets, so copies of
// the game playing meanwhile see it whole; a lock not had ends the utility
// with its plain message.
class NodesLock {
 public:
  explicit NodesLock(platform::Services& sys);

 private:
  std::optional<gamedata::DataLock> lock_;
};

// ---- Editors ---------------------------------------------------------------
void EditSpfortCfg(platform::Services& sys);
void EditSysopCfg(platform::Services& sys);
void EditWebCfg(platform::Services& sys);
// league.cfg (league_editor.cpp).
void EditLeagueCfg(platform::Services& sys);

}  // namespace utility
