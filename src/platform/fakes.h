// fakes.h -- in-memory twins of the platform services for tests. They keep
// what was written and sent, serve scripted input at given moments of a
// fake clock that only moves when the program waits, and fail on cue.
#pragma once

#include <cstdint>
#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace terminal {
class ScreenModel;
}

namespace platform {

class FakeClock;
class FakeFileLock;

// Milliseconds on the fake clock's time line (day 0 is the date set last).
using FakeMs = int64_t;
constexpr FakeMs kNow = -1;  // "available at once"

class FakeConsole : public Console {
 public:
  FakeConsole();
  ~FakeConsole() override;
  bool Present() const override { return present; }
  void Write(std::string_view cp437) override;
  void MoveCursor(int row, int col) override;
  void SetTextRegion(int top, int bottom) override;
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  void Beep() override { ++beeps; }
  std::optional<Key> ReadKey() override;
  uint16_t CellAt(int row, int col) const override;
  std::pair<int, int> CursorPosition() const override;
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Shadow(std::string_view cp437) override;
  void Blank() override;
  void Repaint() override;
  int InputFd() const override { return -1; }
  void SayOnExit(std::string_view cp437) override {
    saidOnExit.emplace_back(cp437);
  }
  std::pair<int, int> Size() const override { return size; }

  // Scripted keys, each available from moment `at` on.
  void PushKey(Key key, FakeMs at = kNow);
  void Type(std::string_view text, FakeMs at = kNow);  // ordinary keys
  bool KeyReady() const;                // a key is available now
  std::optional<FakeMs> NextKeyTime() const;
  // The characters of one row as the terminal shows them (CP437), trailing
  // blanks removed. The terminal is the screen model except after Blank,
  // until Repaint: CellAt reads the model.
  std::string RowText(int row) const;

  bool present = true;
  std::string written;  // every byte written, in order
  int beeps = 0;
  bool cursorVisible = true;
  int regionTop = 1, regionBottom = 25;
  int suspends = 0, resumes = 0;
  int blanks = 0, repaints = 0;
  std::string shadowed;  // every byte that reached the model only
  std::vector<std::string> saidOnExit;  // SayOnExit messages, in order
  std::pair<int, int> size{25, 80};  // rows, columns of the terminal
  FakeClock* clock = nullptr;

 private:
  void Emit(const std::string& utf8);  // to the model and the terminal

  struct Pending {
    Key key;
    FakeMs at;
  };
  std::deque<Pending> keys_;
  std::unique_ptr<terminal::ScreenModel> screen_;
  std::unique_ptr<terminal::ScreenModel> terminal_;
};

// The caller's line as a serial port or socket behaves: received bytes
// reach the line at their moments, and a Read takes everything that has
// arrived into the port's own buffer at once (as one read() of the
// descriptor does); a wait sees only the line, plus Holding(). Sent bytes
// go out while the line takes them: from `takesFrom` on (a caller who
// stops reading, an XOFF: later, or never).
class FakePort : public Port {
 public:
  int Open(int comPort, int irq, bool fossil) override;
  void Close() override { ++closes; isOpen = false; }
  bool Send(std::string_view bytes) override;
  std::optional<unsigned char> Read() override;
  bool CarrierLost() override { return carrierLost; }
  int InputFd() const override { return -1; }
  bool Holding() const override { return !received_.empty(); }
  size_t Unsent() const override { return unsent_.size(); }
  uint64_t Taken() const override { return taken_; }
  bool WriteMore() override;
  int OutputFd() const override { return -1; }
  bool Drain(int limitMs) override;

  void Push(std::string_view bytes, FakeMs at = kNow);
  bool ByteReady() const;  // bytes are on the line (or held) now
  bool LineReady() const;  // bytes are on the line, not read yet
  std::optional<FakeMs> NextByteTime() const;
  bool Takes() const;      // the line takes output now

  std::string sent;           // every byte the line took, in order
  std::vector<std::string> sends;  // one entry per Send call
  bool carrierLost = false;
  int dropCarrierOnRead = 0;  // the Nth Read drops the carrier (0: never)
  int dropCarrierOnSend = 0;  // the Nth Send drops the carrier (0: never)
  int openStatus = kDriverPresent;
  int opens = 0, closes = 0, reads = 0;
  int drains = 0;             // Drain calls
  bool isOpen = false;
  FakeMs takesFrom = kNow;    // the line takes nothing before this moment
  FakeClock* clock = nullptr;

 private:
  struct Pending {
    unsigned char byte;
    FakeMs at;
  };
  std::deque<Pending> bytes_;          // on the line
  std::deque<unsigned char> received_;  // read off it, held here
  std::string unsent_;
  uint64_t taken_ = 0;
  int sendCalls_ = 0;  // Send calls so far, failed ones included
};
constexpr FakeMs kNever = INT64_MAX / 2;  // a moment that never comes

class FakeClock : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
  int SecondOfDay() override;
  int MsOfDay() override;
  void Pause(int ticks, bool keyEndsIt) override;
  int WaitForInput(int timeoutMs) override;
  void WaitForLine(int timeoutMs) override;

