// commands.cpp -- `spfort LEAGUE KEYGEN` (a key pair), `spfort LEAGUE`
// (toss and send, for cron or the BBS's timed event) and `spfort LEAGUE
// STATUS` (this board's view of the league, one "key value" line each).
#include "game/data_files.h"
#include "league/league.h"
#include "platform/platform.h"
#include "terminal/cp437.h"
#include "terminal/text.h"

namespace league {
namespace {

constexpr int kLockLine = 401;

// The key file league.cfg names, read from its key line alone, so a key
// can be made before the members are filled in; league.key without one.
bool KeyFileName(std::string* file, std::string* error) {
  std::string text;
  *file = kDefaultKeyFile;
  if (platform::Sys().disk->Read(kConfigFile, &text) != 0) return true;
  if (KeyFileOf(text, file, error)) return true;
  *error = "league.cfg: " + *error;
  return false;
}

int KeyGen(std::string* out, std::string* err) {
  std::string file, why;
  if (!KeyFileName(&file, &why)) {
    *err = why + "\n";
    return 1;
  }
  std::string secret, publicKey;
  MakeKeyPair(&secret, &publicKey);
  const int code = platform::Sys().disk->CreateNew(file, secret, true);
  if (code == platform::fileerr::kFileExists) {
    *err = "The key file " + Printable(file) + " exists already; it is not replaced.\n";
    return 1;
  }
  if (code != 0) {
    *err = "Cannot write the key file " + Printable(file) + ": error " + std::to_string(code) + "\n";
    return 1;
  }
  *out = Hex(publicKey) + "\n";
  return 0;
}

int Status(std::string* out, std::string* err) {
  Board board;
  std::string why;
  if (!Open(&board, &why)) {
    *err = why + "\n";
    return 1;
  }
  const Ledger ledger = View(board);
  auto line = [&](const char* key, int64_t value) {
    *out += std::string(key) + " " + std::to_string(value) + "\n";
  };
  line("pot", ledger.pot);
  line("start", ledger.start);
  line("growth", ledger.growth);
  line("reseeded", ledger.reseeded);
  line("paid", ledger.paid);
  line("boards", ledger.boards);
  int rank = 0;
  for (const TopEntry& t : ledger.top)
    *out += "top " + std::to_string(++rank) + " " + std::to_string(t.score) + " " +
            AddressText(t.board) + " " + terminal::Cp437ToUtf8(t.name) + "\n";
  return 0;
}

int TossAndSend(std::string* err) {
  try {
    game::DataLock lock(kLockLine);
    Board board;
    std::string why;
    if (!Open(&board, &why)) {
      *err = why + "\n";
      return 1;
    }
    Toss(&board);
    SweepSpool();
    SweepOutbound(board.config);
    if (!Send(&board)) {
      *err = "Not every packet could be written; they are sent next time (see league.log).\n";
      return 1;
    }
    return 0;
  } catch (const platform::FileError& failure) {
    *err = "Error " + (failure.what.empty() ? std::string("with a file") : failure.what) +
           ": error " + std::to_string(failure.code) + "\n";
    return 1;
  }
}

}  // namespace

int RunCommand(const std::string& args, std::string* out, std::string* err) {
  const std::string what = terminal::UpperCase(terminal::Trim(args));
  if (what == "KEYGEN") return KeyGen(out, err);
  if (what == "STATUS") return Status(out, err);
  if (what.empty()) return TossAndSend(err);
  *err = "Usage: spfort LEAGUE [KEYGEN | STATUS]\n";
  return 1;
}

}  // namespace league
