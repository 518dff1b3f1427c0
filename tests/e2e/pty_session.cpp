// pty_session.cpp -- the pseudo-terminal harness: the program started on
// its terminal (child_process.h), output read through poll() with
// time-outs, its end waited for on its pidfd.
#include "pty_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/monotonic_clock.h"
#include "terminal/cp437.h"

namespace e2e {
namespace {

using platform::MonotonicMs;

int Remaining(int64_t deadline) {
  int64_t left = deadline - MonotonicMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtySession::PtySession(const std::string& program,
                       const std::vector<std::string>& args,
                       const std::string& workDir,
                       const std::vector<std::string>& env,
                       const std::vector<std::pair<int, int>>& fds)
    : screen_(std::make_unique<terminal::ScreenModel>()) {
  Launch launch{program, args, workDir, {"TERM=xterm"}, {"LINES", "COLUMNS"}, fds};
  launch.env.insert(launch.env.end(), env.begin(), env.end());
  child_ = std::make_unique<ChildProcess>(launch, terminal::ScreenModel::kRows,
                                          terminal::ScreenModel::kCols, &master_);
}

PtySession::~PtySession() {
  child_.reset();  // killed first: it may still be writing to the terminal
  if (master_ >= 0) close(master_);
}

int PtySession::ReadOnce(int timeoutMs) {
  if (master_ < 0 || outputEnded_) return -1;
  pollfd p{master_, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n <= 0) return 0;
  char buf[4096];
  ssize_t got = read(master_, buf, sizeof buf);
  if (got > 0) {
    output_.append(buf, static_cast<size_t>(got));
    screen_->Feed(std::string_view(buf, static_cast<size_t>(got)));
    return static_cast<int>(got);
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  // EIO: nothing has the terminal open. A program that is still running
  // may open it again (the door put its standard descriptors elsewhere and
  // opens /dev/tty when it comes to it): a short pause, and look again.
  if (!child_->Reap(false)) {
    poll(nullptr, 0, std::min(timeoutMs, 5));
    return 0;
  }
  outputEnded_ = true;
  return -1;
}

void PtySession::CloseTerminal() {
  if (master_ >= 0) close(master_);
  // With -1 here the destructor won't close the number again, and outputEnded_ keeps WaitForExit
  // from polling it.
  master_ = -1;
  outputEnded_ = true;
}

void PtySession::Signal(int sig) { child_->Signal(sig); }

std::string PtySession::Row(int row) const {
  std::string text;
  // Finds the last column that isn't blank, then converts up to it. "A B" followed by blanks gives
  // end = 3, keeping the inner blank. Trimming goes by columns because a glyph can take several
  // UTF-8 bytes.
  int end = 0;
  for (int col = 1; col <= terminal::ScreenModel::kCols; ++col)
    if ((screen_->Cell(row, col) & 0xFF) != ' ') end = col;
  for (int col = 1; col <= end; ++col)
    text += terminal::Cp437Glyph(static_cast<unsigned char>(screen_->Cell(row, col) & 0xFF));
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= terminal::ScreenModel::kRows; ++row) {
    if (row > 1) text += '\n';
    text += Row(row);
  }
  return text;
}

int PtySession::WaitForExit(int timeoutMs) {
  if (!child_->Started()) return -1;
  const int pidFd = child_->PidFd();
  int64_t deadline = MonotonicMs() + timeoutMs;
  // Output is read meanwhile so a program writing its last screen to a
  // full terminal buffer can end.
  while (!child_->Reap(false) && Remaining(deadline) > 0) {
    pollfd fds[2];
    nfds_t n = 0;
    if (pidFd >= 0) fds[n++] = pollfd{pidFd, POLLIN, 0};
    if (!outputEnded_) fds[n++] = pollfd{master_, POLLIN, 0};
    int wait = Remaining(deadline);
    if (pidFd < 0 && wait > 20) wait = 20;  // no pidfd: look again soon
    if (poll(fds, n, wait) > 0 && !outputEnded_) ReadOnce(0);
  }
  if (!child_->Reap(false)) {
    child_->Kill();
    return -1;
  }
  while (ReadOnce(0) > 0) {
    // The rest of what the program wrote before it ended.
  }
  return child_->ExitCode();
}

int PtySession::WaitForExitReadingWhileItRuns(int periodMs, int timeoutMs) {
  if (!child_->Started()) return -1;
  int64_t deadline = MonotonicMs() + timeoutMs;
  while (Remaining(deadline) > 0) {
    poll(nullptr, 0, periodMs);
    if (child_->Reap(false)) return child_->ExitCode();
    while (ReadOnce(0) > 0) {
    }
  }
  child_->Kill();
  return -1;
}

// ---- TempDir -----------------------------------------------------------------

TempDir::TempDir() {
  char templ[] = "/tmp/spf_e2e_XXXXXX";
  // mkdtemp fills in the X's in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(templ) != nullptr) path_ = templ;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // With an error code remove_all reports failures there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::CopyFrom(const std::string& dir) const {
  std::filesystem::copy(dir, path_,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empty lines are kept, but a final line end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Has(const std::string& name) const {
  return std::filesystem::exists(Path(name));
}

}  // namespace e2e
