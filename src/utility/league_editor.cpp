// league_editor.cpp -- the utility's editor of league.cfg: the league's
// name, this board's address and key file, the mailer's folders, the hub
// and the members, checked as the league reads them before it is saved.
#include <string>

#include "league/league.h"
#include "terminal/text.h"
#include "utility/utility_io.h"

namespace utility {

namespace {

// league.cfg as it stands, or a new one: this board's key in league.key.
league::Config ReadLeagueCfg(platform::Services& sys) {
  // These starting values are returned from two places below: when there is no league.cfg, and
  // when the one found cannot be parsed.
  league::Config cfg;
  cfg.keyFile = league::kDefaultKeyFile;
  cfg.address = {1, 1, 1, 0};
  if (!GameFileExists(sys, league::kConfigFile)) return cfg;
  std::string why;
  // Parsing fills a separate object, so a parse that fails halfway leaves nothing of itself in
  // cfg, which is then returned with its starting values.
  league::Config read;
  if (league::ParseConfig(ReadGameFile(sys, league::kConfigFile), &read, &why)) return read;
  SetColour(sys, kLightRed);
  Line(sys, "league.cfg cannot be read (" + league::Printable(why) + "); it is made afresh.");
  // EditLeagueCfg clears the screen as soon as this returns, so the wait is what lets the sysop
  // read the reason. The file on disk is still as it was: only a later QUIT and SAVE replaces it.
  Write(sys, "PRESS [ENTER] TO CONTINUE");
  WaitForEnter(sys);
  return cfg;
}

// This board's public key, from its key file; empty when there is none.
std::string OwnPublicKey(platform::Services& sys, const league::Config& cfg) {
  std::string text, secret;
  if (!GameFileExists(sys, cfg.keyFile)) return "";
  // A key file that ReadSecretKey refuses gives the same empty text as a missing one, and
  // AddMember takes both as having no key. A file that cannot be read at all does not come back
  // here: ReadGameFile throws and the utility ends.
  if (!league::ReadSecretKey(ReadGameFile(sys, cfg.keyFile), &secret)) return "";
  return league::PublicKeyOf(secret);
}

// Asks until ParseAddress accepts the answer, so callers get a parsed address and need no check of
// their own. There is no answer that cancels.
league::Address AskAddress(platform::Services& sys, const char* prompt) {
  for (;;) {
    league::Address address;
    if (league::ParseAddress(terminal::Trim(Ask(sys, prompt)), &address)) return address;
    Line(sys, "An address is zone:net/node, or zone:net/node.point (1:100/2).");
  }
}

// An answer that keeps to the league's rule for a name, asked again
// until it does.
std::string AskText(platform::Services& sys, const char* prompt, size_t max,
                    const std::string& what) {
  // TextFault gives an empty text for an answer it accepts and otherwise the words to show after
  // "Not taken: ". The answer is trimmed before the check, so what is checked is exactly what is
  // stored.
  for (;;) {
    std::string answer = terminal::Trim(Ask(sys, prompt));
    const std::string fault = league::TextFault(answer, max, what);
    if (fault.empty()) return answer;
    Line(sys, "Not taken: " + fault + ".");
  }
}

// Changes only the configuration in memory; SaveLeagueCfg is what brings it to disk.
void AddMember(platform::Services& sys, league::Config* cfg) {
  ClearScreen(sys);
  SetColour(sys, kGrey);
  Line(sys, "Enter the member's FTN address (this board's too).");
  const league::Address address = AskAddress(sys, "ADDRESS: ");
  Line(sys, "Enter its public key: the 64 hex digits its sysop's spfort LEAGUE KEYGEN printed.");
  if (address == cfg->address)
    Line(sys, "Enter alone takes this board's own key from its key file.");
  for (;;) {
    const std::string hex = terminal::Trim(Ask(sys, "KEY: "));
    std::string key;
    // Enter alone fills the key only when the member is this board itself. The typed text is
    // parsed only while key is still empty, so a key taken from the key file skips ParsePublicKey.
    if (hex.empty() && address == cfg->address) key = OwnPublicKey(sys, *cfg);
    if (key.empty() && !league::ParsePublicKey(hex, &key)) {
      Line(sys, hex.empty() ? "There is no key file yet: run spfort LEAGUE KEYGEN first."
                       : "A key is 64 hex digits.");
      continue;
    }
    // The address identifies a member: one already listed gets the new key in place and keeps its
    // position, so adding the same address twice leaves one entry, with the later key.
    for (league::Member& m : cfg->members) {
      if (m.address == address) {
        m.publicKey = key;
        return;
      }
    }
    cfg->members.push_back({address, key});
    return;
  }
}

void RemoveMember(platform::Services& sys, league::Config* cfg) {
  ClearScreen(sys);
  SetColour(sys, kGrey);
  Line(sys, "Enter the address of the member to remove.");
  const league::Address address = AskAddress(sys, "ADDRESS: ");
  // An address that is not in the list removes nothing, and the menu simply comes back.
  std::erase_if(cfg->members, [&](const league::Member& m) { return m.address == address; });
  // The hub must not go on naming a board just removed. The test does not depend on a member
  // having been found, so the hub's address typed here clears the hub even when it was not listed.
  if (cfg->hub && *cfg->hub == address) cfg->hub.reset();
}

// Saves when league.cfg reads back whole; otherwise says why and saves
// nothing. True when saved.
bool SaveLeagueCfg(platform::Services& sys, const league::Config& cfg) {
  // The text is parsed back with the same ParseConfig that ReadLeagueCfg uses, so a configuration
  // the editor could not load again is refused before the file is touched. Only the verdict and
  // the reason count; the parsed copy is dropped.
  const std::string text = league::ConfigText(cfg);
  league::Config check;
  std::string why;
  if (!league::ParseConfig(text, &check, &why)) {
    ClearScreen(sys);
    SetColour(sys, kLightRed);
    Line(sys, "Not saved: " + league::Printable(why));
    SetColour(sys, kGrey);
    Write(sys, "PRESS [ENTER] TO CONTINUE");
    WaitForEnter(sys);
    return false;
  }
  // A failed write is not reported as false: WriteGameFile throws UtilityStop, which ends the
  // whole utility.
  WriteGameFile(sys, league::kConfigFile, text);
  return true;
}

}  // namespace

// Every choice edits the local cfg, and the file is written only by choice 9. Choice 10, or a file
// failure that throws out of the loop, loses the edits made so far.
void EditLeagueCfg(platform::Services& sys) {
  ClearScreen(sys);
  league::Config cfg = ReadLeagueCfg(sys);
  for (;;) {
    ClearScreen(sys);
    SetColour(sys, kGrey);
    BlankLines(sys, 1);
    Line(sys, "1.] League name: " + cfg.name);
    Line(sys, "2.] This board's address: " + league::AddressText(cfg.address));
    Line(sys, "3.] Key file: " + cfg.keyFile);
    Line(sys, "4.] Mailer's outbound folder: " + cfg.outbound);
    Line(sys, "5.] Mailer's inbound folder: " + cfg.inbound);
    Line(sys, "6.] Hub: " + (cfg.hub ? league::AddressText(*cfg.hub) : std::string("none")));
    Line(sys, "7.] Add or change a member");
    Line(sys, "8.] Remove a member");
    Line(sys, "9.] QUIT and SAVE");
    Line(sys, "10.] QUIT and NO SAVE");
    BlankLines(sys, 1);
    Line(sys, "Members:");
    for (const league::Member& m : cfg.members)
      Line(sys, "  " + league::AddressText(m.address) + "  " + league::Hex(m.publicKey));
    BlankLines(sys, 1);
    // The answer is a double and is compared exactly, so 2.5 or 11 matches no choice and the menu
    // is drawn again.
    const double choice = AskNumber(sys, "Selection? ");
    // Choices 7 and 8 are left out because AddMember and RemoveMember clear the screen themselves.
    if (choice >= 1 && choice <= 6) {
      ClearScreen(sys);
      SetColour(sys, kGrey);
    }
    if (choice == 1) {
      Line(sys, "Enter the league's name: the same on every member board.");
      cfg.name = AskText(sys, "NAME: ", league::kLeagueNameMax, "the league's name");
    } else if (choice == 2) {
      Line(sys, "Enter this board's FTN address, as its mailer knows it.");
      cfg.address = AskAddress(sys, "ADDRESS: ");
    } else if (choice == 3) {
      Line(sys, "Enter the PATH and FILENAME of this board's secret key (league.key).");
      cfg.keyFile = AskText(sys, "KEY FILE: ", league::kPathMax, "the key file's name");
    } else if (choice == 4) {
      Line(sys, "Enter the mailer's outbound folder for this board's zone.");
      cfg.outbound = AskText(sys, "OUTBOUND: ", league::kPathMax, "the outbound folder's name");
    } else if (choice == 5) {
      Line(sys, "Enter the folder the mailer puts received files in.");
      cfg.inbound = AskText(sys, "INBOUND: ", league::kPathMax, "the inbound folder's name");
    } else if (choice == 6) {
      Line(sys, "Enter the hub's address, or NONE: every board then sends to every other.");
      const std::string answer = terminal::Trim(Ask(sys, "HUB: "));
      league::Address hub;
      // The address is parsed into a local variable, so an answer that is neither empty, NONE nor
      // an address leaves the hub as it was; the redrawn menu shows which one holds.
      if (terminal::UpperCase(answer) == "NONE" || answer.empty())
        cfg.hub.reset();
      else if (league::ParseAddress(answer, &hub))
        cfg.hub = hub;
    } else if (choice == 7) {
      AddMember(sys, &cfg);
    } else if (choice == 8) {
      RemoveMember(sys, &cfg);
    } else if (choice == 9) {
      // A refused save stays in the loop with the edits intact, so the sysop can correct the field
      // named and try again.
      if (SaveLeagueCfg(sys, cfg)) return;
    } else if (choice == 10) {
      return;
    }
  }
}

}  // namespace utility
