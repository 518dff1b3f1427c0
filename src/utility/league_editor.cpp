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
league::Config ReadLeagueCfg() {
  league::Config cfg;
  cfg.keyFile = league::kDefaultKeyFile;
  cfg.address = {1, 1, 1, 0};
  if (!GameFileExists(league::kConfigFile)) return cfg;
  std::string why;
  league::Config read;
  if (league::ParseConfig(ReadGameFile(league::kConfigFile), &read, &why)) return read;
  SetColour(kLightRed);
  Line("league.cfg cannot be read (" + league::Printable(why) + "); it is made afresh.");
  Write("PRESS [ENTER] TO CONTINUE");
  WaitForEnter();
  return cfg;
}

// This board's public key, from its key file; empty when there is none.
std::string OwnPublicKey(const league::Config& cfg) {
  std::string text, secret;
  if (!GameFileExists(cfg.keyFile)) return "";
  if (!league::ReadSecretKey(ReadGameFile(cfg.keyFile), &secret)) return "";
  return league::PublicKeyOf(secret);
}

league::Address AskAddress(const char* prompt) {
  for (;;) {
    league::Address address;
    if (league::ParseAddress(terminal::Trim(Ask(prompt)), &address)) return address;
    Line("An address is zone:net/node, or zone:net/node.point (1:100/2).");
  }
}

// An answer that keeps to the league's rule for a name, asked again
// until it does.
std::string AskText(const char* prompt, size_t max, const std::string& what) {
  for (;;) {
    std::string answer = terminal::Trim(Ask(prompt));
    const std::string fault = league::TextFault(answer, max, what);
    if (fault.empty()) return answer;
    Line("Not taken: " + fault + ".");
  }
}

void AddMember(league::Config* cfg) {
  ClearScreen();
  SetColour(kGrey);
  Line("Enter the member's FTN address (this board's too).");
  const league::Address address = AskAddress("ADDRESS: ");
  Line("Enter its public key: the 64 hex digits its sysop's spfort LEAGUE KEYGEN printed.");
  if (address == cfg->address) Line("Enter alone takes this board's own key from its key file.");
  for (;;) {
    const std::string hex = terminal::Trim(Ask("KEY: "));
    std::string key;
    if (hex.empty() && address == cfg->address) key = OwnPublicKey(*cfg);
    if (key.empty() && !league::ParsePublicKey(hex, &key)) {
      Line(hex.empty() ? "There is no key file yet: run spfort LEAGUE KEYGEN first."
                       : "A key is 64 hex digits.");
      continue;
    }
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

void RemoveMember(league::Config* cfg) {
  ClearScreen();
  SetColour(kGrey);
  Line("Enter the address of the member to remove.");
  const league::Address address = AskAddress("ADDRESS: ");
  std::erase_if(cfg->members, [&](const league::Member& m) { return m.address == address; });
  if (cfg->hub && *cfg->hub == address) cfg->hub.reset();
}

// Saves when league.cfg reads back whole; otherwise says why and saves
// nothing. True when saved.
bool SaveLeagueCfg(const league::Config& cfg) {
  const std::string text = league::ConfigText(cfg);
  league::Config check;
  std::string why;
  if (!league::ParseConfig(text, &check, &why)) {
    ClearScreen();
    SetColour(kLightRed);
    Line("Not saved: " + league::Printable(why));
    SetColour(kGrey);
    Write("PRESS [ENTER] TO CONTINUE");
    WaitForEnter();
    return false;
  }
  WriteGameFile(league::kConfigFile, text);
  return true;
}

}  // namespace

void EditLeagueCfg() {
  ClearScreen();
  league::Config cfg = ReadLeagueCfg();
  for (;;) {
    ClearScreen();
    SetColour(kGrey);
    BlankLines(1);
    Line("1.] League name: " + cfg.name);
    Line("2.] This board's address: " + league::AddressText(cfg.address));
    Line("3.] Key file: " + cfg.keyFile);
    Line("4.] Mailer's outbound folder: " + cfg.outbound);
    Line("5.] Mailer's inbound folder: " + cfg.inbound);
    Line("6.] Hub: " + (cfg.hub ? league::AddressText(*cfg.hub) : std::string("none")));
    Line("7.] Add or change a member");
    Line("8.] Remove a member");
    Line("9.] QUIT and SAVE");
    Line("10.] QUIT and NO SAVE");
    BlankLines(1);
    Line("Members:");
    for (const league::Member& m : cfg.members)
      Line("  " + league::AddressText(m.address) + "  " + league::Hex(m.publicKey));
    BlankLines(1);
    const double choice = AskNumber("Selection? ");
    if (choice >= 1 && choice <= 6) {
      ClearScreen();
      SetColour(kGrey);
    }
    if (choice == 1) {
      Line("Enter the league's name: the same on every member board.");
      cfg.name = AskText("NAME: ", league::kLeagueNameMax, "the league's name");
    } else if (choice == 2) {
      Line("Enter this board's FTN address, as its mailer knows it.");
      cfg.address = AskAddress("ADDRESS: ");
    } else if (choice == 3) {
      Line("Enter the PATH and FILENAME of this board's secret key (league.key).");
      cfg.keyFile = AskText("KEY FILE: ", league::kPathMax, "the key file's name");
    } else if (choice == 4) {
      Line("Enter the mailer's outbound folder for this board's zone.");
      cfg.outbound = AskText("OUTBOUND: ", league::kPathMax, "the outbound folder's name");
    } else if (choice == 5) {
      Line("Enter the folder the mailer puts received files in.");
      cfg.inbound = AskText("INBOUND: ", league::kPathMax, "the inbound folder's name");
    } else if (choice == 6) {
      Line("Enter the hub's address, or NONE: every board then sends to every other.");
      const std::string answer = terminal::Trim(Ask("HUB: "));
      league::Address hub;
      if (terminal::UpperCase(answer) == "NONE" || answer.empty())
        cfg.hub.reset();
      else if (league::ParseAddress(answer, &hub))
        cfg.hub = hub;
    } else if (choice == 7) {
      AddMember(&cfg);
    } else if (choice == 8) {
      RemoveMember(&cfg);
    } else if (choice == 9) {
      if (SaveLeagueCfg(cfg)) return;
    } else if (choice == 10) {
      return;
    }
  }
}

}  // namespace utility
