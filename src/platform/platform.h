// platform.h -- every service that touches the operating system: the sysop's
// console, the caller's port, the clock, the shell and the game directory.
// Each has a Linux implementation (linux_*.cpp) and an in-memory twin
// (fakes.h) so the door and the game run in tests without a terminal, a
// modem or a real clock. Nothing outside src/platform/ includes a system
// header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "terminal/keys.h"

namespace platform {

// A key of the local keyboard and the scan codes of its extended keys.
using terminal::Key;
namespace scan = terminal::scan;

// The sysop's terminal. Text is code page 437 bytes with ANSI sequences;
// the terminal receives it as UTF-8 and an 80x25 screen model keeps a copy
// that can be read back cell by cell.
class Console {
 public:
  virtual ~Console() = default;
  // False when there is no terminal: every call below is then a no-op.
  virtual bool Present() const = 0;
  virtual void Write(std::string_view cp437) = 0;
  virtual void MoveCursor(int row, int col) = 0;  // 1-based
  // Limits scrolling to rows top..bottom (DECSTBM); the rows outside keep
  // their contents while the region scrolls.
  virtual void SetTextRegion(int top, int bottom) = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual void Beep() = 0;
  // The next key, if one is waiting. Never blocks.
  virtual std::optional<Key> ReadKey() = 0;
  // CP437 character in the low byte, PC attribute in the high byte
  // (foreground bits 0-3, background bits 4-6, blink bit 7).
  virtual uint16_t CellAt(int row, int col) const = 0;
  virtual std::pair<int, int> CursorPosition() const = 0;  // row, col
  // Back to the terminal's normal mode (for the sysop's shell) and again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // While the sysop has the display switched off: Shadow feeds the screen
  // model only, so it goes on holding the caller's screen; Blank clears the
  // terminal (scroll region, colours, cursor hidden) and leaves the model
  // alone; Repaint draws the terminal afresh from the model.
  virtual void Shadow(std::string_view cp437) = 0;
  virtual void Blank() = 0;
  virtual void Repaint() = 0;
  // File descriptor to wait on for keys, or -1.
  virtual int InputFd() const = 0;
  // A message the program ends on (a failure of the utility, say): kept
  // and written to standard error once the terminal is given back at the
  // end of the run, where it stays readable.
  virtual void SayOnExit(std::string_view cp437) = 0;
  // Rows and columns of the terminal.
  virtual std::pair<int, int> Size() const { return {25, 80}; }
  // A console without a terminal of its own offers the session to the
  // sysop's `spfort WATCH` as node `node`; called again, it brings the
  // caller's name and minutes in the door up to date. Elsewhere a no-op.
  virtual void OfferToWatchers(int /*node*/, const std::string& /*caller*/,
                               int /*minutesInDoor*/) {}
};

// The caller's connection.
class Port {
 public:
  virtual ~Port() = default;
  // Opens port comPort (0 opens nothing). Returns the driver status; a
  // FOSSIL-style driver answers kDriverPresent.
  virtual int Open(int comPort, int irq, bool fossil) = 0;
  virtual void Close() = 0;
  // Queues the bytes behind any still unsent and writes as much as the
  // line takes now; never waits for the line (a wait writes the rest as
  // the line takes it). Returns false when the carrier dropped (the unsent
  // bytes are dropped).
  virtual bool Send(std::string_view bytes) = 0;
  // The next received byte, if any. Never blocks.
  virtual std::optional<unsigned char> Read() = 0;
  virtual bool CarrierLost() = 0;
  // File descriptor to wait on for received bytes, or -1.
  virtual int InputFd() const = 0;
  // Received bytes already read off the line and held here: Read gives
  // them without the descriptor, so a wait that polled only the
  // descriptor would sleep past them.
  virtual bool Holding() const = 0;
  // Bytes sent that the line has not taken yet.
  virtual size_t Unsent() const = 0;
  // Bytes the line has taken since the port was made (it grows while the
  // caller reads).
  virtual uint64_t Taken() const = 0;
  // Writes as much of the unsent bytes as the line takes now; never
  // waits. False when the carrier dropped.
  virtual bool WriteMore() = 0;
  // File descriptor to wait on for room in the line while bytes are
  // unsent; -1 when nothing waits (or there is no descriptor).
  virtual int OutputFd() const = 0;
  // Waits at most limitMs until the unsent bytes, and those the line
  // itself still holds, have left for the caller. False when they had not
  // by then (or the carrier dropped). For the end of the run.
  virtual bool Drain(int limitMs) = 0;
};
constexpr int kDriverPresent = 0x1954;

// What Clock::WaitForInput found.
constexpr int kKeyInput = 1, kPortInput = 2, kAnyInput = 3;

// Where the caller and the sysop are, as start-up learns it from the
// command line and the drop file.
struct LineRequest {
  bool stdio = false;    // "/FD": the caller is on standard input and output
  int commType = -1;     // DOOR32.SYS line 1 (0 local/stdio, 1 serial,
                         // 2 telnet); -1 for the other drop files
  int commHandle = -1;   // DOOR32.SYS line 2
  bool local = false;    // nobody is on the line: the session is the sysop's
  int comPort = 0;       // the drop file's COM port
  bool provisional = false;  // the drop file is not read yet: the caller
                             // may be on any line
};

// Settles the caller's connection (which the port then opens) and the
// sysop's terminal. May be called again when more is known.
class Lines {
 public:
  virtual ~Lines() = default;
  virtual void Settle(const LineRequest& request) = 0;
  // Once settled: the caller is on the socket a DOOR32.SYS of comm type 0
  // names, standard input and output being no line of his (WWIV's exec
  // mode "none").
  virtual bool OnInheritedSocket() const { return false; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string DateText() = 0;  // mm-dd-yyyy
  virtual std::string TimeText() = 0;  // hh:mm:ss
  virtual int SecondOfDay() = 0;       // hours*3600 + minutes*60 + seconds
  // The moment as ISO 8601 with the local time's offset from UTC,
  // "yyyy-mm-ddThh:mm:ss+hh:mm", read once (the date and the time of one
  // second). A clock that knows no time zone keeps UTC.
  virtual std::string IsoStampText() {
    const std::string d = DateText(), t = TimeText();
    if (d.size() != 10) return d + "T" + t + "+00:00";
    return d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2) + "T" + t + "+00:00";
  }
  int MinuteOfDay() { return SecondOfDay() / 60; }
  // Milliseconds since midnight; SecondOfDay() is this divided by 1000.
  virtual int MsOfDay() { return SecondOfDay() * 1000; }
  // A pause of `ticks` ticks of the PC timer (18.2 per second). With
  // keyEndsIt a key on the local keyboard ends it early (the key stays
  // waiting). Sleeps; never spins.
  virtual void Pause(int ticks, bool keyEndsIt) = 0;
  // Blocks, in one poll() over every input, until the local keyboard or
  // the caller's port has input, or timeoutMs passes (a negative one
  // never does). The one place the
  // door waits for a person. Keys already decoded and bytes the port
  // already holds end it at once, before any poll. Output the caller's
  // line has not taken yet is written meanwhile as the line takes it (a
  // wait ends when it took some). Returns which may have input
  // (kKeyInput, kPortInput; both after a signal, 0 when the time ran out
  // or the line took output): the others need not be looked at before
  // the next wait.
  virtual int WaitForInput(int timeoutMs) = 0;
  // Blocks until the caller's line takes more of the output waiting for
  // it (written then), the line drops, or timeoutMs passes. The keyboard
  // and the caller's input are not looked at: their bytes wait for the
  // next WaitForInput. The watch socket and the sysop's screen are served
  // as in WaitForInput.
  virtual void WaitForLine(int timeoutMs) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the sysop's interactive shell (or `command` when not empty) with
  // the terminal in its normal mode. Returns the exit status.
  virtual int Run(const std::string& command) = 0;
  // This program's process id, and whether a process of an id runs on
  // this machine (the owner a busy flag names).
  virtual int ProcessId() = 0;
  virtual bool ProcessRunning(int pid) = 0;
};

// Seeds for the game's random generator.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A seed no caller can foresee, from the system's random source; or the
  // fixed seed a test asked for.
  virtual uint64_t Seed() = 0;
};

