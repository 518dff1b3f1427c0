// league_e2e_test.cpp -- the built program as sysops run it: the league's
// commands in game directories of their own, boards playing scripted local
// sessions and exchanging packets through folders (each board's .flo files
// carried to the other's inbound, as a mailer does), and `spfort LEAGUE`
// killed at random instants of a toss.
#include <gtest/gtest.h>
#include <chrono>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "e2e/child_process.h"
#include "e2e/pty_session.h"
#include "league/league.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;
using test_paths::SpfortBin;

constexpr char kClock[] = "SPFORT_CLOCK=01-10-2024 12:00:00";

struct Result {
  int code;
  std::string out, err;
};

// `spfort <args>` in `dir`, standard output and error kept; stopped after
// 20 s (a run that would never end).
Result Spfort(const e2e::TempDir& dir, const std::string& args,
              const std::string& clock = std::string(kClock).substr(13)) {
  const std::string cmd = "cd '" + dir.path() + "' && SPFORT_CLOCK='" + clock +
                          "' timeout -s KILL 20 '" +
                          SpfortBin() + "' " + args + " >.out 2>.err </dev/null";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dir.Read(".out"), dir.Read(".err")};
}

std::map<std::string, std::string> Status(const e2e::TempDir& dir) {
  const Result r = Spfort(dir, "LEAGUE STATUS");
  EXPECT_EQ(r.code, 0) << r.err;
  std::map<std::string, std::string> lines;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    if (key == "member" || key == "warning") continue;  // this board's own news
    if (key == "top") {
      const size_t rank = line.find(' ', blank + 1);
      key += " " + line.substr(blank + 1, rank - blank - 1);
      lines[key] = line.substr(rank + 1);
    } else {
      lines[key] = line.substr(blank + 1);
    }
  }
  return lines;
}

int64_t Cents(const std::map<std::string, std::string>& status, const char* key) {
  auto it = status.find(key);
  return it == status.end() ? -1 : std::stoll(it->second);
}

// A board: a game directory of its own with its outbound and inbound.
struct Board {
  e2e::TempDir dir;
  int node = 0;
  std::string publicKey;  // hex
  std::string Outbound() const { return dir.Path("outbound"); }
  std::string Inbound() const { return dir.Path("inbound"); }
};

void MakeLeague(std::vector<std::unique_ptr<Board>>& boards, int count, int hub = 0) {
  for (int i = 0; i < count; ++i) {
    auto b = std::make_unique<Board>();
    b->dir.CopyFrom(test_paths::DataDir());
    b->node = i + 1;
    const Result key = Spfort(b->dir, "LEAGUE KEYGEN");
    EXPECT_EQ(key.code, 0) << key.err;
    b->publicKey = key.out.substr(0, 64);
    fs::create_directories(b->Inbound());
    boards.push_back(std::move(b));
  }
  for (auto& b : boards) {
    std::string cfg = "name E2E League\naddress 1:100/" + std::to_string(b->node) +
                      "\nkey league.key\noutbound " + b->Outbound() + "\ninbound " +
                      b->Inbound() + "\n";
    if (hub > 0) cfg += "hub 1:100/" + std::to_string(hub) + "\n";
    for (auto& m : boards)
      cfg += "member 1:100/" + std::to_string(m->node) + " " + m->publicKey + "\n";
    b->dir.Write("league.cfg", cfg);
  }
}

