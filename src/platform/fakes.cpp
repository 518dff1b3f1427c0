// fakes.cpp -- the in-memory platform for tests: a console with a screen
// model and scripted keys, a port that records and can lose its carrier, a
// clock that moves only when the program waits, and a disk in a map.
#include "platform/fakes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace platform {
namespace {

// Scripted input is served in order, each item once the fake clock has
// reached its moment (kNow: at once).
template <typename Queue>
bool FrontReady(const Queue& queue, const FakeClock* clock) {
  // Only the front item is examined, so an early item pushed behind a later one waits for it.
  // Without a clock every queued item counts as ready.
  if (queue.empty()) return false;
  const FakeMs at = queue.front().at;
  return at == kNow || clock == nullptr || at <= clock->Now();
}

// May hand back kNow (-1) or a moment already past, so the clock clamps the result to its own time
// before moving there.
template <typename Queue>
std::optional<FakeMs> FrontTime(const Queue& queue) {
  if (queue.empty()) return std::nullopt;
  return queue.front().at;
}

constexpr FakeMs kDayMs = 24LL * 3600 * 1000;

// Folds the ASCII letters alone; every other byte, CP437 ones included, passes unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A name in the game directory as the fake disk keeps it: FullPath's
// "/game/" taken off again, so both names reach the same file.
std::string InGame(const std::string& name) {
  // "/game/A.DAT" becomes "A.DAT", but "/game" without the final slash stays as it is, which is
  // why Look tests for it by itself.
  return name.compare(0, 6, "/game/") == 0 ? name.substr(6) : name;
}

// The entry whose name matches without regard to letter case, the exact
// name first.
template <typename Map>
auto FindName(Map& files, const std::string& wanted) {
  // A template so that both the const map of Get and Has and the mutable one of Lookup fit. If
  // several names differ only in case and none is exact, the first in map order wins.
  const std::string name = InGame(wanted);
  auto exact = files.find(name);
  if (exact != files.end()) return exact;
  std::string key = Lower(name);
  for (auto it = files.begin(); it != files.end(); ++it)
    if (Lower(it->first) == key) return it;
  return files.end();
}

std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The PC timer ticks about 18.2 times a second. The whole span is rounded once, not tick by tick:
// 1 tick gives 55 ms, 18 ticks 989 ms and 91 ticks 5000 ms.
FakeMs TicksToMs(int ticks) {
  if (ticks <= 0) return 0;
  return static_cast<FakeMs>(std::llround(ticks * 1000.0 / 18.2));
}

}  // namespace

// ---- console ----------------------------------------------------------------

FakeConsole::FakeConsole()
    : screen_(std::make_unique<terminal::ScreenModel>()),
      terminal_(std::make_unique<terminal::ScreenModel>()) {}
// Defined here because the header only forward-declares ScreenModel, and unique_ptr needs the
// complete type to delete it.
FakeConsole::~FakeConsole() = default;

// Feeding both screens the same bytes keeps them in step; Shadow and Blank are what make them
// differ, each by feeding just one.
void FakeConsole::Emit(const std::string& utf8) {
  screen_->Feed(utf8);
  terminal_->Feed(utf8);
}

void FakeConsole::Write(std::string_view cp437) {
  written.append(cp437);
  Emit(terminal::Cp437ToUtf8(cp437));
}

void FakeConsole::Shadow(std::string_view cp437) {
  shadowed.append(cp437);
  screen_->FeedCp437(cp437);
}

void FakeConsole::Blank() {
  ++blanks;
  // Resets the scroll region and colours before clearing, then hides the cursor. cursorVisible and
  // the region fields keep their values, because Repaint needs them to restore the terminal.
  terminal_->Feed("\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?25l");
}

void FakeConsole::Repaint() {
  ++repaints;
  terminal_->Feed(screen_->Redraw(regionTop, regionBottom, cursorVisible));
}

void FakeConsole::MoveCursor(int row, int col) { Emit(CursorTo(row, col)); }

