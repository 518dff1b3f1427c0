// doctor_files.cpp -- the installation check of the files the game's
// configuration names: spfort.cfg's names and drop-file path (the shipped
// placeholders marked as such), the bulletins of sysop.cfg, the folders of
// web.cfg, league.cfg with its key and its mailer's folders. Folders are
// judged by access() and their owner and mode: nothing is written there.
#include <optional>

#include "doctor/doctor_internal.h"
#include "gamedata/game_files.h"
#include "gamedata/game_directory.h"
#include "league/league.h"
#include "platform/inspect.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "terminal/text.h"

namespace doctor {

namespace {

using terminal::Trim;

// The shipped spfort.cfg's and sysop.cfg's values.
constexpr const char* kShippedDropFile = "/bbs/node1/DOOR.SYS";
// The check compares this with the second line of spfort.cfg after trimming, byte for byte, so
// "your bbs" in another letter case counts as a name the sysop chose.
constexpr const char* kShippedBbsName = "Your BBS";
constexpr const char* kShippedSysop[] = {"John", "Sysop"};
// Colour bulletin first, plain one second, the same order as `paths` in CheckBulletins, which
// compares the two arrays index by index.
constexpr const char* kShippedBulletins[] = {"spfort.ans", "spfort.asc"};

// The fixes are commands the sysop may paste into a shell, so a path in them goes through
// ShellWord, while a path in a finding's text goes through Quoted.
std::string Word(const std::string& path) { return gamedata::ShellWord(path); }

// Starts with its own space and is empty when the ownership is not known, so callers can append it
// straight after a quoted path and the sentence still reads.
std::string Whose(const std::string& path) {
  const platform::Ownership o = platform::OwnershipOf(path);
  return o.known ? " (" + o.owner + "'s, mode " + o.modeText + ")" : "";
}

// What keeps the running user from making a file at `path` (its folder
// missing or not writable, the file there and not writable), with the
// fix; nullopt when nothing does. `what` names the file for the sysop.
struct Blocked {
  // Both go into a Finding, `text` as the start of the sentence: the callers add a prefix or the
  // consequence to it and pass `fix` on unchanged.
  std::string text, fix;
};
// Looks at the folder first and the file last, and returns the first obstacle met, so the sysop
// gets one cause with one fix. The order matters: each later test takes for granted that the
// earlier ones passed. For the bare name "spfort.ans" the folder looked at is ".".
std::optional<Blocked> WriteBlocked(const std::string& what, const std::string& path) {
  const std::string user = platform::RunningUser();
  const std::string folder = Folder(path);
  const platform::PathLook dir = platform::LookAtPath(folder);
  // The chown belongs to the fix because a folder made by root would be root's, and the next run
  // would then stop at the test for a writable folder.
  if (!dir.found)
    return Blocked{what + " " + Quoted(path) + ": its folder " + Quoted(folder) +
                       " does not exist (" + dir.error + ")",
                   "mkdir -p " + Word(folder) + " && chown " + user + ": " + Word(folder) +
                       " (as root)"};
  if (!dir.folder)
    return Blocked{what + " " + Quoted(path) + ": " + Quoted(folder) + " is no folder",
                   "name a folder for it"};
  // Tested before the plain writable test, since on a read-only mount that one would advise a
  // chown, which cannot make the folder writable.
  if (dir.readOnlyMount)
    return Blocked{what + " " + Quoted(path) + ": its folder " + Quoted(folder) +
                       " is on a file system mounted read-only",
                   "name a folder on a disk mounted read-write"};
  if (!dir.writable)
    return Blocked{what + " " + Quoted(path) + ": its folder " + Quoted(folder) + Whose(folder) +
                       " cannot be written by " + user + " (" + dir.notWritable + ")",
                   "chown " + user + ": " + Word(folder) + " (as root)"};
  // A file that is not there yet is no obstacle: the folder has just been found writable, so the
  // file can be made. A file that is there must be writable itself, whatever its folder allows.
  const platform::PathLook file = platform::LookAtPath(path);
  if (file.found && !file.writable)
    return Blocked{what + " " + Quoted(path) + Whose(path) + " cannot be written by " + user +
                       " (" + file.notWritable + ")",
                   "chown " + user + ": " + Word(path) + " (as root)"};
  return std::nullopt;
}

}  // namespace

// Text from configuration files reaches the report through Shown, so a control byte in a path
// cannot act on the screen: a tab between a and b comes out as "a\x09b". A quote mark inside the
// text stays as it is.
std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

// Works on the text alone and does not look at the disk. "/bbs/node1/DOOR.SYS" gives "/bbs/node1",
// and "/spfort.ans" gives "/" rather than an empty string, which would name no folder.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Goes from the file's presence to its reading, its four lines, the names and last the drop-file
// path, and returns at the first stage that leaves nothing for the next to work on. A missing file
// is a plain detail and no finding, since a door entry can name the drop file itself.
void CheckSpfortCfg(platform::Disk& disk, Report& r, bool doorRun) {
  const auto cfg = disk.Find("SPFORT.CFG");
  if (!cfg) {
    r.Item("no spfort.cfg here: the door entry names the drop file itself, and the BBS's "
           "name comes from the drop file where it has one (spfort UTILITY, option 2, "
           "writes one)");
    return;
  }
  std::string bytes;
  // Read reports failure by its code and throws nothing here, so the code has to be tested before
  // `bytes` is used.
  if (const int code = disk.Read(*cfg, &bytes); code != platform::fileerr::kOk) {
    r.Problem(Shown(*cfg) + " cannot be read: error " + std::to_string(code),
              "chown " + platform::RunningUser() + ": " + Word(disk.FullPath(*cfg)) +
                  " (as root)");
    return;
  }
  std::vector<std::string> lines = terminal::TextLines(bytes);
  static const char* const kWhat[] = {"drop file", "BBS name", "sysop's first name",
                                      "sysop's last name"};
  for (size_t i = 0; i < 4; ++i)
    r.Item(Shown(*cfg) + " line " + std::to_string(i + 1) + " (" + kWhat[i] + "): " +
           (i < lines.size() ? Quoted(Trim(lines[i])) : std::string("MISSING")));
  // This return also guards the code below, which indexes lines[0] to lines[3] without another
  // test.
  if (lines.size() < 4) {
    r.Problem(Shown(*cfg) + " holds fewer than 4 lines: the door stops at it",
              "spfort UTILITY, option 2 (Make your SPFORT.CFG file)");
    return;
  }
  // Trimmed in place so that blanks around a value neither hide a placeholder from the comparisons
  // nor become part of the drop file's path.
  for (std::string& line : lines) line = Trim(line);
  const bool shippedName = lines[1] == kShippedBbsName;
  const bool shippedSysop = lines[2] == kShippedSysop[0] && lines[3] == kShippedSysop[1];
  if (shippedName || shippedSysop) {
    // The text stops at "placeholder" without a blank because the next piece supplies either the
    // plural "s" or a space: "placeholders "Your BBS" and "John Sysop"", or "placeholder "Your
    // BBS"".
    std::string text = "spfort.cfg still holds the shipped placeholder";
    if (shippedName && shippedSysop) {
      text += "s \"Your BBS\" and \"John Sysop\"";
    } else {
      text += shippedName ? " \"Your BBS\"" : " \"John Sysop\"";
    }
    r.Warn(text + ": callers and the web page see them",
           "spfort UTILITY, option 2 (Make your SPFORT.CFG file): your BBS's and your name");
  } else {
    r.Pass("spfort.cfg names the BBS " + Quoted(lines[1]) + " and its sysop " +
           Quoted(lines[2] + " " + lines[3]));
  }
  // The drop-file path matters only where the door entry names spfort.cfg
  // (a door run that did is checked by reading the drop file itself).
  if (doorRun) return;
  const std::string drop = lines[0];
  // A path with a percent sign, like the %f in the door entries, holds a code to be filled in at
  // the start of the door, so its absence under that literal name proves nothing.
  if (drop.find('%') != std::string::npos || disk.Find(drop)) return;
  r.Warn("spfort.cfg line 1 names the drop file " + Quoted(drop) +
             (drop == kShippedDropFile ? " (the shipped placeholder)" : "") +
             ", which does not exist: a door entry that names spfort.cfg instead of the drop "
             "file would stop there",
         "name the drop file in the door entry, as the entries below do; or spfort UTILITY, "
         "option 2");
}

// Judges both bulletins before it concludes, so two separate obstacles are both reported in one
// run. The closing pass or placeholder warning comes only when neither path was blocked.
void CheckBulletins(platform::Disk& disk, Report& r, bool gameDirWritable) {
  gamedata::SysopConfig cfg;
  try {
    cfg = gamedata::ReadSysopConfig(disk, 0);
  } catch (const platform::FileError&) {
    return;  // missing, unreadable or out of its form: the game directory's check says so
  }
  const std::string paths[2] = {cfg.colourBulletin, cfg.monoBulletin};
  static const char* const kWhat[] = {"the colour bulletin", "the plain bulletin"};
  // Made absolute so that a bare name, whose folder is ".", and a full path to the game directory
  // compare equal with it.
  const std::string here = platform::AbsolutePath(".");
  bool blocked = false;
  for (int i = 0; i < 2; ++i) {
    if (!gameDirWritable && platform::AbsolutePath(Folder(paths[i])) == here) {
      // The game directory's own problem, found above.
      r.Item(std::string(kWhat[i]) + " " + Quoted(paths[i]) + ": in the game directory");
      // Set although no finding is added here: without it the function would go on to say that the
      // bulletins can be written.
      blocked = true;
    } else if (auto b = WriteBlocked(kWhat[i], paths[i])) {
      r.Problem(b->text + ": the end of every session would fail", b->fix);
      blocked = true;
    } else {
      r.Item(std::string(kWhat[i]) + " " + Quoted(paths[i]) + ": " +
             (disk.Find(paths[i]) ? "there" : "not there yet") + ", can be written");
    }
  }
  if (blocked) return;
  // Both names must be the shipped ones. A sysop who has changed just one of them gets the pass,
  // as the file has clearly been edited.
  if (paths[0] == kShippedBulletins[0] && paths[1] == kShippedBulletins[1]) {
    r.Warn("the bulletins are made in the game directory (sysop.cfg's shipped spfort.ans and "
           "spfort.asc), where the BBS does not show them",
           "spfort UTILITY, option 3 (Make your SYSOP.CFG file): your BBS's bulletin paths");
  } else {
    r.Pass("the bulletins " + Quoted(paths[0]) + " and " + Quoted(paths[1]) +
           " can be written");
  }
}

// Tells three cases apart: an exception means web.cfg could not be read and is a problem, an empty
// optional means there is no such file and is a detail, and a value is checked path by path.
void CheckWebCfg(platform::Disk& disk, Report& r) {
  std::optional<gamedata::WebConfig> web;
  try {
    web = gamedata::ReadWebConfig(disk, 0);
  } catch (const platform::FileError& failure) {
    r.Problem("web.cfg cannot be read: error " + std::to_string(failure.code),
              "chown " + platform::RunningUser() + ": " + Word(disk.FullPath("web.cfg")) +
                  " (as root)");
    return;
  }
  if (!web) {
    r.Item("no web.cfg: no web page is made (spfort UTILITY, option 9, makes one)");
    return;
  }
  bool blocked = false;
  // The pairs hold references into `web`, which outlives the loop, so the paths are not copied.
  // The label travels with its path because WriteBlocked begins its text with it.
  for (const auto& [what, path] : {std::pair<const char*, const std::string&>{"the web page",
                                                                             web->page},
                                   {"the JSON feed", web->feed}}) {
    // An empty path means that this output is not asked for. Without the skip, Folder would turn
    // it into "." and the game directory would be judged for a file nobody wants.
    if (path.empty()) continue;
    if (auto b = WriteBlocked(what, path)) {
      r.Problem("web.cfg: " + b->text, b->fix);
      blocked = true;
    }
  }
  if (blocked) return;
  if (web->page.empty() && web->feed.empty()) {
    r.Item("web.cfg asks for no page and no feed");
  } else {
    // Builds one sentence from the parts in use: the page alone, the feed alone, or both with "
    // and " between them. The case of neither was taken out just above, so the sentence has a
    // subject.
    r.Pass("web.cfg: " + (web->page.empty() ? std::string() : "the page " + Quoted(web->page)) +
           (web->page.empty() || web->feed.empty() ? "" : " and ") +
           (web->feed.empty() ? std::string() : "the feed " + Quoted(web->feed)) +
           " can be written");
  }
}

// Opens the league as a session would and, if that fails, looks for the cause; if it succeeds, it
// goes on to the key's mode, the mail folders and the members' news. League::Members works on the
// opened board, so it must not be reached after a failed Open.
void CheckLeagueCfg(platform::Services& sys, Report& r) {
  platform::Disk& disk = *sys.disk;
  if (!disk.Find(league::kConfigFile)) {
    r.Item("no league.cfg: the board plays in no league");
    return;
  }
  const std::string user = platform::RunningUser();
  league::Board board;
  std::string error;
  // league.cfg and the key read as a session reads them: the members'
  // keys, this board's key and that it is the one league.cfg gives.
  if (!league::Open(sys, &board, &error)) {
    std::string text;
    if (std::string bytes; disk.Read(league::kConfigFile, &bytes) == platform::fileerr::kOk &&
                           league::ParseConfig(bytes, &board.config, &error)) {
      // league.cfg parses by itself here, so the key may be what stopped Open. An unreadable or
      // missing key gets its own fix; a key that is there and readable leaves the general
      // league.cfg problem below.
      const std::string key = board.config.keyFile;
      const platform::PathLook look = platform::LookAtPath(key);
      if (look.found && !look.readable) {
        r.Problem("the league's key " + Quoted(key) + Whose(key) + " cannot be read by " + user,
                  "chown " + user + ": " + Word(key) + " && chmod 600 " + Word(key) + " (as root)");
        return;
      }
      if (!look.found) {
        r.Problem("the league's key " + Quoted(key) + " does not exist",
                  "spfort LEAGUE KEYGEN (as " + user + "), then give the members the key line");
        return;
      }
    }
    r.Problem("league.cfg: " + Shown(error),
              "spfort UTILITY, option 10 (Make your LEAGUE.CFG file)");
    return;
  }
  const league::Config& c = board.config;
  // Cleared by the key test or a folder test, and read once at the end: the pass sentence vouches
  // for key and folders together, so one failure must withhold it.
  bool sound = true;
  const platform::Ownership key = platform::OwnershipOf(c.keyFile);
  // 077 masks the permission bits of group and others. Mode 0640 leaves 040 and is reported, mode
  // 0600 leaves 0 and passes.
  if (key.known && (key.mode & 077) != 0) {
    r.Problem("the league's key " + Quoted(c.keyFile) + Whose(c.keyFile) +
                  " can be read by others than its owner: anyone on this system could sign "
                  "for the board",
              "chmod 600 " + Word(c.keyFile));
    sound = false;
  }
  const std::pair<const char*, const std::string*> folders[] = {
      {"outbound", &c.outbound}, {"inbound", &c.inbound}};
  // The good case leaves through `continue`, so the line after the branches is reached by the
  // failing ones alone. A new branch for an acceptable folder must do the same or it will withhold
  // the pass.
  for (const auto& [what, path] : folders) {
    const platform::PathLook look = platform::LookAtPath(*path);
    std::string text = std::string("the league's ") + what + " folder " + Quoted(*path);
    if (!look.found) {
      r.Problem(text + " does not exist (" + look.error + ")",
                "mkdir -p " + Word(*path) + " && chown " + user + ": " + Word(*path) +
                    " (as root)");
    } else if (!look.folder) {
      r.Problem(text + " is no folder", "set league.cfg's " + std::string(what) +
                                            " line to the mailer's folder");
    } else if (!look.readable || !look.writable) {
      // A folder that can be neither read nor written is reported as "cannot be read"; the chown
      // in the fix is the same for either case.
      r.Problem(text + Whose(*path) + " cannot be " + (look.readable ? "written" : "read") +
                    " by " + user,
                "chown " + user + ": " + Word(*path) + " (as root)");
    } else {
      continue;
    }
    sound = false;
  }
  if (sound)
    r.Pass("league.cfg: the league " + Quoted(c.name) + " of " + std::to_string(c.members.size()) +
           " boards, this board " + league::AddressText(c.address) +
           "; its key is its owner's alone, the mailer's folders can be used");
  // A member whose packets stopped coming: the link to it is broken.
  for (const league::MemberNews& m : league::Members(board))
    if (!m.warning.empty())
      r.Warn("the league's member " + league::AddressText(m.address) + " " + Shown(m.warning),
             "spfort LEAGUE STATUS lists every member; mend the link in both boards' mailers");
}

}  // namespace doctor
