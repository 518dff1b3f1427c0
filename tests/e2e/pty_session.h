// pty_session.h -- end-to-end test harness: runs a program under an 80x25
// pseudo-terminal (TERM=xterm), keeps what it shows in a screen model, and
// types at it. No threads: every call reads the program's output for as
// long as it waits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/screen_end.h"
#include "terminal/screen_model.h"

namespace e2e {

class PtySession : public ScreenEnd {
 public:
  // Starts `program` with `args` (argv[1]...) in `workDir` (the current
  // directory when empty), with the test's environment plus TERM=xterm and
  // `env` ("NAME=value" entries, which win). The pseudo-terminal is the
  // program's controlling terminal and its standard input, output and
  // error, except for the descriptors `fds` gives it instead: each pair
  // {the test's descriptor, the program's number} (a BBS's caller on
  // standard input and output, a socket handed over as descriptor 3).
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const std::string& workDir = "",
             const std::vector<std::string>& env = {},
             const std::vector<std::pair<int, int>>& fds = {});
  ~PtySession();  // a program still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return child_->Started(); }
  int Pid() const { return child_->Pid(); }
  // (ScreenEnd's Send types bytes at the program, keys as the terminal
  // sends them: "\r" for Enter, "\x1b[A" for Up, "\x1bOP" for F1, "\x1bx"
  // for Alt-X ...; Pump reads its output until the program ends;
  // WaitForText matches the rows as a person sees them, so a text within
  // one row matches that row.)

  // Sends a signal to the program (SIGTERM, SIGHUP ...).
  void Signal(int sig);
  // Closes the terminal's master side, as a BBS does when its caller
  // hangs up: the program's terminal is hung up.
  void CloseTerminal();
  std::string Row(int row) const;  // 1-based, UTF-8, trailing blanks removed
  std::string ScreenText() const override;  // all rows, joined by "\n"
  // CP437 character | PC attribute << 8, as the console's cells.
  uint16_t Cell(int row, int col) const { return screen_->Cell(row, col); }
  std::pair<int, int> Cursor() const { return screen_->Cursor(); }
  // The exit code once the program ends (128 + signal when a signal ended
  // it); -1 when it is still running after timeoutMs, in which case it is
  // killed.
  int WaitForExit(int timeoutMs);
  // The same, read as a BBS that stops reading its door's terminal the
  // moment the door has ended (WWIV): every periodMs it looks whether the
  // program has ended and, only while it has not, reads what is there.
  // What the program wrote just before its end may so stay unread.
  int WaitForExitReadingWhileItRuns(int periodMs, int timeoutMs);
  // Every byte the program wrote so far.
  const std::string& Output() const { return output_; }

 private:
  int ReadOnce(int timeoutMs) override;
  int SendFd() const override { return master_; }

  int master_ = -1;
  std::unique_ptr<ChildProcess> child_;
  bool outputEnded_ = false;
  std::string output_;
  std::unique_ptr<terminal::ScreenModel> screen_;
};

// The lines of a text file (a drop file written back), CR LF or LF ended.
std::vector<std::string> Lines(const std::string& bytes);

// A fresh directory under /tmp, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Copies the files (and subdirectories) of `dir` in, replacing any of
  // the same name.
  void CopyFrom(const std::string& dir) const;
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Has(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace e2e
