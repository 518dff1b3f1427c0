// linux_services.h -- the Linux implementations of the platform services,
// one class each; LinuxPlatform (linux_platform.h) wires them together.
// Declared here so tests can use the ones that need no terminal (the disk).
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>

#include "platform/platform.h"

struct termios;

namespace terminal {
class ScreenModel;
}

namespace platform {

class KeyDecoder;
class WatchServer;

// The sysop's terminal, once attached to one. Without one nothing is
// written or read, but the screen model still follows what would have been
// written, and a watcher may lend the console a terminal for a while
// (watch_socket.h). At the end of the run the text of its last screen is
// printed again on the normal screen, so the program's last words (a
// farewell, an error) stay readable.
class LinuxConsole : public Console {
 public:
  LinuxConsole();
  ~LinuxConsole() override;
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  bool Present() const override { return present_; }
  void Write(std::string_view cp437) override;
  void MoveCursor(int row, int col) override;
  void SetTextRegion(int top, int bottom) override;
  void ShowCursor(bool visible) override;
  void Beep() override;
  std::optional<Key> ReadKey() override;
  uint16_t CellAt(int row, int col) const override;
  std::pair<int, int> CursorPosition() const override;
  void Suspend() override;
  void Resume() override;
  void Shadow(std::string_view cp437) override;
  void Blank() override;
  void Repaint() override;
  int InputFd() const override;
  void SayOnExit(std::string_view cp437) override;
  std::pair<int, int> Size() const override;
  void OfferToWatchers(int node, const std::string& caller,
                       int minutesInDoor) override;

  // Takes the terminal on `fd` (raw mode, the alternate screen showing the
  // model); `own` marks a descriptor the console opened itself, closed at
  // Detach and written with a bounded wait. False when fd is no terminal.
  bool Attach(int fd, bool own);
  void Detach();
  // Standard error is the caller's line: the last words are kept from it.
  void StderrIsCallers(bool yes) { stderrIsCallers_ = yes; }
  // For the clock's waits: keys are decoded (and Esc held back) here.
  KeyDecoder* Keys() { return keys_.get(); }
  // What was written goes to the terminal in one write, and to the model
  // in one feed: before every wait and when a few kilobytes have gathered
  // (the model is fed before it is read, too).
  void Flush();
  // The terminal's descriptor while it is left behind (-1 otherwise): a
  // wait also ends when it takes output again, and Flush() then redraws it.
  int StalledFd() const;
  // The sysop's terminal, for the shell's standard input, output and
  // error; -1 without one.
  int TerminalIn() const;
  int TerminalOut() const;

  // A terminal a watcher handed over: the console takes `fd` (closing it
  // when done) as its terminal, drawing the screen model on it. False,
  // with fd closed, when it is no terminal or the console has one. `term`
  // names its terminal type ("" for $TERM).
  bool Lend(int fd, const std::string& term);
  // The lent terminal back in its normal mode; the console goes on
  // without one and tells the watcher why.
  void GiveBack(const char* why);
  bool Lent() const { return lent_; }
  // The watch socket's descriptors (at most `room`), for the clock's
  // waits, and the work on them once one is ready. Never blocks.
  int WatchFds(int* fds, int room) const;
  void ServiceWatch();
  // The sysop's shell on the watcher's side, in its own session on its
  // own terminal; the exit status, or -1.
  int RunWatcherShell();

 private:
  void Emit(std::string_view cp437);       // for the terminal and the model
  void Unfed(std::string_view cp437) const;  // for the model alone
  void FeedModel() const;                  // the model catches up
  void ReprintLastScreen();            // the model's text, on the normal screen
  bool EnterRawMode();

