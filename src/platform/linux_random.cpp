// linux_random.cpp -- seeds for the reels from the kernel's random source,
// or the fixed seed of SPFORT_SEED for runs that must repeat.
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux_services.h"

namespace platform {
namespace {

// SPFORT_SEED as a number, when it holds only decimal digits.
bool FixedSeed(uint64_t* seed) {
  const char* text = std::getenv("SPFORT_SEED");
  if (text == nullptr || *text == '\0') return false;
  uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
  }
  *seed = value;
  return true;
}

}  // namespace

uint64_t LinuxRandom::Seed() {
  uint64_t seed = 0;
  if (FixedSeed(&seed)) return seed;
  auto* bytes = reinterpret_cast<unsigned char*>(&seed);
  size_t got = 0;
  while (got < sizeof seed) {
    ssize_t n = getrandom(bytes + got, sizeof seed - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (got == sizeof seed) return seed;
  // A kernel without getrandom: the moment to the nanosecond and the
  // process, still another seed at every start.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<uint64_t>(now.tv_sec) * 1000000000u +
          static_cast<uint64_t>(now.tv_nsec)) ^
         (static_cast<uint64_t>(getpid()) << 40);
}

}  // namespace platform