void FakeConsole::SetTextRegion(int top, int bottom) {
  regionTop = top;
  regionBottom = bottom;
  // Setting the scroll region homes the cursor, so ESC 7 saves its position and ESC 8 brings it
  // back. The literals are split because "\x1b7" would be read as one longer hex escape.
  Emit("\x1b" "7\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) +
       "r\x1b" "8");
}

std::optional<Key> FakeConsole::ReadKey() {
  // A key whose moment has not come stays queued, and the caller sees the same nullopt as for an
  // empty queue.
  if (!KeyReady()) return std::nullopt;
  Key k = keys_.front().key;
  keys_.pop_front();
  return k;
}

uint16_t FakeConsole::CellAt(int row, int col) const {
  return screen_->Cell(row, col);
}

std::pair<int, int> FakeConsole::CursorPosition() const {
  return screen_->Cursor();
}

void FakeConsole::PushKey(Key key, FakeMs at) { keys_.push_back({key, at}); }

void FakeConsole::Type(std::string_view text, FakeMs at) {
  // The cast keeps bytes above 127 from turning negative. All characters share one moment, so they
  // become available together.
  for (char c : text) PushKey(Key{static_cast<unsigned char>(c), 0}, at);
}

bool FakeConsole::KeyReady() const { return FrontReady(keys_, clock); }

std::optional<FakeMs> FakeConsole::NextKeyTime() const { return FrontTime(keys_); }

std::string FakeConsole::RowText(int row) const {
  return terminal_->RowText(row);
}

// ---- port -------------------------------------------------------------------

int FakePort::Open(int, int, bool) {
  ++opens;
  isOpen = true;
  return openStatus;
}

bool FakePort::Send(std::string_view bytes) {
  // Counted before the carrier is checked, so calls on a dead line count too. With
  // dropCarrierOnSend = 3, two sends are accepted and the third returns false without an entry in
  // `sends`.
  ++sendCalls_;
  if (carrierLost) return false;
  if (dropCarrierOnSend != 0 && sendCalls_ == dropCarrierOnSend) {
    carrierLost = true;
    return false;
  }
  sends.emplace_back(bytes);
  unsent_.append(bytes);
  // True means accepted, not gone out: while the line takes nothing, the bytes stay in unsent_ for
  // a later WriteMore or Drain.
  return WriteMore();
}

bool FakePort::Takes() const {
  return takesFrom == kNow || clock == nullptr || takesFrom <= clock->Now();
}

bool FakePort::WriteMore() {
  // Output still waiting when the carrier goes is thrown away and never reaches `sent` or taken_.
  // This is the one case that returns false; a line not yet taking output is no failure.
  if (carrierLost) {
    unsent_.clear();
    return false;
  }
  if (!Takes()) return true;
  sent += unsent_;
  taken_ += unsent_.size();
  unsent_.clear();
  return true;
}

bool FakePort::Drain(int limitMs) {
  ++drains;
  if (!WriteMore()) return false;
  if (unsent_.empty()) return true;
  // The line takes the rest at its moment, if that comes in time.
  if (clock != nullptr && takesFrom - clock->Now() <= limitMs) {
    clock->Advance(takesFrom - clock->Now());
    return WriteMore();
  }
  if (clock != nullptr) clock->Advance(limitMs);
  return false;
}

std::optional<unsigned char> FakePort::Read() {
  ++reads;
  // The drop takes effect within this same Read, and from then on bytes already held in received_
  // are no longer handed out either.
  if (dropCarrierOnRead != 0 && reads == dropCarrierOnRead) carrierLost = true;
  if (carrierLost) return std::nullopt;
  // One read of the line takes everything that has arrived.
  while (received_.empty() && LineReady()) {
    // One pass moves at most 512 bytes. Of 600 that are due, 88 stay on the line until the held
    // 512 have been read one by one.
    while (LineReady() && received_.size() < 512) {
      received_.push_back(bytes_.front().byte);
      bytes_.pop_front();
    }
  }
  if (received_.empty()) return std::nullopt;
  unsigned char b = received_.front();
  received_.pop_front();
  return b;
}