// Error codes of the file system, as the error trap names them.
namespace fileerr {
constexpr int kOk = 0;
constexpr int kTimedOut = 24;  // the nodes' lock not had in time
constexpr int kNotFound = 53;
constexpr int kIoError = 57;
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kPastEnd = 62;
constexpr int kBadName = 64;
constexpr int kDenied = 70;
constexpr int kAccess = 75;
constexpr int kPathNotFound = 76;
}  // namespace fileerr
// A code in words for a sysop's message ("permission denied").
std::string FileErrorWords(int code);

// Files of the game directory (the current directory) and of paths the
// sysop configured. A path is opened as written when it exists; otherwise
// each of its components is matched without regard to letter case. Every
// call returns 0 or one of the fileerr codes.
class Disk {
 public:
  virtual ~Disk() = default;
  // The name as it exists on disk (case-insensitive match), if any.
  virtual std::optional<std::string> Find(const std::string& name) = 0;
  bool Exists(const std::string& name) { return Find(name).has_value(); }
  virtual int Read(const std::string& name, std::string* bytes) = 0;
  // Reads a file that another program put there (a mailer's inbound):
  // only a regular file, named exactly, opened without following a
  // symbolic link and without waiting (a FIFO never holds the program),
  // and at most `limit` + 1 bytes of it, so a longer file shows as longer
  // than the limit. For anything else (a link, a FIFO, a device, a
  // folder) *regular is false and nothing is read.
  virtual int ReadRegular(const std::string& name, size_t limit, std::string* bytes,
                          bool* regular) = 0;
  // Replaces the whole file: written to a new file beside it and renamed
  // over the old one, so a failure never leaves half a file. A symbolic
  // link is written through (the new file goes beside the file it points
  // to). Outside the game directory, a writable file in a folder where no
  // new file may be made is written in place. A file that holds these
  // bytes already is left as it is (no new file, its time kept), and only
  // flushed to the disk.
  virtual int Replace(const std::string& name, std::string_view bytes) = 0;
  // Replace for a file the program makes again from its other files at
  // each change (the bulletins): the same rename into place, but not
  // waited onto the disk, so a step holding the nodes' lock does not wait
  // for it. After a crash the old file, or an empty one, may stand until
  // the next change writes it again.
  virtual int Rewrite(const std::string& name, std::string_view bytes) {
    return Replace(name, bytes);
  }
  // Replace is durable when it returns: the new bytes and then the rename
  // (with its folder) are on the disk. While deferred, the folder's flush
  // is left for the end of the deferral (on = false), which flushes each
  // folder renamed in once: a step holding the nodes' lock defers it to
  // after the lock is let go, so no other node waits for it.
  virtual void DeferFolderFlush(bool on) { (void)on; }
  // Appends, creating the file when missing.
  virtual int Append(const std::string& name, std::string_view bytes) = 0;
  // Record access for binary files; WriteAt creates the file when missing.
  virtual int Size(const std::string& name, int64_t* size) = 0;
  virtual int ReadAt(const std::string& name, int64_t offset, size_t count,
                     std::string* bytes) = 0;
  virtual int WriteAt(const std::string& name, int64_t offset,
                      std::string_view bytes) = 0;
  // Deletes the file; a missing file is not an error.
  virtual int Remove(const std::string& name) = 0;
  // Makes a new file with these bytes, written whole and flushed to the
  // disk, or fails with kFileExists when the name is taken (O_EXCL: of two
  // programs making it at once, one wins). ownerOnly: readable by the
  // owner alone (mode 0600), for a secret key.
  virtual int CreateNew(const std::string& name, std::string_view bytes,
                        bool ownerOnly) = 0;
  // The names in a folder (no "." and ".."), in no particular order.
  virtual int List(const std::string& dir, std::vector<std::string>* names) = 0;
  // Makes the folder and the folders above it that are missing; one that
  // exists is no error.
  virtual int MakeDirectory(const std::string& dir) = 0;
  // Seconds since the file was last changed.
  virtual int Age(const std::string& name, int64_t* seconds) = 0;
  // The name as an absolute path (the game directory's own path in front
  // of a relative one), for a mailer that runs elsewhere.
  virtual std::string FullPath(const std::string& name) = 0;
  // What the system says of the path for the running user: there, a
  // folder, readable, writable, on a read-only mount. Only looks.
  virtual PathLook Look(const std::string& name) = 0;
};