// What the mailer does: every file a .flo of `from` lists goes to the
// inbound of the board the .flo is for, and is deleted; so is the .flo.
int Mail(const Board& from, std::vector<std::unique_ptr<Board>>& boards) {
  int carried = 0;
  if (!fs::exists(from.Outbound())) return 0;
  for (const auto& entry : fs::directory_iterator(from.Outbound())) {
    const std::string name = entry.path().filename();
    if (name.size() != 12 || name.substr(8) != ".flo") continue;
    const int node = std::stoi(name.substr(4, 4), nullptr, 16);
    Board* to = nullptr;
    for (auto& b : boards)
      if (b->node == node) to = b.get();
    EXPECT_NE(to, nullptr) << name;
    std::ifstream flo(entry.path());
    std::string line;
    while (std::getline(flo, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] != '^') continue;
      const fs::path packet = line.substr(1);
      EXPECT_TRUE(packet.is_absolute()) << line;
      if (to != nullptr) fs::copy_file(packet, fs::path(to->Inbound()) / packet.filename(),
                                       fs::copy_options::overwrite_existing);
      fs::remove(packet);
      ++carried;
    }
    fs::remove(entry.path());
  }
  return carried;
}

// The BBS's event on every board (a toss, and the state sent), then the
// mail, until no board has anything more to send.
void Settle(std::vector<std::unique_ptr<Board>>& boards) {
  for (int round = 0; round < 6; ++round) {
    for (auto& b : boards) {
      const Result r = Spfort(b->dir, "LEAGUE");
      EXPECT_EQ(r.code, 0) << r.err;
    }
    int carried = 0;
    for (auto& b : boards) carried += Mail(*b, boards);
    if (carried == 0) return;
  }
}

// One scripted local session: `spins` spins of $1, then quit. Returns the
// game screen's jackpot as the session started.
std::string PlaySession(const e2e::TempDir& dir, const std::string& name, int spins, int seed) {
  e2e::PtySession door(SpfortBin(), {"LOCAL"}, dir.path(),
                       {kClock, "SPFORT_SEED=" + std::to_string(seed)});
  EXPECT_TRUE(door.WaitForText("Logon Name (Real Name):", 5000)) << door.ScreenText();
  door.Send(name + "\r");
  EXPECT_TRUE(door.WaitForText("more time(s) today!", 5000)) << door.ScreenText();
  door.Send("\r");
  EXPECT_TRUE(door.WaitForText("$500", 5000)) << door.ScreenText();
  const std::string jackpot = door.Row(5);
  for (int i = 0; i < spins; ++i) {
    door.Send("1");
    door.Pump(150);
  }
  door.Send("q");
  EXPECT_TRUE(door.WaitForText("another round??", 5000)) << door.ScreenText();
  door.Send("n");
  EXPECT_TRUE(door.WaitForText("TOP TEN", 5000)) << door.ScreenText();
  door.Send("n");
  EXPECT_EQ(door.WaitForExit(5000), 0);
  return jackpot;
}
std::string PlaySession(const Board& b, const std::string& name, int spins, int seed) {
  return PlaySession(b.dir, name, spins, seed);
}

TEST(LeagueCommands, KeygenStatusAndTheirRefusals) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  Result r = Spfort(dir, "LEAGUE");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "no league.cfg\n");
  r = Spfort(dir, "LEAGUE STATUS");
  EXPECT_EQ(r.code, 1);
  r = Spfort(dir, "LEAGUE KEYGEN");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.size(), 65u);
  EXPECT_EQ(r.out.find_first_not_of("0123456789abcdef"), 64u);
  struct stat st;
  ASSERT_EQ(stat(dir.Path("league.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string key = dir.Read("league.key");
  r = Spfort(dir, "LEAGUE KEYGEN");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Read("league.key"), key);  // never replaced

  // The key line of league.cfg names the file, even before the members
  // are filled in; a broken league.cfg is refused with its line.
  dir.Write("league.cfg", "name X\nkey secret/board.key\n");
  fs::create_directories(dir.Path("secret"));
  r = Spfort(dir, "LEAGUE KEYGEN");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(dir.Has("secret/board.key"));
  // A league.cfg written with CR LF line ends names the same kind of file.
  dir.Write("league.cfg", "name X\r\nkey secret/other.key\r\n");
  r = Spfort(dir, "LEAGUE KEYGEN");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(dir.Has("secret/other.key"));
  dir.Write("league.cfg", "name X\nkey secret/board.key\n");
  r = Spfort(dir, "LEAGUE");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "league.cfg: no address line\n");
  dir.Write("league.cfg", "name X\naddress 1:1/1\nkey secret/board.key\noutbound o\n"
                          "inbound i\nmember 1:1/1 " + r.out + std::string(64, '0') + "\n");
  r = Spfort(dir, "LEAGUE");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is not the one league.cfg gives 1:1/1"), std::string::npos) << r.err;
  r = Spfort(dir, "LEAGUE FROB");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Usage: spfort LEAGUE [KEYGEN | KEY | STATUS]\n");
}