void FakePort::Push(std::string_view bytes, FakeMs at) {
  for (char c : bytes) bytes_.push_back({static_cast<unsigned char>(c), at});
}

bool FakePort::LineReady() const { return FrontReady(bytes_, clock); }

bool FakePort::ByteReady() const { return Holding() || LineReady(); }

std::optional<FakeMs> FakePort::NextByteTime() const { return FrontTime(bytes_); }

// ---- clock ------------------------------------------------------------------

namespace {
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Going through sys_days lets the offset roll over months and years: 8 January 2024 plus 30 days
// is 7 February.
year_month_day DateOfDay(int year, int month, int day, int64_t dayOffset) {
  sys_days base{std::chrono::year{year} / std::chrono::month(month) /
                std::chrono::day(day)};
  return year_month_day{base + std::chrono::days{dayOffset}};
}
}  // namespace

std::string FakeClock::DateText() {
  year_month_day d = DateOfDay(year_, month_, day_, now_ / kDayMs);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d",
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()),
                static_cast<int>(d.year()));
  return buf;
}

std::string FakeClock::TimeText() {
  // Whole seconds of the day, split for display: 45296 becomes 12:34:56.
  int s = SecondOfDay();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60,
                s % 60);
  return buf;
}

int FakeClock::SecondOfDay() { return MsOfDay() / 1000; }

int FakeClock::MsOfDay() { return static_cast<int>(now_ % kDayMs); }

void FakeClock::Pause(int ticks, bool keyEndsIt) {
  // Runs before any time is computed, so keys the callback pushes, or time it advances, count for
  // this very pause.
  if (onWait) onWait();
  ++pauses;
  if (lock != nullptr && lock->held) ++lock->waitsWhileHeld;
  FakeMs until = now_ + TicksToMs(ticks);
  if (keyEndsIt && console != nullptr) {
    // A key already waiting ends the pause with no time spent. It is left in the queue for
    // ReadKey.
    if (console->KeyReady()) return;
    std::optional<FakeMs> next = console->NextKeyTime();
    // A key due during the pause cuts it short: an 18-tick pause with a key due after 400 ms lasts
    // 400, not 989. The max keeps the clock from running backwards.
    if (next && *next < until) until = std::max(*next, now_);
  }
  pausedMs += until - now_;
  now_ = until;
}

int FakeClock::WaitForInput(int timeoutMs) {
  if (onWait) onWait();
  ++waits;
  if (lock != nullptr && lock->held) ++lock->waitsWhileHeld;
  // As the Linux wait: decoded keys, bytes the port holds and bytes on the
  // line end it; a line that dropped wakes it, as a hang-up does.
  auto ready = [this] {
    return (console != nullptr && console->KeyReady() ? kKeyInput : 0) |
           (port != nullptr && (port->Holding() || port->LineReady() || port->carrierLost)
                ? kPortInput
                : 0);
  };
  // Input that is already there returns before the clock moves, so neither a timeout nor
  // StuckWaiting comes into play.
  if (int now = ready(); now != 0) return now;
  // A negative timeout means no limit. It starts one past giveUpAt, so unless a scripted event
  // brings `until` forward, the check below throws.
  FakeMs until = timeoutMs >= 0 ? now_ + timeoutMs : giveUpAt + 1;
  auto sooner = [&](std::optional<FakeMs> next) {
    if (next.has_value() && next.value() < until) until = std::max(next.value(), now_);
  };
  if (console != nullptr) sooner(console->NextKeyTime());
  if (port != nullptr) sooner(port->NextByteTime());
  // Output waiting for the line goes out when the line takes it, and that
  // ends the wait.
  const bool lineWakes = port != nullptr && port->Unsent() > 0 && port->takesFrom < until;
  if (lineWakes) until = std::max(port->takesFrom, now_);
  // Thrown before now_ and waitedMs change, though the call has already been counted in `waits`.
  if (until > giveUpAt) throw StuckWaiting{};
  waitedMs += until - now_;
  now_ = until;
  // Must follow the clock's move, since the port compares takesFrom with the new time. The result
  // can be 0 here, either because time ran out or because only output went out.
  if (port != nullptr) port->WriteMore();
  return ready();
}

