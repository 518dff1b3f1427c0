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

std::string Today(platform::Services& sys) { return sys.clock->DateText(); }

void ShowMenu(platform::Services& sys) {
  ClearScreen(sys);
  SetColour(sys, kBrightWhite);
  Line(sys, "Spinfortune! Utility Program Version 1.10");
  BlankLines(sys, 1);
  SetColour(sys, kYellow);
  Line(sys, "1.] RESET Spinfortune!");
  Line(sys, "2.] Make your SPFORT.CFG file.");
  Line(sys, "3.] Make your SYSOP.CFG file.");
  Line(sys, "4.] Reset the ALLTIME High Score file.");
  Line(sys, "5.] TOGGLE Local Display ON or OFF.");
  Line(sys, "6.] Set KEYBOARD TIMEOUT in seconds.");
  Line(sys, "7.] TOGGLE Sysop Status Lines ON or OFF.");
  // Items added since keep their numbers after 8, and QUIT stays last.
  Line(sys, "9.] Make your WEB.CFG file.");
  Line(sys, "10.] Make your LEAGUE.CFG file.");
  Line(sys, "8.] QUIT!");
  BlankLines(sys, 1);
  SetColour(sys, kLightRed);
}

// Item 1: a new log, no player records, no maintenance dates, an empty top
// ten. The all-time high, the jackpot and the configuration stay.
void ResetGame(platform::Services& sys) {
  ClearScreen(sys);
  SetColour(sys, kGrey);
  {
    // Nodes playing meanwhile see the reset whole or not at all.
    NodesLock lock(sys);
    Line(sys, "Resetting LOG FILE ---");
    WriteGameFile(sys, gamedata::kLogFile, "Log reset on " + Today(sys) + "\r\n");
    Line(sys, "Resetting PLAYER RECORDS ---");
    RemoveGameFile(sys, gamedata::kPlayersFile);
    RemoveGameFile(sys, gamedata::kMaintFile);
    Line(sys, "Deleting BULLETIN FILE ---");
    OnGameFile(sys, "write", gamedata::kTopTenFile, [](platform::Disk& disk) {
      gamedata::WriteTopTen(disk, gamedata::EmptyTopTen(), 0);
    });
    // The web bulletins show the emptied list at once.
    bulletin::UpdateWebBulletins(sys);
  }
  Line(sys, "Done!");
  Write(sys, "PRESS [ENTER] TO CONTINUE");
  WaitForEnter(sys);
}

// Item 4, under the menu (the screen stays).
void ResetHighScore(platform::Services& sys) {
  SetColour(sys, kGrey);
  Line(sys, "Resetting ALL TIME HIGH SCORE ---");
  {
    NodesLock lock(sys);
    OnGameFile(sys, "write", gamedata::kHighFile, [&](platform::Disk& disk) {
      gamedata::WriteHighScore(disk, {"Nobody", 0, Today(sys), "Nobody", 0}, 0);
    });
    bulletin::UpdateWebBulletins(sys);
  }
  Write(sys, "PRESS [ENTER] TO CONTINUE");
  WaitForEnter(sys);
}

// Items 5 and 7: a switch file flips between `onValue` and 0, and the text
// for the value now stored is shown; any other value is left alone and the
// menu comes back at once.
void ToggleSwitch(platform::Services& sys, const std::string& name, int onValue,
                  const char* nowOnValue, const char* nowZero) {
  ClearScreen(sys);
  SetColour(sys, kGrey);
  int value = 0;
  OnGameFile(sys, "read", name,
             [&](platform::Disk& disk) { value = gamedata::ReadSwitch(disk, name, 0); });
  if (value != onValue && value != 0) return;
  int flipped = value == 0 ? onValue : 0;
  OnGameFile(sys, "write", name,
             [&](platform::Disk& disk) { gamedata::WriteSwitch(disk, name, flipped, 0); });
  Line(sys, flipped == 0 ? nowZero : nowOnValue);
  Write(sys, "Press [ENTER]");
  WaitForEnter(sys);
}

void SetTimeout(platform::Services& sys) {
  ClearScreen(sys);
  SetColour(sys, kGrey);
  Line(sys, "Enter the timeout period in SECONDS for your callers idle time.");
  int seconds = AskInt16(sys, "TIMEOUT (in SECONDS): ");
  OnGameFile(sys, "write", gamedata::kTimeoutFile, [&](platform::Disk& disk) {
    gamedata::WriteSwitch(disk, gamedata::kTimeoutFile, seconds, 0);
  });
}

}  // namespace

namespace {

// The utility ends on a failure: the screen is left empty and the message
// goes where it outlives the utility's screen, with exit code 1.
int StopWith(platform::Services& sys, const std::string& message) {
  ClearScreen(sys);
  sys.console->SayOnExit(message);
  return 1;
}

}  // namespace

int RunUtility(platform::Services& sys) {
  // Without a terminal nobody can answer the menu.
  if (!sys.console->Present())
    return StopWith(sys, "spfort UTILITY needs a terminal.");
  try {
    for (;;) {
      ShowMenu(sys);
      double choice = AskNumber(sys, "Selection ---> ");
      if (choice == 1) {
        ResetGame(sys);
      } else if (choice == 2) {
        EditSpfortCfg(sys);
      } else if (choice == 3) {
        EditSysopCfg(sys);
      } else if (choice == 4) {
        ResetHighScore(sys);
      } else if (choice == 5) {
        ToggleSwitch(sys, gamedata::kDisplayFile, kDisplayOn,
                     "Local display now ON when user is in the door.",
                     "Local display now OFF when user is in the door.");
      } else if (choice == 6) {
        SetTimeout(sys);
      } else if (choice == 7) {
        // nostatus.dat's 1 hides the lines.
        ToggleSwitch(sys, gamedata::kNoStatusFile, kStatusHidden,
                     "Sysop status lines now OFF when user is in the door.",
                     "Sysop status lines now ON when user is in the door.");
      } else if (choice == 9) {
        EditWebCfg(sys);
      } else if (choice == 10) {
        EditLeagueCfg(sys);
      } else if (choice == 8) {
        // Nothing of the utility's screen is left behind in the shell.
        ClearScreen(sys);
        return 0;
      }
    }
  } catch (const UtilityStop& stop) {
    return StopWith(sys, stop.message);
  } catch (const platform::FileError& error) {
    return StopWith(sys, error.what.empty() ? "File error: " + FileErrorText(error.code)
                                       : "Error " + error.what + ": " +
                                             FileErrorText(error.code));
  }
}

}  // namespace utility