// A key file the BBS's user may not read (made by root, say) is said to be
// exactly that: permission denied, not a number a sysop must look up.
TEST(LeagueCommands, AKeyFileThisUserCannotReadIsSaidToBeSo) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  Result r = Spfort(dir, "LEAGUE KEYGEN");
  ASSERT_EQ(r.code, 0) << r.err;
  dir.Write("league.cfg", "name X\naddress 1:1/1\nkey league.key\noutbound o\ninbound i\n"
                          "member 1:1/1 " + r.out);
  std::string runAs;
  if (geteuid() == 0) {
    // The game directory the BBS user's, the key root's alone.
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + dir.path() + "' && chown 0:0 '" +
                           dir.Path("league.key") + "'").c_str()),
              0);
    runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  } else {
    chmod(dir.Path("league.key").c_str(), 0);
  }
  const std::string cmd = "cd '" + dir.path() + "' && " + runAs + "timeout -s KILL 20 '" +
                          SpfortBin() + "' LEAGUE >.out 2>.err </dev/null";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(dir.Read(".err"), "cannot read the key league.key: permission denied\n");
}

// A key whose printed line was lost: KEY prints the member line again,
// with league.cfg's address once it has one; the secret never.
TEST(LeagueCommands, KeyPrintsTheMemberLineForLeagueCfgAgain) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  Result r = Spfort(dir, "LEAGUE KEY");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "There is no key file league.key: make one with spfort LEAGUE KEYGEN.\n");
  const std::string hex = Spfort(dir, "LEAGUE KEYGEN").out.substr(0, 64);
  r = Spfort(dir, "LEAGUE KEY");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "member <this board's address> " + hex + "\n");
  dir.Write("league.cfg", "name X\naddress 2:250/7\nkey league.key\n");
  r = Spfort(dir, "league key");
  EXPECT_EQ(r.out, "member 2:250/7 " + hex + "\n");
  EXPECT_EQ(r.out.find(dir.Read("league.key").substr(0, 64)), std::string::npos);
  dir.Write("league.key", "not a key\n");
  r = Spfort(dir, "LEAGUE KEY");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "The key file league.key is no league key.\n");
}

// A league.cfg whose name holds a byte no packet may carry is refused by
// the first run already, naming league.cfg, never later as a fault of
// league.dat; the key line is read by KEYGEN as the league reads it.
TEST(LeagueCommands, ANameNoPacketCarriesIsRefusedInLeagueCfgFromTheStart) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 1);
  e2e::TempDir& dir = boards[0]->dir;
  const std::string cfg = dir.Read("league.cfg");
  for (const std::string bad : {"E2E\tLeague", "E2E League\x7f"}) {
    SCOPED_TRACE(league::Printable(bad));
    std::string text = cfg;
    text.replace(text.find("E2E League"), 10, bad);
    dir.Write("league.cfg", text);
    for (const char* args : {"LEAGUE", "LEAGUE", "LEAGUE STATUS"}) {
      const Result r = Spfort(dir, args);
      EXPECT_EQ(r.code, 1) << args;
      EXPECT_EQ(r.err, "league.cfg: line 1: a control character in the league's name\n") << args;
    }
    EXPECT_FALSE(dir.Has("league.dat"));
  }
  dir.Write("league.cfg", "name X\nkey\tother.key\n");
  const Result r = Spfort(dir, "LEAGUE KEYGEN");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(dir.Has("other.key"));
}