void FakeClock::WaitForLine(int timeoutMs) {
  if (onWait) onWait();
  ++lineWaits;
  if (lock != nullptr && lock->held) ++lock->waitsWhileHeld;
  // Waits for output alone; keys and received bytes do not end it. With nothing unsent or the
  // carrier gone there is nothing to wait for.
  if (port == nullptr || port->carrierLost || port->Unsent() == 0) return;
  // The same limits as in WaitForInput, and the time goes into the same waitedMs. An endless wait
  // on a port with takesFrom = kNever ends in StuckWaiting.
  FakeMs until = timeoutMs >= 0 ? now_ + timeoutMs : giveUpAt + 1;
  if (port->takesFrom < until) until = std::max(port->takesFrom, now_);
  if (until > giveUpAt) throw StuckWaiting{};
  waitedMs += until - now_;
  now_ = until;
  port->WriteMore();
}

void FakeClock::SetDate(int year, int month, int day) {
  year_ = year;
  month_ = month;
  day_ = day;
  // The new date becomes day 0, so elapsed days are dropped and the time of day stays. Scripted
  // moments are not shifted along, so input scheduled for a later day lies further ahead
  // afterwards.
  now_ %= kDayMs;
}

void FakeClock::SetTime(int hour, int minute, int second) {
  // The division drops the time of day but keeps the day count; 13:05:00 then adds 47,100,000 ms.
  // This can set the clock back, and input that was due may then have to wait again.
  now_ = now_ / kDayMs * kDayMs + (hour * 3600LL + minute * 60 + second) * 1000;
}

void FakeClock::Advance(FakeMs ms) { now_ += std::max<FakeMs>(ms, 0); }

// ---- disk -------------------------------------------------------------------

std::map<std::string, std::string>::iterator FakeDisk::Lookup(
    const std::string& name) {
  return FindName(files, name);
}

// Counts as well as tests, so a writing method calls it exactly once, before changing anything.
// Only the call numbered failWrite fails and later ones succeed; to fail the second write from
// now, set failWrite to WritesSoFar() + 2.
bool FakeDisk::WriteFails() {
  ++writes_;
  return failWrite != 0 && writes_ == failWrite;
}

std::optional<std::string> FakeDisk::Find(const std::string& name) {
  auto it = Lookup(name);
  if (it == files.end()) return std::nullopt;
  // Gives the name as stored, which may differ in case from the one asked for.
  return it->first;
}

int FakeDisk::Read(const std::string& name, std::string* bytes) {
  // Logged before the lookup, with the name as the caller gave it, so failed attempts show up too.
  log.push_back("read " + name);
  auto it = Lookup(name);
  if (it == files.end()) return fileerr::kNotFound;
  *bytes = it->second;
  return fileerr::kOk;
}

// Returns up to limit + 1 bytes, so the caller can tell a file that is too long from one that just
// fits: with a limit of 10, a 25-byte file yields 11 bytes.
int FakeDisk::ReadRegular(const std::string& name, size_t limit, std::string* bytes,
                          bool* regular) {
  log.push_back("read " + name);
  *regular = false;
  auto it = files.find(InGame(name));  // named exactly
  if (it == files.end()) return fileerr::kNotFound;
  // A special file is no error: the result is kOk with `regular` false and `bytes` untouched, so
  // callers must check `regular` first.
  if (specials.count(it->first) != 0) return fileerr::kOk;
  *regular = true;
  *bytes = it->second.substr(0, limit + 1);
  return fileerr::kOk;
}