  void SetDate(int year, int month, int day);
  void SetTime(int hour, int minute, int second);
  void Advance(FakeMs ms);
  FakeMs Now() const { return now_; }

  int pauses = 0;          // Pause calls
  FakeMs pausedMs = 0;     // time spent in Pause
  int waits = 0;           // WaitForInput calls
  int lineWaits = 0;       // WaitForLine calls
  FakeMs waitedMs = 0;     // time spent in WaitForInput
  // A WaitForInput that would pass this moment with no input at all throws
  // StuckWaiting, so a test whose script ran dry ends instead of looping.
  FakeMs giveUpAt = 7LL * 24 * 3600 * 1000;
  // Run as every Pause and WaitForInput begins: what the program shows
  // while it waits can be looked at there.
  std::function<void()> onWait;
  FakeConsole* console = nullptr;
  FakePort* port = nullptr;
  FakeFileLock* lock = nullptr;

 private:
  int year_ = 2024, month_ = 1, day_ = 8;  // a Monday
  FakeMs now_ = 12LL * 3600 * 1000;        // ms since midnight of day 0
};

struct StuckWaiting {};

class FakeShell : public Shell {
 public:
  int Run(const std::string& command) override {
    commands.push_back(command);
    return 0;
  }
  int ProcessId() override { return pid; }
  bool ProcessRunning(int id) override { return id == pid || running.count(id) != 0; }
  std::vector<std::string> commands;
  int pid = 4242;         // this program's
  std::set<int> running;  // the other processes of the machine
};

// Seeds counted up from `next`, so every session start gets another one.
class FakeRandom : public RandomSource {
 public:
  uint64_t Seed() override {
    ++seeds;
    return next++;
  }
  uint64_t next = 1;
  int seeds = 0;  // Seed calls
};

// Files held in memory. A path matches without regard to letter case (in
// every part, as the Linux disk finds it), the exact name first.
class FakeDisk : public Disk {
 public:
  std::optional<std::string> Find(const std::string& name) override;
  int Read(const std::string& name, std::string* bytes) override;
  int ReadRegular(const std::string& name, size_t limit, std::string* bytes,
                  bool* regular) override;
  int Replace(const std::string& name, std::string_view bytes) override;
  int Append(const std::string& name, std::string_view bytes) override;
  int Size(const std::string& name, int64_t* size) override;
  int ReadAt(const std::string& name, int64_t offset, size_t count,
             std::string* bytes) override;
  int WriteAt(const std::string& name, int64_t offset,
              std::string_view bytes) override;
  int Remove(const std::string& name) override;
  int CreateNew(const std::string& name, std::string_view bytes,
                bool ownerOnly) override;
  int List(const std::string& dir, std::vector<std::string>* names) override;
  int MakeDirectory(const std::string& dir) override;
  int Age(const std::string& name, int64_t* seconds) override;
  // "/game/" in front of a relative name.
  std::string FullPath(const std::string& name) override;
  // A file or folder it holds (the game directory "." always); `denied`
  // makes every one of them read-only to the running user.
  PathLook Look(const std::string& name) override;

  // The file's bytes ("" when missing) and whether it exists.
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const;
  void Put(const std::string& name, std::string_view bytes);

  std::map<std::string, std::string> files;
  std::set<std::string> folders;        // made by MakeDirectory
  std::set<std::string> ownerOnly;      // files CreateNew made mode 0600
  std::map<std::string, int64_t> ages;  // Age of a file (0 when not set)
  // Files that are no regular file (a FIFO, a symbolic link): listed and
  // found, never read by ReadRegular.
  std::set<std::string> specials;
  bool denied = false;
  std::vector<std::string> log;  // "read x", "replace x", "append x", ...
  // The Nth writing call (Replace, Append, WriteAt, Remove) fails with
  // failCode and changes nothing (0: never).
  int failWrite = 0;
  int failCode = fileerr::kDiskFull;
  int WritesSoFar() const { return writes_; }  // for a failWrite counted from now

 private:
  int writes_ = 0;
  bool WriteFails();
  std::map<std::string, std::string>::iterator Lookup(const std::string& name);
};

// The nodes' lock of one copy. Another node's hold can be staged; every
// wait for a person (WaitForInput, Pause) made while the lock is held is
// counted, since a step never holds it across one.
class FakeFileLock : public FileLock {
 public:
  int Acquire(const std::string& name, int timeoutMs) override;
  void Release() override;

  bool held = false;
  bool heldElsewhere = false;  // Acquire fails as if another node held it
  std::string name;            // the lock file of the last Acquire
  int acquires = 0, releases = 0;
  int lastTimeoutMs = 0;
  int waitsWhileHeld = 0;      // counted by the fake clock
  // Runs inside every successful Acquire: a test's stand-in for what other
  // nodes changed on disk while this one was between steps.
  std::function<void()> onAcquire;
};

// All fakes wired together, handed on as `services`.
struct FakePlatform {
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;
  FakeConsole console;
  FakePort port;
  FakeClock clock;
  FakeShell shell;
  FakeDisk disk;
  FakeRandom random;
  FakeFileLock lock;
  Services services;  // every fake above (no lines)
};

}  // namespace platform