// The lock that copies of the program on several nodes of one BBS take
// turns with: each read-modify-write step of the game's data files holds it
// (an advisory lock on a file of the game directory, so it holds on a
// network file system too). Within one copy, nesting is the caller's
// business: the lock is either held or not.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // Takes the lock on the file `name` (made when missing), waiting at most
  // timeoutMs for another copy to let it go. 0, or a fileerr code:
  // kTimedOut when it was not had in time.
  virtual int Acquire(const std::string& name, int timeoutMs) = 0;
  virtual void Release() = 0;
  // The steps of this copy that hold the lock now, one inside another;
  // the outermost takes and lets go of it (kept by gamedata's DataLock).
  int holders = 0;
};

// A file operation that failed: the code above and the line reference of
// the place that failed. Thrown by the modules that read and write files;
// the game hands it to its error trap, the utility prints it plainly.
struct FileError {
  int code;
  int line;
  std::string what;  // "reading sysop.cfg" and the like, for plain messages
};

// The services a run works on, handed to whatever needs them: main() makes
// the Linux ones, tests the fakes.
struct Services {
  Console* console = nullptr;
  Port* port = nullptr;
  Clock* clock = nullptr;
  Shell* shell = nullptr;
  Disk* disk = nullptr;
  Lines* lines = nullptr;  // none in tests: the start-up leaves them be
  RandomSource* random = nullptr;
  FileLock* lock = nullptr;  // none: nothing to take turns with
};

}  // namespace platform
