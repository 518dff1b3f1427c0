// config_editors.cpp -- the configuration editors of the utility: the
// four-field editor of spfort.cfg (the door's drop-file path, BBS and sysop
// names), the questionnaire that writes sysop.cfg (the game's settings)
// and, on the way, jackpot.dat, and the questions of web.cfg (where the web
// bulletins go, and the address callers play at).
#include <string>
#include <vector>

#include "gamedata/game_files.h"
#include "terminal/text.h"
#include "utility/utility_io.h"

namespace utility {

namespace {

constexpr char kSpfortCfg[] = "spfort.cfg";

// The lines of spfort.cfg, as the door reads them whole. A file with fewer
// than four lines leaves the rest empty, so the editor can repair it; the
// lines after the fourth (a GTUSER.BBS's port and node, added by hand)
// are kept as they are.
std::vector<std::string> ReadSpfortCfg(platform::Services& sys) {
  std::vector<std::string> lines;
  if (GameFileExists(sys, kSpfortCfg)) {
    gamedata::ListReader reader(ReadGameFile(sys, kSpfortCfg), kSpfortCfg);
    while (!reader.AtEnd()) lines.push_back(reader.Line(0));
  }
  if (lines.size() < 4) lines.resize(4);
  return lines;
}

// A bulletin path. An empty answer would leave the game no file to write
// at the end of every session, so it is asked again: the screen has told
// the sysop to enter NONE for no bulletins. sysop.cfg's paths are read as
// list items, which a comma would split; web.cfg's lines are read whole.
std::string AskBulletinPath(platform::Services& sys, bool commaAllowed = false) {
  for (;;) {
    std::string path = commaAllowed ? Ask(sys, "PATH ---> ")
                                    : AskWithoutComma(sys, "PATH ---> ");
    if (!terminal::Trim(path).empty()) return path;
  }
}

}  // namespace

void EditSpfortCfg(platform::Services& sys) {
  std::vector<std::string> fields = ReadSpfortCfg(sys);
  struct Question {
    const char* heading;
    const char* prompt;
  };
  static constexpr Question kQuestions[4] = {
      {"Enter the complete PATH and FILENAME of the caller drop file.",
       "PATH/FILENAME: "},
      {"Enter your BBS Name.", "BBS: "},
      {"Enter SYSOP's first name.", "First Name: "},
      {"Enter SYSOP's last name.", "Last Name: "},
  };
  for (;;) {
    ClearScreen(sys);
    SetColour(sys, kGrey);
    BlankLines(sys, 2);
    Line(sys, "1.] PATH and CALLER drop file: " + fields[0]);
    Line(sys, "2.] BBS Name: " + fields[1]);
    Line(sys, "3.] Sysop First Name: " + fields[2]);
    Line(sys, "4.] Sysop Last Name: " + fields[3]);
    Line(sys, "5.] QUIT and SAVE");
    Line(sys, "6.] QUIT and NO SAVE");
    BlankLines(sys, 1);
    double choice = AskNumber(sys, "Selection? ");
    for (int i = 0; i < 4; ++i) {
      if (choice != i + 1) continue;
      ClearScreen(sys);
      SetColour(sys, kGrey);
      Line(sys, kQuestions[i].heading);
      fields[i] = Ask(sys, kQuestions[i].prompt);
    }
    if (choice == 5) {
      std::string bytes;
      for (const std::string& field : fields) bytes += field + "\r\n";
      WriteGameFile(sys, kSpfortCfg, bytes);
      return;
    }
    if (choice == 6) return;
  }
}

void EditSysopCfg(platform::Services& sys) {
  ClearScreen(sys);
  BlankLines(sys, 2);
  SetColour(sys, kBlue);
  Line(sys, "Now setting up your SYSOP configuration file!");
  BlankLines(sys, 2);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter your STARTING Jackpot!");
  Line(sys, "I would recommend starting it at $1,000,000 and letting it build");
  Line(sys, "from there. Don't enter the comma's when you are entering the");
  Line(sys, "amount!");
  SetColour(sys, kGrey);
  gamedata::SysopConfig cfg;
  cfg.jackpotStart = AskMoney(sys, "Jackpot ---> ");
  // The jackpot starts now, whether or not the questionnaire is finished;
  // nodes playing meanwhile add their sessions' growth to it.
  {
    NodesLock lock(sys);
    OnGameFile(sys, "write", gamedata::kJackpotFile, [&](platform::Disk& disk) {
      gamedata::WriteJackpot(disk, cfg.jackpotStart, 0);
    });
  }

  ClearScreen(sys);
  SetColour(sys, kGrey);
  Line(sys, "If you don't want bulletins created, enter the word NONE for both");
  Line(sys, "the color bull and mono bull! The bulletin will still be created");
  Line(sys, "for door usage, but won't be copied for the BBS usage.");
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the complete PATH and FILENAME to your color bulletin:");
  SetColour(sys, kGrey);
  cfg.colourBulletin = AskBulletinPath(sys);
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the complete PATH and FILENAME to your mono bulletin:");
  SetColour(sys, kGrey);
  cfg.monoBulletin = AskBulletinPath(sys);
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter how many plays per session:");
  Line(sys, "I would recommend something between 50 and 100.");
  SetColour(sys, kGrey);
  cfg.playsPerSession = AskSingle(sys, "Plays --->");
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the players starting money:");
  Line(sys, "If you are setting up the STANDARD mode the player will only be");
  Line(sys, "allowed to enter $1, $5 or $10, so give him a lower starting amount");
  Line(sys, "like maybe $500 or so. If you are setting up the door in the CUSTOM");
  Line(sys, "mode where the user can enter any amount he wants, then start them");
  Line(sys, "off with something a little higher like $500,000 or so.");
  BlankLines(sys, 1);
  Line(sys, "Don't enter any comma's when entering the money amount.");
  SetColour(sys, kGrey);
  cfg.startingMoney = AskMoney(sys, "Starting Money --->");
  BlankLines(sys, 1);

  do {
    SetColour(sys, kBrightWhite);
    Line(sys, "Do you want to run Spinfortune! in STANDARD or CUSTOM mode?");
    Line(sys, "In standard mode, the user can only play 1, 5 or 10 dollars");
    Line(sys, "and in custom mode the user can enter any amount he/she wants.");
    Line(sys, "Enter a 1 for STANDARD or a 2 for CUSTOM.");
    SetColour(sys, kGrey);
    cfg.playMode = AskSingle(sys, "Play Mode (1 or 2) --->");
  } while (cfg.playMode < 1 || cfg.playMode > 2);

  BlankLines(sys, 2);
  SetColour(sys, kBrightWhite);
  Line(sys, "How many times per day may they play?");
  BlankLines(sys, 1);
  SetColour(sys, kGrey);
  cfg.playsPerDay = AskSingle(sys, "Plays per day --->");
  BlankLines(sys, 1);

  OnGameFile(sys, "write", gamedata::kSysopCfg,
             [&](platform::Disk& disk) { gamedata::WriteSysopConfig(disk, cfg, 0); });
}

void EditWebCfg(platform::Services& sys) {
  ClearScreen(sys);
  BlankLines(sys, 2);
  SetColour(sys, kBlue);
  Line(sys, "Now setting up your WEB configuration file!");
  BlankLines(sys, 2);

  SetColour(sys, kGrey);
  Line(sys, "The top ten can also be written for your BBS's web site, beside the");
  Line(sys, "bulletins after every session: a page for web browsers (HTML) and a");
  Line(sys, "data file for scripts (JSON). Enter the word NONE for the one you");
  Line(sys, "don't want, or for both.");
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the complete PATH and FILENAME to your web page:");
  SetColour(sys, kGrey);
  std::string pagePath = AskBulletinPath(sys, true);
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the complete PATH and FILENAME to your web data file:");
  SetColour(sys, kGrey);
  std::string feedPath = AskBulletinPath(sys, true);
  BlankLines(sys, 1);

  SetColour(sys, kBrightWhite);
  Line(sys, "Enter the address callers play at, shown on the page as a link");
  Line(sys, "(telnet://bbs.example.org or https://...), or NONE:");
  SetColour(sys, kGrey);
  std::string link;
  for (;;) {
    link = terminal::Trim(Ask(sys, "LINK ---> "));
    if (link.empty() || terminal::UpperCase(link) == "NONE") {
      link = "NONE";
      break;
    }
    if (gamedata::PlayLinkAllowed(link)) break;
    Line(sys, "Only a telnet:// or https:// address, without blanks or quotes.");
  }
  BlankLines(sys, 1);

  OnGameFile(sys, "write", gamedata::kWebCfg, [&](platform::Disk& disk) {
    gamedata::WriteWebConfig(disk, {pagePath, feedPath, link}, 0);
  });
}

}  // namespace utility