TEST(LeagueBoards, TwoBoardsPlayingShareOnePotAndOneTopTen) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 2);
  const auto fresh = Status(boards[0]->dir);
  EXPECT_EQ(Cents(fresh, "pot"), 100'000'000);
  EXPECT_EQ(Cents(fresh, "boards"), 1);

  PlaySession(*boards[0], "ALICE", 3, 11);
  Settle(boards);
  const std::string shown = PlaySession(*boards[1], "BOB", 5, 12);
  // Bob's game screen started from the league's pot: Alice's growth in it.
  EXPECT_NE(shown.find(std::string("$1,000,0")), std::string::npos) << shown;
  Settle(boards);
  PlaySession(*boards[0], "CAROL", 2, 13);
  Settle(boards);

  const auto a = Status(boards[0]->dir), b = Status(boards[1]->dir);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Cents(a, "boards"), 2);
  EXPECT_GT(Cents(a, "growth"), 0);
  EXPECT_EQ(Cents(a, "pot"), Cents(a, "start") + Cents(a, "growth") + Cents(a, "reseeded") -
                                 Cents(a, "paid"));
  // Three players of two boards in the league's top ten, with their boards.
  int tops = 0;
  for (const auto& [key, value] : a) {
    if (key.rfind("top ", 0) != 0) continue;
    ++tops;
    EXPECT_TRUE(value.find(" 1:100/1 ALICE") != std::string::npos ||
                value.find(" 1:100/2 BOB") != std::string::npos ||
                value.find(" 1:100/1 CAROL") != std::string::npos) << value;
  }
  EXPECT_EQ(tops, 3);
  // The league's bulletins, colour and plain, on both boards.
  for (auto& board : boards) {
    const std::string plain = board->dir.Read("league.asc");
    EXPECT_NE(plain.find("Spinfortune! League Top Ten"), std::string::npos);
    EXPECT_NE(plain.find("E2E League"), std::string::npos);
    EXPECT_NE(board->dir.Read("league.ans").find("\x1b[2J"), std::string::npos);
  }
  EXPECT_NE(boards[0]->dir.Read("league.asc").find("BOB"), std::string::npos);
}

// A session's end writes the board's new state once, in league.dat, and
// nothing for the members: `spfort LEAGUE`, the BBS's event, attaches the
// packet for every one of them.
TEST(LeagueBoards, ASessionsEndSavesTheStateOnceAndTheEventSendsIt) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 3);
  PlaySession(*boards[0], "FRANK", 2, 31);
  EXPECT_FALSE(fs::exists(boards[0]->Outbound())) << "a session attached packets itself";
  EXPECT_EQ(boards[0]->dir.Read("league.dat").rfind("SPFORT LEAGUE STATE 1\nsent 1 ", 0), 0u);
  EXPECT_NE(boards[0]->dir.Read("league.dat").find("FRANK"), std::string::npos);
  const Result r = Spfort(boards[0]->dir, "LEAGUE");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* flo : {"00640002.flo", "00640003.flo"})
    EXPECT_NE(boards[0]->dir.Read("outbound/" + std::string(flo)).find("^"), std::string::npos)
        << flo;
  EXPECT_EQ(boards[0]->dir.Read("league.dat").rfind("SPFORT LEAGUE STATE 1\nsent 0 ", 0), 0u);
  Settle(boards);
  EXPECT_NE(Status(boards[2]->dir)["top 1"].find("1:100/1 FRANK"), std::string::npos);
}

TEST(LeagueBoards, ThroughAHubEveryBoardEndsTheSame) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 3, 1);
  PlaySession(*boards[1], "DAVE", 2, 21);
  PlaySession(*boards[2], "ERIN", 4, 22);
  Settle(boards);
  const auto a = Status(boards[0]->dir);
  EXPECT_EQ(Cents(a, "boards"), 3);
  for (auto& b : boards) EXPECT_EQ(Status(b->dir), a);
}

