// linux_monotonic_clock.cpp -- MonotonicMs from CLOCK_MONOTONIC.
#include "platform/monotonic_clock.h"

#include <time.h>

namespace platform {

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace platform
