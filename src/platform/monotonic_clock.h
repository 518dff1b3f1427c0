// monotonic_clock.h -- the system's monotonic clock in milliseconds, which
// no change of the date or time of day moves: the deadlines of the Linux
// services' own waits (a wait for input, a lock's time-out, a held-back
// Esc) and of tests that wait on real descriptors. The door and the game
// read the time through Clock, never through this.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since some fixed moment (the system's start); only the
// difference of two readings means anything.
int64_t MonotonicMs();

}  // namespace platform