// A game directory of one board with its key, its mail folders and itself
// as the league's first member; the start of its league.cfg, for the
// other members' lines to follow.
std::string OneBoard(e2e::TempDir& dir, const std::string& name, const std::string& address) {
  dir.CopyFrom(test_paths::DataDir());
  fs::create_directories(dir.Path("inbound"));
  std::string secretText, publicKey;
  league::MakeKeyPair(&secretText, &publicKey);
  dir.Write("league.key", secretText);
  return "name " + name + "\naddress " + address + "\nkey league.key\noutbound " +
         dir.Path("outbound") + "\ninbound " + dir.Path("inbound") + "\nmember " + address +
         " " + league::Hex(publicKey) + "\n";
}

// `spfort LEAGUE` killed with SIGKILL at random instants while it tosses a
// heap of packets from three boards, again and again; then once to the
// end. Every board's newest state is in, every packet file is gone, and
// no packet was taken twice.
TEST(LeagueKill, AKilledTossLosesNothingAndTakesNothingTwice) {
  e2e::TempDir dir;
  std::string cfg = OneBoard(dir, "Kill League", "1:1/1");
  std::vector<std::string> secrets;
  for (int node = 2; node <= 4; ++node) {
    std::string text, pk, secret;
    league::MakeKeyPair(&text, &pk);
    league::ReadSecretKey(text, &secret);
    secrets.push_back(secret);
    cfg += "member 1:1/" + std::to_string(node) + " " + league::Hex(pk) + "\n";
  }
  dir.Write("league.cfg", cfg);
  std::mt19937 random(std::random_device{}());
  int64_t expected = 0;
  int files = 0;
  for (int node = 2; node <= 4; ++node) {
    for (int number = 1; number <= 60; ++number) {
      league::BoardState state;
      state.address = {1, 1, node, 0};
      state.number = number;
      state.growth = number * 100 + node;
      const std::string packet =
          league::SignPacket(league::StateText("Kill League", state), secrets[node - 2]);
      dir.Write("inbound/p" + std::to_string(random() % 100000) + "_" + std::to_string(++files) +
                    ".lgp",
                packet);
    }
    expected += 60 * 100 + node;
  }
  // The instants move later round by round, so the kills fall before the
  // program starts, while it reads, while it saves and while it deletes,
  // until one run gets through.
  int kills = 0;
  for (int round = 0; round < 400; ++round) {
    e2e::ChildProcess run(e2e::Launch{SpfortBin(), {"LEAGUE"}, dir.path()});
    usleep(static_cast<useconds_t>(random() % (500 + 250 * round)));
    if (kill(run.Pid(), SIGKILL) == 0) ++kills;
    run.Reap(true);
    if (fs::is_empty(dir.Path("inbound"))) break;
  }
  EXPECT_GT(kills, 0);
  RecordProperty("kills", kills);
  Result r = Spfort(dir, "LEAGUE");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_empty(dir.Path("inbound")));
  EXPECT_EQ(Cents(Status(dir), "growth"), expected);
  EXPECT_EQ(Cents(Status(dir), "boards"), 4);
  // Each packet was taken at most once, whatever the kills.
  std::istringstream log(dir.Read("league.log"));
  std::map<std::string, int> taken;
  std::string line;
  while (std::getline(log, line)) {
    const size_t at = line.find(" took ");
    if (at != std::string::npos) ++taken[line.substr(line.find(": from ", at))];
  }
  for (const auto& [packet, times] : taken) EXPECT_EQ(times, 1) << packet;
}

// The line of a league bulletin that gives the pot.
std::string PotLine(const e2e::TempDir& dir, const std::string& file) {
  const std::string text = dir.Read(file);
  const size_t at = text.find("League Jackpot Is: ");
  return at == std::string::npos ? "(none)" : text.substr(at, text.find('\r', at) - at);
}