int FakeDisk::Replace(const std::string& name, std::string_view bytes) {
  log.push_back("replace " + name);
  if (WriteFails()) return failCode;
  Put(name, bytes);
  return fileerr::kOk;
}

int FakeDisk::Append(const std::string& name, std::string_view bytes) {
  log.push_back("append " + name);
  if (WriteFails()) return failCode;
  auto it = Lookup(name);
  if (it == files.end())
    files[InGame(name)] = std::string(bytes);
  else
    it->second.append(bytes);
  return fileerr::kOk;
}

int FakeDisk::Size(const std::string& name, int64_t* size) {
  log.push_back("size " + name);
  auto it = Lookup(name);
  if (it == files.end()) return fileerr::kNotFound;
  *size = static_cast<int64_t>(it->second.size());
  return fileerr::kOk;
}

int FakeDisk::ReadAt(const std::string& name, int64_t offset, size_t count,
                     std::string* bytes) {
  log.push_back("readat " + name);
  auto it = Lookup(name);
  if (it == files.end()) return fileerr::kNotFound;
  if (offset < 0) return fileerr::kBadName;
  const std::string& f = it->second;
  // substr throws when started past the end, hence the clamp. In a 10-byte file, offset 8 with
  // count 5 gives 2 bytes, and offset 20 gives an empty string and kOk.
  size_t start = std::min(static_cast<size_t>(offset), f.size());
  *bytes = f.substr(start, count);
  return fileerr::kOk;
}

int FakeDisk::WriteAt(const std::string& name, int64_t offset,
                      std::string_view bytes) {
  log.push_back("writeat " + name);
  if (offset < 0) return fileerr::kBadName;
  if (WriteFails()) return failCode;
  auto it = Lookup(name);
  if (it == files.end()) it = files.emplace(InGame(name), std::string()).first;
  std::string& f = it->second;
  size_t end = static_cast<size_t>(offset) + bytes.size();
  // A gap is filled with zero bytes: 3 bytes written at offset 6 of a 4-byte file make it 9 long,
  // with zeros at 4 and 5. A longer file keeps its tail.
  if (f.size() < end) f.resize(end, '\0');
  f.replace(static_cast<size_t>(offset), bytes.size(), bytes);
  return fileerr::kOk;
}

int FakeDisk::Remove(const std::string& name) {
  log.push_back("remove " + name);
  if (WriteFails()) return failCode;
  auto it = Lookup(name);
  // Removing a file that does not exist succeeds, but still counts as a write.
  if (it != files.end()) files.erase(it);
  return fileerr::kOk;
}

int FakeDisk::CreateNew(const std::string& name, std::string_view bytes,
                        bool privateFile) {
  log.push_back("create " + name);
  // Checked before WriteFails, so a name clash does not use up a counted write. Names differing
  // only in case clash as well.
  if (Lookup(name) != files.end()) return fileerr::kFileExists;
  if (WriteFails()) return failCode;
  files[InGame(name)] = std::string(bytes);
  if (privateFile) ownerOnly.insert(InGame(name));
  return fileerr::kOk;
}

int FakeDisk::List(const std::string& dir, std::vector<std::string>* names) {
  log.push_back("list " + dir);
  std::string prefix = dir;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  bool exists = prefix.empty() || prefix == "." || folders.count(prefix) != 0;
  // The trailing slash keeps "saves" from matching "saves2/x"; the game directory gets an empty
  // prefix, which matches every path.
  prefix = prefix.empty() || prefix == "." ? "" : prefix + "/";
  // Its files and its folders: those made, and those files lie in.
  std::set<std::string> found;
  // Keeps just the first part below the directory: listing "a" turns "a/b/c.txt" into "b". The set
  // merges repeats, and a single file inside proves the folder exists even if it was never made.
  auto take = [&](const std::string& path) {
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return;
    exists = true;
    const std::string rest = path.substr(prefix.size());
    found.insert(rest.substr(0, rest.find('/')));
  };
  for (const auto& [name, bytes] : files) take(name);
  for (const std::string& folder : folders) take(folder);
  names->assign(found.begin(), found.end());
  return exists ? fileerr::kOk : fileerr::kNotFound;
}

