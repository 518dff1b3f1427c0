// league_packet_fuzz.cpp -- a packet from another board as any bytes: read
// as it comes from the mailer (and, on a choice byte, signed first by a
// member, so the bytes get past the signature), tossed into the league, and
// read as league.dat and as league.cfg. Nothing of it may reach the log or
// the league's names as a control byte, and the ledger always adds up.
#include <cstdlib>

#include "fuzz_support.h"
#include "league/league.h"

namespace {

// A member whose secret key the fuzzer knows: seed bytes 1, 2, 3, ...
std::string MemberSecret() {
  std::string seed;
  for (int i = 1; i <= 32; ++i) seed += static_cast<char>(i);
  std::string secret;
  league::ReadSecretKey(league::Hex(seed), &secret);
  return secret;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string secret = MemberSecret();
  platform::FakePlatform fake;
  fuzz::Input in(data, size);
  const bool sign = in.Pick(2) == 1;
  std::string bytes = in.Rest();
  if (sign) bytes = league::SignPacket(bytes, secret);

  league::Board board;
  board.config.name = "Fuzz League";
  board.config.address = {1, 1, 1, 0};
  board.config.inbound = "in";
  board.config.outbound = "out";
  board.config.hub = board.config.address;  // forwards what it takes
  std::string own, ownKey;
  league::MakeKeyPair(&own, &ownKey);
  league::ReadSecretKey(own, &board.secretKey);
  board.config.members = {{{1, 1, 1, 0}, ownKey},
                          {{1, 1, 2, 0}, league::PublicKeyOf(secret)},
                          {{1, 1, 3, 0}, std::string(32, '\x07')}};
  board.store.own.address = board.config.address;
  board.sys = &fake.services;
  fake.disk.MakeDirectory("in");
  fake.disk.Put("in/p.lgp", bytes);
  fuzz::Run([&] { league::Toss(&board); });
  for (unsigned char c : fake.disk.Get("league.log"))
    if ((c < 32 && c != '\r' && c != '\n') || c > 126) abort();
  const league::Ledger ledger = league::View(board);
  if (ledger.pot != ledger.start + ledger.growth + ledger.reseeded - ledger.paid) abort();
  for (const league::TopEntry& t : ledger.top)
    for (unsigned char c : t.name)
      if (c < 32 || c == 127) abort();
  // A forwarded packet is the packet as it came.
  for (const auto& [name, file] : fake.disk.files)
    if (name.rfind("league/out/", 0) == 0 && file != bytes) abort();

  league::Store store;
  std::string why;
  league::ParseStore(bytes, board.config, &store, &why);
  league::Config cfg;
  league::ParseConfig(bytes, &cfg, &why);
  return 0;
}
