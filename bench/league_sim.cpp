// league_sim.cpp -- a league of 100 boards for a season: every board plays
// its sessions each day (growth, now and then a jackpot win, final scores),
// then the packets go through folders -- each board's .flo files carried
// to the inbound folders of the boards they are for, as a mailer would --
// and every board tosses and sends, as `spfort LEAGUE` does from cron.
// After the last day the mail runs until every board shows the same
// league. Prints one line: the time to converge, the cost of a toss per
// packet and the size of a board's state.
//
//   league_sim [boards] [days] [folder]      (100, 28, /dev/shm or /tmp)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "league/league.h"
#include "platform/fakes.h"
#include "platform/linux_services.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Sim {
  std::vector<league::Board> boards;
  std::vector<std::string> dirs;
  double tossSeconds = 0;
  long tossed = 0;  // packets read by the tosses

  void In(size_t i) {
    if (chdir(dirs[i].c_str()) != 0) std::exit(1);
  }
  // Every packet listed in every .flo to the inbound of its board.
  long Mail() {
    long carried = 0;
    for (size_t i = 0; i < boards.size(); ++i) {
      const fs::path out = dirs[i] + "/outbound";
      if (!fs::exists(out)) continue;
      for (const auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename();
        if (name.size() != 12 || name.substr(8) != ".flo") continue;
        const size_t to = static_cast<size_t>(std::stoi(name.substr(4, 4), nullptr, 16) - 1);
        std::ifstream flo(e.path());
        std::string line;
        while (std::getline(flo, line)) {
          if (line.empty() || line[0] != '^') continue;
          const fs::path packet = line.substr(1);
          fs::rename(packet, fs::path(dirs[to]) / "inbound" / packet.filename());
          ++carried;
        }
        fs::remove(e.path());
      }
    }
    return carried;
  }
  void TossAndSend() {
    for (size_t i = 0; i < boards.size(); ++i) {
      In(i);
      const long before = static_cast<long>(std::distance(
          fs::directory_iterator(dirs[i] + "/inbound"), fs::directory_iterator()));
      const auto start = Clock::now();
      league::Toss(&boards[i]);
      tossSeconds += Seconds(Clock::now() - start);
      tossed += before;
      league::Send(&boards[i]);
    }
  }
  bool Agree() {
    const league::Ledger first = league::View(boards[0]);
    for (const league::Board& b : boards) {
      const league::Ledger v = league::View(b);
      if (v.pot != first.pot || v.paid != first.paid || v.reseeded != first.reseeded ||
          v.growth != first.growth || v.boards != static_cast<int>(boards.size()) ||
          v.top.size() != first.top.size())
        return false;
      for (size_t k = 0; k < v.top.size(); ++k)
        if (v.top[k].name != first.top[k].name || v.top[k].score != first.top[k].score)
          return false;
    }
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  const int days = argc > 2 ? std::atoi(argv[2]) : 28;
  const std::string base = argc > 3 ? argv[3] : fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  constexpr int kSessionsADay = 10;
  std::string root = base + "/league_sim.XXXXXX";
  if (mkdtemp(root.data()) == nullptr) return 1;

  platform::FakePlatform fake;  // the clock: a day passes when the season says so
  platform::LinuxDisk disk;
  fake.services.disk = &disk;
  fake.services.lock = nullptr;

  Sim sim;
  league::Config shared;
  shared.name = "Season League";
  std::vector<std::string> secrets;
  for (int i = 0; i < count; ++i) {
    std::string text, pk, secret;
    league::MakeKeyPair(&text, &pk);
    league::ReadSecretKey(text, &secret);
    secrets.push_back(secret);
    shared.members.push_back({{1, 100, i + 1, 0}, pk});
  }
  for (int i = 0; i < count; ++i) {
    const std::string dir = root + "/b" + std::to_string(i + 1);
    fs::create_directories(dir + "/inbound");
    league::Board b;
    b.config = shared;
    b.config.address = {1, 100, i + 1, 0};
    b.config.outbound = dir + "/outbound";
    b.config.inbound = dir + "/inbound";
    b.secretKey = secrets[static_cast<size_t>(i)];
    b.store.own.address = b.config.address;
    b.sys = &fake.services;
    sim.boards.push_back(std::move(b));
    sim.dirs.push_back(dir);
  }

  std::mt19937 random(20240108);
  long sessions = 0, wins = 0;
  size_t ownBytes = 0;  // the largest own state a board sent
  const auto seasonStart = Clock::now();
  for (int day = 0; day < days; ++day) {
    for (int i = 0; i < count; ++i) {
      sim.In(static_cast<size_t>(i));
      league::Board& b = sim.boards[static_cast<size_t>(i)];
      for (int s = 0; s < kSessionsADay; ++s, ++sessions) {
        // 20 to 75 spins of STANDARD play: $5 of growth a spin.
        league::AddGrowth(&b, static_cast<league::Cents>(20 + random() % 56) * 500);
        if (random() % 400 == 0) {
          league::PayWin(&b, "WINNER " + std::to_string(random() % 1000));
          ++wins;
        }
        league::AddScore(&b, "PLAYER " + std::to_string(random() % 40),
                         static_cast<league::Cents>(random() % 5000) * 100);
      }
      league::Save(b);
      ownBytes = std::max(ownBytes, league::StateText(shared.name, b.store.own).size());
    }
    sim.Mail();
    sim.TossAndSend();
    fake.clock.Advance(86'400'000);
  }
  const double seasonSeconds = Seconds(Clock::now() - seasonStart);

  // After the last day: mail and toss until every board agrees.
  const auto convergeStart = Clock::now();
  int rounds = 0;
  while (!sim.Agree() && rounds < 10) {
    sim.Mail();
    sim.TossAndSend();
    ++rounds;
  }
  const double convergeSeconds = Seconds(Clock::now() - convergeStart);
  const bool agreed = sim.Agree();
  const league::Ledger view = league::View(sim.boards[0]);
  const bool adds = view.pot == view.start + view.growth + view.reseeded - view.paid;

  const auto stateBytes = fs::file_size(sim.dirs[0] + "/league.dat");
  fs::remove_all(root);

  std::printf("%d boards, %d days, %ld sessions, %ld wins, %ld packets tossed in %.1f s: "
              "%s in %d mail round(s), %.2f s after the last day; a toss %.1f us a packet; "
              "a board's own state at most %zu bytes, league.dat %ju bytes%s\n",
              count, days, sessions, wins, sim.tossed, seasonSeconds,
              agreed ? "converged" : "NOT converged", rounds, convergeSeconds,
              sim.tossed > 0 ? sim.tossSeconds / static_cast<double>(sim.tossed) * 1e6 : 0.0,
              ownBytes, static_cast<uintmax_t>(stateBytes),
              adds ? ", the ledger adds up" : ", THE LEDGER DOES NOT ADD UP");
  return agreed && adds ? 0 : 1;
}