// `spfort LEAGUE` run between callers: what it tossed is in the league's
// bulletins and web page at once, not after the next session.
TEST(LeagueMail, ATossRewritesTheLeagueBulletinsAndPage) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 2);
  Board& one = *boards[0];
  Board& two = *boards[1];
  fs::create_directories(two.dir.Path("site"));
  two.dir.Write("web.cfg", two.dir.Path("site/index.html") + "\r\nNONE\r\n");
  PlaySession(one, "ALICE", 3, 11);
  EXPECT_EQ(Spfort(one.dir, "LEAGUE").code, 0);  // the event sends what the session saved
  Mail(one, boards);
  EXPECT_EQ(Spfort(two.dir, "LEAGUE").code, 0);
  EXPECT_EQ(PotLine(two.dir, "league.asc"), PotLine(one.dir, "league.asc"));
  EXPECT_NE(two.dir.Read("league.asc").find("ALICE"), std::string::npos);
  const std::string pot = PotLine(one.dir, "league.asc").substr(19);
  EXPECT_NE(two.dir.Read("site/league.html").find(pot), std::string::npos) << pot;

  PlaySession(two, "BOB", 4, 12);
  EXPECT_EQ(Spfort(two.dir, "LEAGUE").code, 0);
  Mail(two, boards);
  EXPECT_EQ(Spfort(one.dir, "LEAGUE").code, 0);
  EXPECT_EQ(PotLine(one.dir, "league.asc"), PotLine(two.dir, "league.asc"));
  EXPECT_NE(one.dir.Read("league.ans").find("BOB"), std::string::npos);
  EXPECT_EQ(Cents(Status(one.dir), "pot"), Cents(Status(two.dir), "pot"));
}

// A broken link is not silent: STATUS lists every member with when its
// newest packet came, and warns of one not heard from for over a day.
TEST(LeagueMail, StatusNamesEveryMemberAndWarnsOfASilentOne) {
  std::vector<std::unique_ptr<Board>> boards;
  MakeLeague(boards, 3);
  PlaySession(*boards[0], "ALICE", 2, 13);
  EXPECT_EQ(Spfort(boards[0]->dir, "LEAGUE").code, 0);  // the event sends what the session saved
  Mail(*boards[0], boards);
  EXPECT_EQ(Spfort(boards[1]->dir, "LEAGUE").code, 0);
  // The member and warning lines, each as it begins.
  auto expect = [&](const std::string& clock, const std::vector<std::string>& starts) {
    const Result r = Spfort(boards[1]->dir, "LEAGUE STATUS", clock);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("member ", 0) == 0 || line.rfind("warning ", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), starts.size()) << r.out;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].substr(0, starts[i].size()), starts[i]) << r.out;
  };
  expect("01-10-2024 18:00:00", {"member 1:100/2 this board",
                                 "member 1:100/1 last packet 01-10-2024 12:00:",
                                 "member 1:100/3 never"});
  // Half past: the packet's second may be the session's next one.
  expect("01-11-2024 13:30:00", {"member 1:100/2 this board",
                                 "member 1:100/1 last packet 01-10-2024 12:00:",
                                 "member 1:100/3 never",
                                 "warning 1:100/1 not heard from for 25 hours: ",
                                 "warning 1:100/3 never heard from in 25 hours: "});
  // DOCTOR says the same.
  const Result doctor = Spfort(boards[1]->dir, "DOCTOR", "01-11-2024 13:30:00");
  for (const char* said : {"the league's member 1:100/1 not heard from for 25 hours: ",
                           "the league's member 1:100/3 never heard from in 25 hours: "})
    EXPECT_NE((doctor.out + doctor.err).find(said), std::string::npos) << said << "\n"
                                                                       << doctor.out << doctor.err;
  const Result ready = Spfort(boards[1]->dir, "DOCTOR");
  EXPECT_EQ((ready.out + ready.err).find("heard from"), std::string::npos);
}

