// utility.cpp -- the sysop's set-up utility: the numbered menu, the full
// reset, the all-time high-score reset and the three local switches. Every
// action writes its files whole before the menu comes back, so quitting at
// the menu leaves each file complete.
#include "utility/utility.h"

#include <string>

#include "bulletin/bulletin.h"
#include "gamedata/game_files.h"
#include "platform/platform.h"
#include "utility/utility_io.h"

namespace utility {

namespace {

// display.dat's switch is -1/0; nostatus.dat's is 1/0.
constexpr int kDisplayOn = -1, kStatusHidden = 1;

std::string Today() { return platform::Sys().clock->DateText(); }

void ShowMenu() {
  ClearScreen();
  SetColour(kBrightWhite);
  Line("Spinfortune! Utility Program Version 1.10");
  BlankLines(1);
  SetColour(kYellow);
  Line("1.] RESET Spinfortune!");
  Line("2.] Make your SPFORT.CFG file.");
  Line("3.] Make your SYSOP.CFG file.");
  Line("4.] Reset the ALLTIME High Score file.");
  Line("5.] TOGGLE Local Display ON or OFF.");
  Line("6.] Set KEYBOARD TIMEOUT in seconds.");
  Line("7.] TOGGLE Sysop Status Lines ON or OFF.");
  // Items added since keep their numbers after 8, and QUIT stays last.
  Line("9.] Make your WEB.CFG file.");
  Line("10.] Make your LEAGUE.CFG file.");
  Line("8.] QUIT!");
  BlankLines(1);
  SetColour(kLightRed);
}

// Item 1: a new log, no player records, no maintenance dates, an empty top
// ten. The all-time high, the jackpot and the configuration stay.
void ResetGame() {
  ClearScreen();
  SetColour(kGrey);
  {
    // Nodes playing meanwhile see the reset whole or not at all.
    NodesLock lock;
    Line("Resetting LOG FILE ---");
    WriteGameFile(gamedata::kLogFile, "Log reset on " + Today() + "\r\n");
    Line("Resetting PLAYER RECORDS ---");
    RemoveGameFile(gamedata::kPlayersFile);
    RemoveGameFile(gamedata::kMaintFile);
    Line("Deleting BULLETIN FILE ---");
    OnGameFile("write", gamedata::kTopTenFile, [](platform::Disk& disk) {
      gamedata::WriteTopTen(disk, gamedata::EmptyTopTen(), 0);
    });
    // The web bulletins show the emptied list at once.
    bulletin::UpdateWebBulletins(platform::Sys());
  }
  Line("Done!");
  Write("PRESS [ENTER] TO CONTINUE");
  WaitForEnter();
}

// Item 4, under the menu (the screen stays).
void ResetHighScore() {
  SetColour(kGrey);
  Line("Resetting ALL TIME HIGH SCORE ---");
  {
    NodesLock lock;
    OnGameFile("write", gamedata::kHighFile, [](platform::Disk& disk) {
      gamedata::WriteHighScore(disk, {"Nobody", 0, Today(), "Nobody", 0}, 0);
    });
    bulletin::UpdateWebBulletins(platform::Sys());
  }
  Write("PRESS [ENTER] TO CONTINUE");
  WaitForEnter();
}

// Items 5 and 7: a switch file flips between `onValue` and 0, and the text
// for the value now stored is shown; any other value is left alone and the
// menu comes back at once.
void ToggleSwitch(const std::string& name, int onValue, const char* nowOnValue,
                  const char* nowZero) {
  ClearScreen();
  SetColour(kGrey);
  int value = 0;
  OnGameFile("read", name,
             [&](platform::Disk& disk) { value = gamedata::ReadSwitch(disk, name, 0); });
  if (value != onValue && value != 0) return;
  int flipped = value == 0 ? onValue : 0;
  OnGameFile("write", name,
             [&](platform::Disk& disk) { gamedata::WriteSwitch(disk, name, flipped, 0); });
  Line(flipped == 0 ? nowZero : nowOnValue);
  Write("Press [ENTER]");
  WaitForEnter();
}

void SetTimeout() {
  ClearScreen();
  SetColour(kGrey);
  Line("Enter the timeout period in SECONDS for your callers idle time.");
  int seconds = AskInt16("TIMEOUT (in SECONDS): ");
  OnGameFile("write", gamedata::kTimeoutFile, [&](platform::Disk& disk) {
    gamedata::WriteSwitch(disk, gamedata::kTimeoutFile, seconds, 0);
  });
}

}  // namespace

namespace {

// The utility ends on a failure: the screen is left empty and the message
// goes where it outlives the utility's screen, with exit code 1.
int StopWith(const std::string& message) {
  ClearScreen();
  platform::Sys().console->SayOnExit(message);
  return 1;
}

}  // namespace

int RunUtility() {
  // Without a terminal nobody can answer the menu.
  if (!platform::Sys().console->Present())
    return StopWith("spfort UTILITY needs a terminal.");
  try {
    for (;;) {
      ShowMenu();
      double choice = AskNumber("Selection ---> ");
      if (choice == 1) {
        ResetGame();
      } else if (choice == 2) {
        EditSpfortCfg();
      } else if (choice == 3) {
        EditSysopCfg();
      } else if (choice == 4) {
        ResetHighScore();
      } else if (choice == 5) {
        ToggleSwitch(gamedata::kDisplayFile, kDisplayOn,
                     "Local display now ON when user is in the door.",
                     "Local display now OFF when user is in the door.");
      } else if (choice == 6) {
        SetTimeout();
      } else if (choice == 7) {
        // nostatus.dat's 1 hides the lines.
        ToggleSwitch(gamedata::kNoStatusFile, kStatusHidden,
                     "Sysop status lines now OFF when user is in the door.",
                     "Sysop status lines now ON when user is in the door.");
      } else if (choice == 9) {
        EditWebCfg();
      } else if (choice == 10) {
        EditLeagueCfg();
      } else if (choice == 8) {
        // Nothing of the utility's screen is left behind in the shell.
        ClearScreen();
        return 0;
      }
    }
  } catch (const UtilityStop& stop) {
    return StopWith(stop.message);
  } catch (const platform::FileError& error) {
    return StopWith(error.what.empty() ? "File error: " + FileErrorText(error.code)
                                       : "Error " + error.what + ": " +
                                             FileErrorText(error.code));
  }
}

}  // namespace utility
