// game_directory.cpp -- the check of a game directory: the shipped files
// present and readable, the folder and the files written in place
// writable, each finding with its fix.
#include "gamedata/game_directory.h"

#include <optional>

#include "gamedata/game_files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace gamedata {

namespace {

// CheckGameDirectory counts the entries marked true, 17 of these 18, and that count is the total
// in its messages. It passes over an entry marked false entirely, so a missing or unreadable
// optional file gives no finding.
constexpr ShippedFile kShipped[] = {
    {kSysopCfg, true},      {"spfort.cfg", false},  {kJackpotFile, true},
    {kHighFile, true},      {kTopTenFile, true},    {kDisplayFile, true},
    {kTimeoutFile, true},   {kNoStatusFile, true},  {"sf1.dat", true},
    {"sf2.dat", true},      {"sf4.dat", true},      {"sf5.dat", true},
    {"sf6.dat", true},      {"sf7.dat", true},      {"sf8.dat", true},
    {"sf9.dat", true},      {"sf10.dat", true},     {"sf11.dat", true},
};

// These are tested for writing only when they exist; one not made yet is no problem.
constexpr const char* kMade[] = {kPlayersFile, kLogFile, kLockFile, "PORCHW.ERR"};

// What the system says of `path`: through the disk in use, when there is
// one.
platform::PathLook Look(platform::Disk* disk, const std::string& path) {
  return disk != nullptr ? disk->Look(path) : platform::LookAtPath(path);
}

// The file `name` of `dir`, matched without regard to case.
std::optional<std::string> Found(platform::Disk* disk, const std::string& dir,
                                 const std::string& name) {
  // For "." the bare name is used, so "sf1.dat" is looked up and not "./sf1.dat".
  const std::string path = dir == "." ? name : dir + "/" + name;
  // The path given back may differ in case from `name`, so callers must open or report this one
  // and not the table's spelling.
  if (disk != nullptr) return disk->Find(path);
  if (platform::LookAtPath(path).found) return path;
  return std::nullopt;
}

// `out` is empty only before the first name, so separators fall between names: "sf1.dat, sf2.dat".
// An empty list gives an empty text.
std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const ShippedFile> ShippedFiles() { return kShipped; }
std::span<const char* const> MadeFiles() { return kMade; }

std::string ShellWord(const std::string& path) {
  constexpr std::string_view kSafe =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+:@%,=";
  // An empty path fails this test and comes out as '', which the shell still counts as a word.
  if (!path.empty() && path.find_first_not_of(kSafe) == std::string::npos && path[0] != '-')
    return path;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so an apostrophe closes the quotes, adds \' and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ShareFolder() {
  const std::string bin = platform::ProgramFolder();
  return platform::AbsolutePath((bin.empty() ? std::string("/usr/bin") : bin) +
                                "/../share/spfort");
}

// An empty list passes, and so does one with only missing files. An unreadable game file is enough
// to refuse, since it is filed under kNotWritable.
bool MayLogIn(const std::vector<DirectoryProblem>& problems) {
  for (const DirectoryProblem& p : problems)
    if (p.kind != DirectoryProblem::Kind::kFilesMissing) return false;
  return true;
}

// A folder that fails as a whole returns at once with that single problem. Otherwise at most two
// are gathered: the read-only mount or the permissions, then the missing files.
std::vector<DirectoryProblem> CheckGameDirectory(platform::Disk* disk, const std::string& dir) {
  using Kind = DirectoryProblem::Kind;
  const std::string shown = platform::AbsolutePath(dir.empty() ? "." : dir);
  // The running user's name is asked of the system only for a problem's text.
  std::string userName;
  // Both lambdas capture locals by reference, so they must not outlive this call.
  auto user = [&]() -> const std::string& {
    if (userName.empty()) userName = platform::RunningUser();
    return userName;
  };
  const std::string install = "set it to the folder install.sh made";
  auto chownAdvice = [&] { return "chown -R " + user() + ": " + ShellWord(shown) + " (as root)"; };
  const platform::PathLook folder = Look(disk, dir.empty() ? "." : dir);
  if (!folder.found)
    return {{Kind::kNotAFolder,
             "the start-up directory " + shown + " is not a folder (" +
                 (folder.loop ? "a loop of symbolic links" : folder.error) + ")",
             install}};
  if (!folder.folder)
    return {{Kind::kNotAFolder,
             "the start-up directory " + shown + " is not a folder (it is a file)", install}};
  // Returning before the file lookups keeps a permission fault from also being told as missing
  // files.
  if (!folder.readable)
    return {{Kind::kNotWritable,
             "the game directory " + shown + " cannot be read by " + user() +
                 " (permission denied)",
             chownAdvice()}};

  std::vector<std::string> missing, unreadable, unwritable;
  int needed = 0;
  for (const ShippedFile& file : kShipped) {
    if (!file.needed) continue;
    ++needed;
    const auto path = Found(disk, dir, file.name);
    if (!path) {
      missing.push_back(file.name);
    } else if (!Look(disk, *path).readable) {
      unreadable.push_back(NameOf(*path));
    }
  }
  // One needed file found is enough to go on and list the rest; with none, the advice is to
  // correct the setting, not to copy 17 files into a wrong folder.
  if (static_cast<int>(missing.size()) == needed)
    return {{Kind::kNotAGameDirectory,
             "the start-up directory " + shown + " is not a game directory (no sysop.cfg)",
             install}};

  std::vector<DirectoryProblem> problems;
  // Permission findings are left out here, because chown cannot change anything on a read-only
  // mount.
  if (folder.readOnlyMount) {
    problems.push_back({Kind::kReadOnlyMount,
                        "the game directory " + shown +
                            " is on a file system mounted read-only: the game cannot save "
                            "anything",
                        "mount it read-write, or move the game directory to a disk that is "
                        "and set the start-up directory to it"});
  } else {
    for (const char* name : kMade) {
      const auto path = Found(disk, dir, name);
      if (path && !Look(disk, *path).writable) unwritable.push_back(NameOf(*path));
    }
    // Up to three findings share one problem, joined by "; ", because the same chown is the advice
    // for them all.
    std::string what;
    if (!folder.writable)
      what = "the game directory " + shown + " cannot be written by " + user() +
             " (" + folder.notWritable + ")";
    if (!unwritable.empty())
      what += (what.empty() ? "" : "; ") + std::to_string(unwritable.size()) +
              " of the files the game writes cannot be written by " + user() + ": " +
              Listed(unwritable);
    if (!unreadable.empty())
      what += (what.empty() ? "" : "; ") + std::to_string(unreadable.size()) +
              " game files cannot be read by " + user() + ": " + Listed(unreadable);
    if (!what.empty()) problems.push_back({Kind::kNotWritable, what, chownAdvice()});
  }
  if (!missing.empty()) {
    // The missing files by name: the share folder also holds contrib/,
    // which a copy of its "*" would stop at.
    const std::string share = ShareFolder();
    // With -n, cp leaves a file already there alone, so the sysop's own settings and scores
    // survive. With only sf4.dat missing it reads: cp -n /usr/share/spfort/sf4.dat /games/sf/
    std::string copy = "cp -n";
    for (const std::string& name : missing) copy += " " + ShellWord(share + "/" + name);
    problems.push_back({Kind::kFilesMissing,
                        std::to_string(missing.size()) + " of " + std::to_string(needed) +
                            " game files are missing from " + shown + ": " + Listed(missing),
                        copy + " " + ShellWord(shown) + "/"});
  }
  return problems;
}

}  // namespace gamedata
