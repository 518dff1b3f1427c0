// startup.cpp -- how long a caller waits from the moment his BBS starts the
// door until the title screen is on his line, for the kinds of terminal he
// may have. The door is started as Synchronet starts it: DOOR32.SYS names a
// loopback TCP socket handed over as descriptor 3, no sysop's terminal.
// On the caller's end a scripted terminal keeps its cursor and answers
// ESC [ 6 n at once, as a terminal emulator does:
//   xterm-like     UTF-8 (the question's e acute is one cell), 24 x 80
//   SyncTERM-like  code page 437 (the two bytes are two cells), 25 x 80
//   silent         never answers (a BBS's own terminal layer, a dumb client)
//   silent, key    never answers, but the caller presses Enter the moment
//                  the question reaches him
// The floor is the same start-up with nothing asked (a BBSDEV.DRP gives the
// size and character set). Also printed: how long the door waited after
// its question, as the caller's end sees it (the question's arrival to the
// next byte after it).
//
//   startup <spfort> <data-dir> [runs]
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/door.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

enum class Kind { kXterm, kSyncterm, kSilent, kSilentKey, kNothingAsked };

// The caller's terminal: just enough of one to know where its cursor is.
class ScriptedTerminal {
 public:
  ScriptedTerminal(bool utf8, int rows) : utf8_(utf8), rows_(rows) {}
  // Takes the door's bytes; returns what the terminal answers (cursor
  // reports) and counts the questions.
  std::string Feed(const std::string& bytes) {
    std::string reply;
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (state_ == 1) {  // after ESC
        state_ = b == '[' ? 2 : 0;
        params_.clear();
        continue;
      }
      if (state_ == 2) {  // in a control sequence
        if (b >= 0x20 && b <= 0x3f) {
          params_ += ch;
          continue;
        }
        state_ = 0;
        Control(b, &reply);
        continue;
      }
      if (b == 27) {
        state_ = 1;
      } else if (b == '\r') {
        col_ = 1;
      } else if (b == '\n') {
        row_ = std::min(row_ + 1, rows_);
      } else if (b == 8) {
        col_ = std::max(col_ - 1, 1);
      } else if (b >= 32 && !(utf8_ && b >= 0x80 && b < 0xc0)) {
        col_ = std::min(col_ + 1, kCols);
      }
    }
    return reply;
  }
  int questions = 0;

 private:
  static constexpr int kCols = 80;
  void Control(unsigned char final, std::string* reply) {
    int a = 0, b = 0;
    const size_t semi = params_.find(';');
    a = std::atoi(params_.c_str());
    if (semi != std::string::npos) b = std::atoi(params_.c_str() + semi + 1);
    if (final == 'H' || final == 'f') {
      row_ = std::clamp(a == 0 ? 1 : a, 1, rows_);
      col_ = std::clamp(b == 0 ? 1 : b, 1, kCols);
    } else if (final == 's') {
      savedRow_ = row_;
      savedCol_ = col_;
    } else if (final == 'u') {
      row_ = savedRow_;
      col_ = savedCol_;
    } else if (final == 'n' && a == 6) {
      ++questions;
      *reply += "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "R";
    }
  }
  bool utf8_;
  int rows_;
  int row_ = 1, col_ = 1, savedRow_ = 1, savedCol_ = 1;
  int state_ = 0;
  std::string params_;
};

struct Run {
  double titleMs = -1;  // start to the title screen on the caller's line
  double waitMs = -1;   // the question's arrival to the next byte after it
};