  int fd_ = -1;
  bool own_ = false;
  int slot_ = -1;                      // in the raw-terminal registry
  std::unique_ptr<termios> saved_;     // its mode before
  bool stalled_ = false;               // output dropped until it drains
  bool lent_ = false;                  // fd_ is a watcher's terminal
  int lentFlags_ = -1;                 // its file flags before
  bool offerFailed_ = false;           // no watch socket could be made
  std::unique_ptr<WatchServer> watch_;
  bool present_ = false;
  bool suspended_ = false;
  bool cursorVisible_ = true;
  int regionTop_ = 1, regionBottom_ = 25;
  std::unique_ptr<terminal::ScreenModel> screen_;
  std::unique_ptr<KeyDecoder> keys_;
  std::string gathered_;               // UTF-8 not yet written
  // CP437 the model has not read yet: it reads it only when asked for a
  // cell, the cursor or a redraw, or when this much has gathered, so a
  // console nobody looks at costs an append per write.
  mutable std::string unfed_;
  static constexpr size_t kUnfedBytes = 1 << 20;
  std::string lastWords_;  // UTF-8, for standard error at the end
  bool stderrIsCallers_ = false;
};

// The system's local time; waits block in poll() on the console and the
// caller's port (either may be missing).
class LinuxClock : public Clock {
 public:
  explicit LinuxClock(LinuxConsole* console, Port* port = nullptr)
      : console_(console), port_(port) {}
  std::string DateText() override;
  std::string TimeText() override;
  int SecondOfDay() override;
  int MsOfDay() override;
  std::string IsoStampText() override;
  void Pause(int ticks, bool keyEndsIt) override;
  int WaitForInput(int timeoutMs) override;
  void WaitForLine(int timeoutMs) override;

 private:
  int Wait(int timeoutMs, bool input);
  LinuxConsole* console_;
  Port* port_;
};

class LinuxShell : public Shell {
 public:
  explicit LinuxShell(LinuxConsole* console) : console_(console) {}
  // The shell's standard input, output and error are the sysop's terminal,
  // never the descriptors the program was started with (in a door those
  // may be the caller's connection).
  int Run(const std::string& command) override;
  int ProcessId() override;
  bool ProcessRunning(int pid) override;

 private:
  LinuxConsole* console_;
};

// Runs $SHELL (or `command` through /bin/sh) and waits for it, the keys
// that interrupt its programs ignored meanwhile, as system() does. Its
// standard input, output and error are `in` and `out` (-1: the program's
// own); nothing else of the program's goes with it. The exit status
// (128 + signal), or -1.
int RunShellProcess(const std::string& command, int in = -1, int out = -1);

// The normal screen back on a terminal the door may have left in the
// alternate one: scrolling region, colours, cursor.
void ResetTerminalScreen(int fd);

// Seeds from the kernel's random source (getrandom). SPFORT_SEED, a
// decimal number, fixes the seed instead, for runs that must repeat.
class LinuxRandom : public RandomSource {
 public:
  uint64_t Seed() override;
};

// Files relative to the current directory (or absolute). A name that does
// not exist as written is matched part by part without regard to ASCII
// letter case; existing files keep the name they have.
class LinuxDisk : public Disk {
 public:
  std::optional<std::string> Find(const std::string& name) override;
  int Read(const std::string& name, std::string* bytes) override;
  int ReadRegular(const std::string& name, size_t limit, std::string* bytes,
                  bool* regular) override;
  int Replace(const std::string& name, std::string_view bytes) override;
  int Rewrite(const std::string& name, std::string_view bytes) override;
  void DeferFolderFlush(bool on) override;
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
  std::string FullPath(const std::string& name) override;
  PathLook Look(const std::string& name) override { return LookAtPath(name); }

  // The fileerr code of an errno value.
  static int ErrorCode(int err);

 private:
  // Find for a name known to be missing as written: the match of its
  // components without regard to case.
  std::optional<std::string> Match(const std::string& name);
  // op(path) (0 or errno) on the name as written, and, when nothing is
  // there (ENOENT, ENOTDIR), on the name Match finds: one system call for
  // a file named as it is on disk.
  template <typename Op>
  int AsFound(const std::string& name, Op op);
  // Opens the file as found (0666 under the umask when O_CREAT makes it:
  // under the name as written when no letter case of it is there). 0 or
  // errno.
  int OpenFound(const std::string& name, int flags, int* fd);
  // Replace (durable: each file's bytes and the rename reach the disk
  // before it returns) or Rewrite.
  int ReplaceFile(const std::string& name, std::string_view bytes, bool durable);
  bool deferFolderFlush_ = false;
  std::set<std::string> unflushedFolders_;  // renamed in while deferred
};

// The nodes' lock as an fcntl record lock on a file; held from Acquire to
// Release (or the end of the process).
class LinuxFileLock : public FileLock {
 public:
  LinuxFileLock() = default;
  ~LinuxFileLock() override;
  LinuxFileLock(const LinuxFileLock&) = delete;
  LinuxFileLock& operator=(const LinuxFileLock&) = delete;
  int Acquire(const std::string& name, int timeoutMs) override;
  void Release() override;

 private:
  int fd_ = -1;
};

}  // namespace platform
