// config_editors.cpp -- the configuration editors of the utility: the
// four-field editor of spfort.cfg (the door's drop-file path, BBS and sysop
// names), the questionnaire that writes sysop.cfg (the game's settings)
// and, on the way, jackpot.dat, and the questions of web.cfg (where the web
// bulletins go, and the address callers play at).
#include <string>
#include <vector>

#include "bulletin/bulletin.h"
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
std::vector<std::string> ReadSpfortCfg() {
  std::vector<std::string> lines;
  if (GameFileExists(kSpfortCfg)) {
    gamedata::ListReader reader(ReadGameFile(kSpfortCfg), kSpfortCfg);
    while (!reader.AtEnd()) lines.push_back(reader.Line(0));
  }
  if (lines.size() < 4) lines.resize(4);
  return lines;
}

// A bulletin path. An empty answer would leave the game no file to write
// at the end of every session, so it is asked again: the screen has told
// the sysop to enter NONE for no bulletins. sysop.cfg's paths are read as
// list items, which a comma would split; web.cfg's lines are read whole.
std::string AskBulletinPath(bool commaAllowed = false) {
  for (;;) {
    std::string path = commaAllowed ? Ask("PATH ---> ")
                                    : AskWithoutComma("PATH ---> ");
    if (!terminal::Trim(path).empty()) return path;
  }
}

}  // namespace

void EditSpfortCfg() {
  std::vector<std::string> fields = ReadSpfortCfg();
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
    ClearScreen();
    SetColour(kGrey);
    BlankLines(2);
    Line("1.] PATH and CALLER drop file: " + fields[0]);
    Line("2.] BBS Name: " + fields[1]);
    Line("3.] Sysop First Name: " + fields[2]);
    Line("4.] Sysop Last Name: " + fields[3]);
    Line("5.] QUIT and SAVE");
    Line("6.] QUIT and NO SAVE");
    BlankLines(1);
    double choice = AskNumber("Selection? ");
    for (int i = 0; i < 4; ++i) {
      if (choice != i + 1) continue;
      ClearScreen();
      SetColour(kGrey);
      Line(kQuestions[i].heading);
      fields[i] = Ask(kQuestions[i].prompt);
    }
    if (choice == 5) {
      std::string bytes;
      for (const std::string& field : fields) bytes += field + "\r\n";
      WriteGameFile(kSpfortCfg, bytes);
      return;
    }
    if (choice == 6) return;
  }
}

void EditSysopCfg() {
  ClearScreen();
  BlankLines(2);
  SetColour(kBlue);
  Line("Now setting up your SYSOP configuration file!");
  BlankLines(2);

  SetColour(kBrightWhite);
  Line("Enter your STARTING Jackpot!");
  Line("I would recommend starting it at $1,000,000 and letting it build");
  Line("from there. Don't enter the comma's when you are entering the");
  Line("amount!");
  SetColour(kGrey);
  gamedata::SysopConfig cfg;
  cfg.jackpotStart = AskMoney("Jackpot ---> ");
  // The jackpot starts now, whether or not the questionnaire is finished;
  // nodes playing meanwhile add their sessions' growth to it.
  {
    NodesLock lock;
    OnGameFile("write", gamedata::kJackpotFile, [&](platform::Disk& disk) {
      gamedata::WriteJackpot(disk, cfg.jackpotStart, 0);
    });
  }

  ClearScreen();
  SetColour(kGrey);
  Line("If you don't want bulletins created, enter the word NONE for both");
  Line("the color bull and mono bull! The bulletin will still be created");
  Line("for door usage, but won't be copied for the BBS usage.");
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the complete PATH and FILENAME to your color bulletin:");
  SetColour(kGrey);
  cfg.colourBulletin = AskBulletinPath();
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the complete PATH and FILENAME to your mono bulletin:");
  SetColour(kGrey);
  cfg.monoBulletin = AskBulletinPath();
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter how many plays per session:");
  Line("I would recommend something between 50 and 100.");
  SetColour(kGrey);
  cfg.playsPerSession = AskSingle("Plays --->");
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the players starting money:");
  Line("If you are setting up the STANDARD mode the player will only be");
  Line("allowed to enter $1, $5 or $10, so give him a lower starting amount");
  Line("like maybe $500 or so. If you are setting up the door in the CUSTOM");
  Line("mode where the user can enter any amount he wants, then start them");
  Line("off with something a little higher like $500,000 or so.");
  BlankLines(1);
  Line("Don't enter any comma's when entering the money amount.");
  SetColour(kGrey);
  cfg.startingMoney = AskMoney("Starting Money --->");
  BlankLines(1);

  do {
    SetColour(kBrightWhite);
    Line("Do you want to run Spinfortune! in STANDARD or CUSTOM mode?");
    Line("In standard mode, the user can only play 1, 5 or 10 dollars");
    Line("and in custom mode the user can enter any amount he/she wants.");
    Line("Enter a 1 for STANDARD or a 2 for CUSTOM.");
    SetColour(kGrey);
    cfg.playMode = AskSingle("Play Mode (1 or 2) --->");
  } while (cfg.playMode < 1 || cfg.playMode > 2);

  BlankLines(2);
  SetColour(kBrightWhite);
  Line("How many times per day may they play?");
  BlankLines(1);
  SetColour(kGrey);
  cfg.playsPerDay = AskSingle("Plays per day --->");
  BlankLines(1);

  OnGameFile("write", gamedata::kSysopCfg,
             [&](platform::Disk& disk) { gamedata::WriteSysopConfig(disk, cfg, 0); });
}

void EditWebCfg() {
  ClearScreen();
  BlankLines(2);
  SetColour(kBlue);
  Line("Now setting up your WEB configuration file!");
  BlankLines(2);

  SetColour(kGrey);
  Line("The top ten can also be written for your BBS's web site, beside the");
  Line("bulletins after every session: a page for web browsers (HTML) and a");
  Line("data file for scripts (JSON). Enter the word NONE for the one you");
  Line("don't want, or for both.");
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the complete PATH and FILENAME to your web page:");
  SetColour(kGrey);
  std::string pagePath = AskBulletinPath(true);
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the complete PATH and FILENAME to your web data file:");
  SetColour(kGrey);
  std::string feedPath = AskBulletinPath(true);
  BlankLines(1);

  SetColour(kBrightWhite);
  Line("Enter the address callers play at, shown on the page as a link");
  Line("(telnet://bbs.example.org or https://...), or NONE:");
  SetColour(kGrey);
  std::string link;
  for (;;) {
    link = terminal::Trim(Ask("LINK ---> "));
    if (link.empty() || terminal::UpperCase(link) == "NONE") {
      link = "NONE";
      break;
    }
    if (bulletin::PlayLinkAllowed(link)) break;
    Line("Only a telnet:// or https:// address, without blanks or quotes.");
  }
  BlankLines(1);

  WriteGameFile(bulletin::kWebCfg, pagePath + "\r\n" + feedPath + "\r\n" + link + "\r\n");
}

}  // namespace utility
