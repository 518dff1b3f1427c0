// bso.cpp -- the packets handed to the board's mailer through its
// Binkley-style outbound (BSO, FTS-5005): a file attach per destination, a
// line "^<path>" in <net><node>.flo (the caret: the mailer deletes the file
// once sent), added while the node's .bsy flag is held, as binkd itself
// holds it, so a running mailer never reads half a list. A packet still
// waiting there from the same board is taken out: the new state holds it.
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "gamedata/data_files.h"
#include "league/league.h"
#include "platform/platform.h"

namespace league {
namespace {

// A flag that names no process of this machine is taken as left by a
// program that died holding it once it is older than this: binkd's own
// rule for a flag it cannot tell the owner of.
constexpr int64_t kStaleFlagSeconds = 3600;
// An empty flag is one whose maker was killed between making it and
// writing its process id, once it is a few seconds old.
constexpr int64_t kEmptyFlagSeconds = 5;


std::string Hex4(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", value & 0xffff);
  return buf;
}

// The folder and the name without its ending of a destination's files.
std::pair<std::string, std::string> FloStem(const Config& config, const Address& to) {
  std::string folder = config.outbound;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (to.zone != config.address.zone) {
    // Three hex digits at least, as many as the zone needs (out.1001).
    char zone[12];
    std::snprintf(zone, sizeof zone, ".%03x", static_cast<unsigned>(to.zone));
    folder += zone;
  }
  const std::string netNode = Hex4(to.net) + Hex4(to.node);
  if (to.point != 0) return {folder + "/" + netNode + ".pnt", "0000" + Hex4(to.point)};
  return {folder, netNode};
}

// A file name of the spool folder from the tag: 8 hex digits of a hash of
// the board and the tag, which holds the packet number, so no two packets
// share a name.
std::string SpoolName(const Config& config, const std::string& tag, int attempt) {
  const std::string input = AddressText(config.address) + " " + tag + " " + std::to_string(attempt);
  unsigned char hash[4];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(input.data()),
                     input.size(), nullptr, 0);
  return std::string(kSpoolDir) + "/sf" +
         Hex(std::string_view(reinterpret_cast<const char*>(hash), sizeof hash)) + ".lgp";
}

// Whether a busy flag that stands was left behind: its process (the id
// it holds, as binkd writes it too) is gone, or it is empty and no longer
// being made, or it is older than any mailer holds one.
bool LeftBehind(platform::Services& sys, const std::string& flag) {
  int64_t age = 0;
  std::string text;
  bool regular = false;
  if (sys.disk->Age(flag, &age) != 0 || sys.disk->ReadRegular(flag, 32, &text, &regular) != 0 ||
      !regular)
    return false;
  if (age >= kStaleFlagSeconds) return true;
  if (text.empty()) return age >= kEmptyFlagSeconds;
  const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  if (digits == 0 || digits > 9 || text.find_first_not_of(" \r\n", digits) != std::string::npos)
    return false;  // no process id of this machine: an hour
  return !sys.shell->ProcessRunning(std::stoi(text.substr(0, digits)));
}

// Takes the destination's busy flag, holding this program's process id.
// A flag the mailer holds means later.
bool TakeFlag(platform::Services& sys, const std::string& flag) {
  const std::string mine = std::to_string(sys.shell->ProcessId()) + "\n";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int code = sys.disk->CreateNew(flag, mine, false);
    if (code == platform::fileerr::kOk) return true;
    if (code != platform::fileerr::kFileExists || !LeftBehind(sys, flag)) return false;
    Note(sys, "removed a flag left behind: " + flag);
    sys.disk->Remove(flag);
  }
  return false;
}

// The sender's line ("from 1:100/2") of a packet's text.
std::string_view Origin(std::string_view packet) {
  const size_t at = packet.find("\nfrom ");
  if (at == std::string_view::npos) return {};
  const size_t end = packet.find('\n', at + 1);
  return packet.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
}

// The packet number of a packet's text, from its number line; 0 without.
int64_t NumberOf(std::string_view packet) {
  const size_t at = packet.find("\nnumber ");
  if (at == std::string_view::npos) return 0;
  int64_t number = 0;
  for (size_t i = at + 8; i < packet.size() && packet[i] >= '0' && packet[i] <= '9'; ++i)
    number = number * 10 + (packet[i] - '0');
  return number;
}

