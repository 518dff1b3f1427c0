// screen_end.cpp -- Send, Pump and WaitForText over an end's one read.
#include "screen_end.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/monotonic_clock.h"

namespace e2e {
namespace {

// Clamped at 0, so a deadline already passed never becomes a negative timeout for ReadOnce.
int Remaining(int64_t deadline) {
  const int64_t left = deadline - platform::MonotonicMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void ScreenEnd::Send(std::string_view bytes) {
  while (!bytes.empty() && SendFd() >= 0) {
    const ssize_t n = write(SendFd(), bytes.data(), bytes.size());
    if (n > 0) {
      // After a short write only the rest is tried again: 3 of 5 bytes taken leaves 2.
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      ReadOnce(10);  // let the other end drain its side
    } else {
      return;
    }
  }
}

void ScreenEnd::Pump(int timeoutMs) {
  const int64_t deadline = platform::MonotonicMs() + timeoutMs;
  // The test comes last so that a timeoutMs of 0 still makes one read.
  do {
    if (ReadOnce(Remaining(deadline)) < 0) return;
  } while (Remaining(deadline) > 0);
}

bool ScreenEnd::WaitForText(std::string_view utf8, int timeoutMs) {
  const int64_t deadline = platform::MonotonicMs() + timeoutMs;
  for (;;) {
    // Looked for before the clock is checked, so text already shown counts even with timeoutMs 0,
    // and so does text the last read brought right at the deadline.
    if (ScreenText().find(utf8) != std::string::npos) return true;
    if (Remaining(deadline) == 0) return false;
    if (ReadOnce(Remaining(deadline)) < 0) {
      // No more will come.
      return ScreenText().find(utf8) != std::string::npos;
    }
  }
}

}  // namespace e2e