int FakeDisk::MakeDirectory(const std::string& dir) {
  log.push_back("mkdir " + dir);
  if (WriteFails()) return failCode;
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Adds each parent first: "a/b/c" records "a", "a/b" and then the whole path. The search starts
  // at 1 so that a leading slash does not produce an empty folder name.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    folders.insert(path.substr(0, at));
  folders.insert(path);
  return fileerr::kOk;
}

int FakeDisk::Age(const std::string& name, int64_t* seconds) {
  auto it = Lookup(name);
  if (it == files.end()) return fileerr::kNotFound;
  auto age = ages.find(it->first);
  *seconds = age == ages.end() ? 0 : age->second;
  return fileerr::kOk;
}

std::string FakeDisk::FullPath(const std::string& name) {
  return !name.empty() && name[0] == '/' ? name : "/game/" + name;
}

PathLook FakeDisk::Look(const std::string& name) {
  PathLook look;
  const std::string path = InGame(name);
  const bool file = Lookup(path) != files.end();
  bool folder = path.empty() || path == "." || path == "/game" || folders.count(path) != 0;
  // rfind from position 0 is a prefix test, so a folder also exists when some file lies below it,
  // whatever the letter case.
  for (const auto& [held, bytes] : files)
    if (!folder && Lower(held).rfind(Lower(path) + "/", 0) == 0) folder = true;
  if (!file && !folder) {
    look.error = "No such file or directory";
    return look;
  }
  look.found = true;
  // If a name is both a file and a folder, the file wins.
  look.folder = folder && !file;
  look.readable = true;
  look.writable = !denied;
  if (denied) look.notWritable = "Permission denied";
  return look;
}

std::string FakeDisk::Get(const std::string& name) const {
  auto it = FindName(files, name);
  // A missing file and an empty one look alike here; Has tells them apart.
  return it == files.end() ? std::string() : it->second;
}

bool FakeDisk::Has(const std::string& name) const {
  return FindName(files, name) != files.end();
}

void FakeDisk::Put(const std::string& name, std::string_view bytes) {
  // An existing entry keeps its stored spelling, so writing "save.dat" over "SAVE.DAT" does not
  // create a second file.
  auto it = Lookup(name);
  if (it == files.end())
    files[InGame(name)] = std::string(bytes);
  else
    it->second = std::string(bytes);
}

// ---- lock ---------------------------------------------------------------------

int FakeFileLock::Acquire(const std::string& lockName, int timeoutMs) {
  name = lockName;
  lastTimeoutMs = timeoutMs;
  // Fails at once, without letting the fake clock run for the timeout; the name and timeout are
  // recorded even so.
  if (heldElsewhere) return fileerr::kTimedOut;
  ++acquires;
  // Set before onAcquire runs, so the callback already sees the lock as held.
  held = true;
  if (onAcquire) onAcquire();
  return fileerr::kOk;
}

void FakeFileLock::Release() {
  // A Release without a hold is ignored and not counted.
  if (!held) return;
  ++releases;
  held = false;
}

// ---- the whole platform -----------------------------------------------------

FakePlatform::FakePlatform() {
  // Console and port ask the clock what is due, and the clock asks them for their next event, so
  // all must share this one clock. The pointers lead to sibling members, which is why the struct
  // cannot be copied.
  console.clock = &clock;
  port.clock = &clock;
  clock.console = &console;
  clock.port = &port;
  clock.lock = &lock;
  services = Services{&console, &port, &clock, &shell, &disk};
  services.random = &random;
  services.lock = &lock;
}

FakePlatform::~FakePlatform() = default;

}  // namespace platform
