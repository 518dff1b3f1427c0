// idle_cpu.cpp -- how much processor time the door burns while a caller
// sits at a prompt. Starts `spfort LOCAL` in a pseudo-terminal in a scratch
// copy of the game directory, logs on, leaves it waiting at the command
// prompt, and prints its CPU milliseconds per minute of waiting beside
// those, over the same time, of a process that only blocks in poll() on a
// pseudo-terminal of its own (the floor; its start-up is not counted).
//
//   idle_cpu <spfort> <data-dir> [seconds]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// CPU seconds a process has run so far (the scheduler's count, in
// nanoseconds; /proc/<pid>/stat counts only whole clock ticks).
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1e9;
}

// Reads (and drops) what the program shows, for ms milliseconds or until
// `want` appears; returns whether it appeared.
bool Drain(int fd, int ms, const std::string& want = "") {
  std::string seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    if (!want.empty() && seen.find(want) != std::string::npos) return true;
  }
}

pid_t Spawn(const char* program, char* const argv[], int* master) {
  winsize size{25, 80, 0, 0};
  pid_t pid = forkpty(master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    execv(program, argv);
    _exit(127);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: idle_cpu <spfort> <data-dir> [seconds]\n");
    return 2;
  }
  const std::string spfort = std::filesystem::absolute(argv[1]);
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("spfort-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const auto& entry : std::filesystem::directory_iterator(argv[2]))
    std::filesystem::copy(entry.path(), dir / entry.path().filename());
  if (chdir(dir.c_str()) != 0) return 1;

  int door = -1, floor = -1;
  char* doorArgs[] = {const_cast<char*>(spfort.c_str()), const_cast<char*>("LOCAL"), nullptr};
  pid_t doorPid = Spawn(spfort.c_str(), doorArgs, &door);
  if (!Drain(door, 5000, "Logon Name")) {
    std::fprintf(stderr, "the door did not ask for a name\n");
    return 1;
  }
  if (write(door, "BENCH\r", 6) != 6) return 1;
  Drain(door, 3000, "Continue");
  if (write(door, "\r", 1) != 1) return 1;
  Drain(door, 1000);  // now waiting at the command prompt

  winsize size{25, 80, 0, 0};
  pid_t floorPid = forkpty(&floor, nullptr, nullptr, &size);
  if (floorPid == 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    for (;;) poll(&p, 1, -1);
  }
  Drain(floor, 200);  // settled into its poll()

  const double doorBefore = CpuSeconds(doorPid);
  const double floorBefore = CpuSeconds(floorPid);
  Drain(door, seconds * 1000);
  const double doorUsed = CpuSeconds(doorPid) - doorBefore;
  const double floorUsed = CpuSeconds(floorPid) - floorBefore;

  kill(doorPid, SIGTERM);
  kill(floorPid, SIGTERM);
  waitpid(doorPid, nullptr, 0);
  waitpid(floorPid, nullptr, 0);
  std::filesystem::remove_all(dir);

  const double perMinute = 60.0 / seconds;
  std::printf("waiting at a prompt for %d s\n", seconds);
  std::printf("spfort LOCAL: %.3f CPU ms per minute of waiting\n", doorUsed * perMinute * 1000);
  std::printf("poll() only:  %.3f CPU ms per minute (the floor)\n", floorUsed * perMinute * 1000);
  std::printf("target:       at most 0.5 CPU ms per minute\n");
  return 0;
}
