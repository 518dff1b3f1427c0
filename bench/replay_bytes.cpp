// replay_bytes.cpp -- the floor of bench/session_cpu.py: a program linked
// with the door's libraries that does only what any door must do for a
// session, sending the session's bytes to the caller on standard output and
// reading his keys until he hangs up.
//
//   replay_bytes <file of the bytes to send>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "terminal/cp437.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: replay_bytes <file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The libraries are the door's: touch one so the linker keeps them.
  if (terminal::Cp437ToUtf8("x").empty()) return 1;
  char keys[4096];
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = write(1, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return 1;
    at += static_cast<size_t>(n);
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && read(0, keys, sizeof keys) <= 0) break;
  }
  shutdown(1, SHUT_WR);
  while (read(0, keys, sizeof keys) > 0) {
  }
  return 0;
}