void Put(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

Run OneRun(const std::string& spfort, const std::filesystem::path& data, Kind kind) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spfort-startup-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "node1");
  for (const auto& entry : std::filesystem::directory_iterator(data))
    std::filesystem::copy(entry.path(), dir / entry.path().filename());
  Put(dir / "node1/DOOR32.SYS",
      "2\n3\n38400\nSynchronet 3.22a\n7\nJohn Doe\nJohnny\n100\n60\n1\n1\n");
  std::string drp;
  for (const char* l : {"1.0", "stdio", "", "tester", "2", "80", "25", "Y", "N", "", "",
                        "IBM437", "en-US", "Bench 1.0", "Bench BBS", "sysop", "30", "1", "N"})
    drp += std::string(l) + "\r\n";
  Put(dir / "node1/BBSDEV.DRP", drp);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return {};
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  const int doorSide = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    dup2(doorSide, 3);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("SPFORT_CONSOLE", "none", 1);
    setenv("SPFORT_CLOCK", "01-08-2024 10:00:00", 1);
    setenv("SBBSCTRL", "/sbbs/ctrl", 1);
    setenv("SBBSNODE", "/sbbs/node1/", 1);
    unsetenv("SPFORT_CALLER");
    if (kind == Kind::kNothingAsked)
      setenv("BBSDEV_DRP", (dir / "node1/BBSDEV.DRP").c_str(), 1);
    else
      unsetenv("BBSDEV_DRP");
    execl(spfort.c_str(), spfort.c_str(), (dir / "node1/DOOR32.SYS").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(doorSide);

  ScriptedTerminal term(kind == Kind::kXterm, kind == Kind::kXterm ? 24 : 25);
  const bool answers = kind == Kind::kXterm || kind == Kind::kSyncterm;
  Run run;
  std::string seen;
  Clock::time_point asked{};
  bool waitingForNext = false;
  const Clock::time_point deadline = start + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    pollfd p{caller, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[8192];
    const ssize_t n = read(caller, buf, sizeof buf);
    if (n <= 0) break;
    const Clock::time_point now = Clock::now();
    const std::string got(buf, static_cast<size_t>(n));
    if (waitingForNext) {
      run.waitMs = MsBetween(asked, now);
      waitingForNext = false;
    }
    const int before = term.questions;
    const std::string reply = term.Feed(got);
    if (term.questions > before && before == 0) {
      asked = now;
      waitingForNext = true;
      if (kind == Kind::kSilentKey && write(caller, "\r", 1) != 1) break;
    }
    if (answers && !reply.empty() &&
        write(caller, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size()))
      break;
    seen += got;
    if (seen.find("more time(s) today!") != std::string::npos) {
      run.titleMs = MsBetween(start, now);
      break;
    }
  }
  close(caller);  // the caller hangs up
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (i == 99) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    usleep(20 * 1000);
  }
  std::filesystem::remove_all(dir);
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup <spfort> <data-dir> [runs]\n");
    return 2;
  }
  const std::string spfort = std::filesystem::absolute(argv[1]);
  const std::filesystem::path data = std::filesystem::absolute(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  signal(SIGPIPE, SIG_IGN);

  struct Row {
    Kind kind;
    const char* name;
  };
  const Row rows[] = {{Kind::kNothingAsked, "nothing asked (BBSDEV.DRP)"},
                      {Kind::kXterm, "xterm-like, answers"},
                      {Kind::kSyncterm, "SyncTERM-like, answers"},
                      {Kind::kSilent, "silent terminal"},
                      {Kind::kSilentKey, "silent terminal, caller's key"}};
  std::printf("start-up to the title screen, median of %d runs (loopback socket)\n", runs);
  double floor = -1;
  bool failed = false;
  for (const Row& r : rows) {
    std::vector<double> title, wait;
    for (int i = 0; i < runs; ++i) {
      const Run run = OneRun(spfort, data, r.kind);
      if (run.titleMs < 0) {
        failed = true;
        continue;
      }
      title.push_back(run.titleMs);
      if (run.waitMs >= 0) wait.push_back(run.waitMs);
    }
    const double t = Median(title);
    if (r.kind == Kind::kNothingAsked) floor = t;
    std::printf("  %-32s %8.1f ms", r.name, t);
    if (!wait.empty()) std::printf("   the door waited %7.2f ms after asking", Median(wait));
    if (floor >= 0 && r.kind != Kind::kNothingAsked) std::printf("   (%+.1f ms)", t - floor);
    std::printf("\n");
  }
  std::printf("  floor: the start-up with nothing asked; goal: a silent terminal at most "
              "%d ms over it, the caller's key ending the wait at once\n",
              door::kCallerAnswerMs);
  if (failed) std::printf("  some runs never reached the title screen\n");
  return failed ? 1 : 0;
}
