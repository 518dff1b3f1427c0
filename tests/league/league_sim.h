// league_sim.h -- a league of boards on the fake platform: each board's
// records in memory, its outbound and inbound folders on the fake disk,
// and a mail run that carries every file a .flo lists to the inbound of
// the board it is addressed to, as a mailer does.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "league/league.h"
#include "platform/fakes.h"

namespace league_test {

struct InTransit {
  int to;              // board index
  std::string bytes;   // the packet
};

class Sim {
 public:
  explicit Sim(int count, int hub = -1) {
    std::vector<std::string> secrets(static_cast<size_t>(count));
    league::Config base;
    base.name = "Test League";
    for (int i = 0; i < count; ++i) {
      std::string secretText, publicKey;
      league::MakeKeyPair(&secretText, &publicKey);
      league::ReadSecretKey(secretText, &secrets[static_cast<size_t>(i)]);
      base.members.push_back({Address(i), publicKey});
    }
    if (hub >= 0) base.hub = Address(hub);
    for (int i = 0; i < count; ++i) {
      league::Board b;
      b.config = base;
      b.config.address = Address(i);
      b.config.outbound = "b" + std::to_string(i) + "/out";
      b.config.inbound = "b" + std::to_string(i) + "/in";
      b.secretKey = secrets[static_cast<size_t>(i)];
      b.store.own.address = b.config.address;
      b.sys = &fake.services;
      fake.disk.MakeDirectory(b.config.inbound);
      boards.push_back(std::move(b));
    }
  }

  static league::Address Address(int i) { return {1, 100, i + 1, 0}; }
  int Index(const league::Address& a) const { return a.node - 1; }

  league::Board& operator[](int i) { return boards[static_cast<size_t>(i)]; }
  league::Ledger View(int i) { return league::View((*this)[i]); }
  void AdvanceDays(double days) {
    fake.clock.Advance(static_cast<platform::FakeMs>(days * 86400 * 1000));
  }

  // Every file each .flo lists, taken out of the spool (the mailer
  // deletes what it sent), into `transit`.
  void Collect() {
    for (int from = 0; from < static_cast<int>(boards.size()); ++from) {
      for (int to = 0; to < static_cast<int>(boards.size()); ++to) {
        const std::string flo = league::FloPath((*this)[from].config, Address(to));
        if (!fake.disk.Has(flo)) continue;
        std::string list = fake.disk.Get(flo);
        fake.disk.Remove(flo);
        size_t at = 0;
        while (at < list.size()) {
          size_t end = list.find('\n', at);
          std::string line = list.substr(at, end - at);
          at = end + 1;
          if (line.empty() || line[0] != '^') continue;
          std::string path = line.substr(1);
          if (path.compare(0, 6, "/game/") == 0) path = path.substr(6);
          transit.push_back({to, fake.disk.Get(path)});
          fake.disk.Remove(path);
        }
      }
    }
  }

  // The packets in transit put into the inbound of their boards (those
  // not offline), then every board that is not offline tosses.
  void Deliver() {
    std::deque<InTransit> held;
    for (InTransit& p : transit) {
      if (std::find(offline.begin(), offline.end(), p.to) != offline.end()) {
        held.push_back(std::move(p));
        continue;
      }
      fake.disk.Put((*this)[p.to].config.inbound + "/p" + std::to_string(++delivered) + ".lgp",
                    p.bytes);
    }
    transit = std::move(held);
    for (int i = 0; i < static_cast<int>(boards.size()); ++i)
      if (std::find(offline.begin(), offline.end(), i) == offline.end())
        league::Toss(&(*this)[i]);
  }

  // Sends, mails and tosses until nothing moves.
  void Settle() {
    for (int round = 0; round < 10; ++round) {
      for (int i = 0; i < static_cast<int>(boards.size()); ++i)
        if (std::find(offline.begin(), offline.end(), i) == offline.end())
          league::Send(&(*this)[i]);
      Collect();
      if (transit.empty()) return;
      Deliver();
    }
  }

  platform::FakePlatform fake;
  std::vector<league::Board> boards;
  std::deque<InTransit> transit;
  std::vector<int> offline;
  int delivered = 0;
};

}  // namespace league_test