// The attach list without the packets of ours the new one replaces: a
// packet waiting for this destination from the same sender with an older
// number is deleted rather than sent. One with a newer number (a run that
// sent after this one made its packet got here first) stays, and
// *newerListed says the new one is not to be listed. The mailer is not
// sending any of them meanwhile: the flag is ours.
std::string Superseded(platform::Disk& disk, const std::string& list, std::string_view origin,
                       int64_t number, bool* newerListed) {
  const std::string spool = disk.FullPath(kSpoolDir) + "/";
  std::string kept;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    std::string path = line;
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (!path.empty() && (path[0] == '^' || path[0] == '#')) path.erase(0, 1);
    // The sender's line is among the first: no need to read it all. A
    // line of ours whose file is gone (swept) goes too.
    if (path.compare(0, spool.size(), spool) == 0) {
      std::string old;
      const int code = disk.ReadAt(path, 0, 256, &old);
      if (code == platform::fileerr::kNotFound) continue;
      if (code == 0 && !origin.empty() && Origin(old) == origin) {
        if (NumberOf(old) > number) {
          *newerListed = true;
        } else {
          disk.Remove(path);
          continue;
        }
      }
    }
    kept += line + "\n";
  }
  return kept;
}

}  // namespace

int SweepOutbound(platform::Services& sys, const Config& config) {
  platform::Disk& disk = *sys.disk;
  std::map<std::string, std::vector<std::string>> listed;  // by folder
  int swept = 0;
  for (const Member& m : config.members) {
    if (m.address == config.address) continue;
    auto [folder, stem] = FloStem(config, m.address);
    auto it = listed.find(folder);
    if (it == listed.end()) {
      it = listed.emplace(folder, std::vector<std::string>()).first;
      disk.List(folder, &it->second);
    }
    // The lists a run killed while it replaced them left: dead once their
    // destination's flag is ours, as no one else writes them under it.
    const std::string prefix = "." + stem + ".flo.";
    std::vector<std::string> dead;
    for (const std::string& name : it->second)
      if (name.compare(0, prefix.size(), prefix) == 0) dead.push_back(folder + "/" + name);
    const std::string flag = folder + "/" + stem + ".bsy";
    if (dead.empty() || !TakeFlag(sys, flag)) continue;
    for (const std::string& path : dead)
      if (disk.Remove(path) == 0) ++swept;
    disk.Remove(flag);
  }
  if (swept > 0) Note(sys, "deleted " + std::to_string(swept) + " half-written lists of the outbound");
  return swept;
}

std::string FloPath(const Config& config, const Address& to) {
  auto [folder, stem] = FloStem(config, to);
  return folder + "/" + stem + ".flo";
}

Attached Attach(platform::Services& sys, const Config& config, const Address& to,
                const std::string& tag, std::string_view packet) {
  platform::Disk& disk = *sys.disk;
  const std::string where = " for " + AddressText(to);
  if (int code = disk.MakeDirectory(kSpoolDir)) {
    Note(sys, "cannot make " + std::string(kSpoolDir) + ": " + platform::FileErrorWords(code));
    return Attached::kFailed;
  }
  std::string spool;
  for (int attempt = 0;; ++attempt) {
    spool = SpoolName(config, tag + " " + AddressText(to), attempt);
    if (!disk.Exists(spool)) break;
  }
  // Written whole or not at all: a new file renamed into place.
  if (int code = disk.Replace(spool, packet)) {
    Note(sys, "cannot write the packet" + where + ": " + platform::FileErrorWords(code) +
         "; it is sent later");
    return Attached::kFailed;
  }
  auto [folder, stem] = FloStem(config, to);
  const std::string flag = folder + "/" + stem + ".bsy";
  int code = disk.MakeDirectory(folder);
  if (code == 0 && !TakeFlag(sys, flag)) {
    Note(sys, "the mailer holds " + flag + "; the packet" + where + " is sent later");
    disk.Remove(spool);
    return Attached::kBusy;
  }
  if (code == 0) {
    // The list is replaced whole with the new line at its end rather than
    // appended to: a full disk could cut an appended line short.
    const std::string flo = folder + "/" + stem + ".flo";
    std::string list;
    code = disk.Read(flo, &list);
    if (code == platform::fileerr::kNotFound) code = 0;
    bool newerListed = false;
    if (code == 0) list = Superseded(disk, list, Origin(packet), NumberOf(packet), &newerListed);
    if (code == 0)
      code = disk.Replace(flo, newerListed ? list : list + "^" + disk.FullPath(spool) + "\n");
    disk.Remove(flag);
    if (code == 0 && newerListed) {
      disk.Remove(spool);
      return Attached::kDone;
    }
  }
  if (code != 0) {
    Note(sys, "cannot attach the packet" + where + ": " + platform::FileErrorWords(code) +
         "; it is sent later");
    disk.Remove(spool);
    return Attached::kFailed;
  }
  return Attached::kDone;
}

}  // namespace league