// A board alone in a game directory of its own, with members whose keys
// the test holds: it can sign their packets.
struct Lone {
  e2e::TempDir dir;
  std::map<std::string, std::string> secrets;  // by member address

  explicit Lone(const std::vector<std::string>& others) {
    std::string cfg = OneBoard(dir, "Mail League", "1:100/1");
    for (const std::string& address : others) {
      std::string text, pk;
      league::MakeKeyPair(&text, &pk);
      league::ReadSecretKey(text, &secrets[address]);
      cfg += "member " + address + " " + league::Hex(pk) + "\n";
    }
    dir.Write("league.cfg", cfg);
  }
  // A packet of member `from` with this growth.
  std::string Packet(const std::string& from, int64_t growth) {
    league::BoardState state;
    league::ParseAddress(from, &state.address);
    state.number = growth;
    state.growth = growth;
    return league::SignPacket(league::StateText("Mail League", state), secrets[from]);
  }
};

void SetAge(const std::string& path, int seconds) {
  const struct timespec when[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What a mailer, a remote or a hostile sysop can leave in the inbound:
// each ends taken, refused or noted, and nothing makes `spfort LEAGUE`
// wait or fail.
TEST(LeagueMail, EveryFileOfTheInboundEndsTakenRefusedOrNoted) {
  Lone board({"1:100/2", "1:100/3"});
  const std::string in = board.dir.Path("inbound") + "/";
  ASSERT_EQ(mkfifo((in + "pipe.lgp").c_str(), 0666), 0);
  fs::create_symlink("/dev/zero", in + "zero.lgp");
  board.dir.Write("elsewhere.lgp", board.Packet("1:100/3", 900));
  fs::create_symlink(board.dir.Path("elsewhere.lgp"), in + "link.lgp");
  board.dir.Write("inbound/.hidden.lgp", board.Packet("1:100/2", 300));
  SetAge(in + ".hidden.lgp", 120);
  board.dir.Write("inbound/.partial.lgp", board.Packet("1:100/3", 700));
  board.dir.Write("inbound/big.lgp", std::string(league::kPacketMax + 1, 'x'));
  board.dir.Write("inbound/netmail.pkt", "another program's mail");

  const Result r = Spfort(board.dir, "LEAGUE");
  EXPECT_EQ(r.code, 0) << r.err;
  const auto status = Status(board.dir);
  EXPECT_EQ(Cents(status, "growth"), 300);  // .hidden.lgp alone
  const std::string log = board.dir.Read("league.log");
  for (const char* noted : {"left pipe.lgp alone: not a regular file",
                            "left zero.lgp alone: not a regular file",
                            "left link.lgp alone: not a regular file",
                            "took .hidden.lgp: from 1:100/2", "refused big.lgp: oversized"})
    EXPECT_NE(log.find(noted), std::string::npos) << noted << "\n" << log;
  EXPECT_FALSE(fs::exists(in + ".hidden.lgp"));
  EXPECT_FALSE(fs::exists(in + "big.lgp"));
  // Left as they were: what is no regular file, a dot-named file being
  // written this minute, another program's mail.
  for (const char* kept : {"pipe.lgp", "zero.lgp", "link.lgp", ".partial.lgp", "netmail.pkt"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(in + kept))) << kept;
  EXPECT_TRUE(fs::exists(board.dir.Path("elsewhere.lgp")));
  // The dot-named file once it is a minute old.
  SetAge(in + ".partial.lgp", 61);
  EXPECT_EQ(Spfort(board.dir, "LEAGUE").code, 0);
  EXPECT_EQ(Cents(Status(board.dir), "growth"), 1000);
  // A session starts and plays with such an inbound.
  PlaySession(board.dir, "FRANK", 2, 31);
  EXPECT_GT(Cents(Status(board.dir), "growth"), 1000);
}

// The outbound as binkd reads it: a zone's folder named by the zone in hex
// (three digits at least), a busy flag left by a program that is gone
// taken over at once, the half-written lists of a killed run removed; a
// flag whose program runs waits.
TEST(LeagueMail, OutboundNamesAndFlagsAsTheMailerKeepsThem) {
  Lone board({"1:100/2", "4097:100/2", "2:100/3", "1:100/4", "1:100/5"});
  const std::string out = board.dir.Path("outbound");
  fs::create_directories(out);
  fs::create_directories(out + ".002");
  // A process that is gone: a child that ended and was reaped.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  board.dir.Write("outbound/00640002.bsy", std::to_string(gone) + "\n");
  board.dir.Write("outbound/.00640002.flo.Ab12Cd", "^/half/a/list\n");
  board.dir.Write("outbound.002/00640003.bsy", "");
  SetAge(out + ".002/00640003.bsy", 30);
  board.dir.Write("outbound/00640004.bsy", std::to_string(getpid()) + "\n");  // runs
  board.dir.Write("outbound/00640005.bsy", "");  // being made this moment

  const Result r = Spfort(board.dir, "LEAGUE");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const char* listed : {"outbound/00640002.flo", "outbound.1001/00640002.flo",
                             "outbound.002/00640003.flo"})
    EXPECT_NE(board.dir.Read(listed).find("/league/out/sf"), std::string::npos) << listed;
  EXPECT_FALSE(fs::exists(out + ".001"));
  for (const char* gone_file : {"outbound/00640002.bsy", "outbound/.00640002.flo.Ab12Cd",
                                "outbound.002/00640003.bsy", "outbound.1001/00640002.bsy"})
    EXPECT_FALSE(fs::exists(board.dir.Path(gone_file))) << gone_file;
  for (const char* waiting : {"outbound/00640004.flo", "outbound/00640005.flo"})
    EXPECT_FALSE(fs::exists(board.dir.Path(waiting))) << waiting;
  EXPECT_EQ(board.dir.Read("outbound/00640004.bsy"), std::to_string(getpid()) + "\n");
  EXPECT_TRUE(fs::exists(out + "/00640005.bsy"));
}

// `spfort LEAGUE` killed at random instants while it sends, again and
// again: the next run finds no flag of its own in its way and leaves no
// half-written list behind.
TEST(LeagueMail, AKillWhileSendingLeavesNothingInTheMailersWay) {
  Lone board({"1:100/2", "1:100/3"});
  // There even when every kill comes before the first attach (a slow,
  // sanitized build).
  fs::create_directories(board.dir.Path("outbound"));
  // The kills fall within the time a whole run takes on this build.
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(Spfort(board.dir, "LEAGUE").code, 0);
  const auto run = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - began).count();
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 150; ++round) {
    fs::remove(board.dir.Path("league.dat"));  // a state to send each time
    e2e::ChildProcess killed(e2e::Launch{SpfortBin(), {"LEAGUE"}, board.dir.path()});
    usleep(static_cast<useconds_t>(random() % std::max<int64_t>(run, 1000)));
    killed.Kill();
  }
  // A flag left holds the id of the process killed, or nothing when the
  // kill came as it was made: such a one counts as left once a few
  // seconds old.
  for (const auto& entry : fs::directory_iterator(board.dir.Path("outbound"))) {
    if (entry.path().extension() != ".bsy") continue;
    const std::string flag = board.dir.Read("outbound/" + entry.path().filename().string());
    EXPECT_EQ(flag.find_first_not_of("0123456789\n"), std::string::npos) << flag;
    if (flag.empty()) SetAge(entry.path(), 10);
  }
  fs::remove(board.dir.Path("league.dat"));
  const Result r = Spfort(board.dir, "LEAGUE");
  EXPECT_EQ(r.code, 0) << r.err;
  for (const auto& entry : fs::directory_iterator(board.dir.Path("outbound"))) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "00640002.flo" || name == "00640003.flo") << name;
  }
  EXPECT_NE(board.dir.Read("outbound/00640002.flo").find("/league/out/sf"), std::string::npos);
}

}  // namespace
