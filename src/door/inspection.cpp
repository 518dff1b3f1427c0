// inspection.cpp -- the start-up looked at by the installation check: the
// switch that turns its stops into values, and the check's wait for a key.
#include "door/inspection.h"

#include "door/door_internal.h"

namespace door {

namespace {
constexpr int kDayMs = 24 * 3600 * 1000;
}  // namespace

void InspectStart(Session& s, bool on) { s.inspecting = on; }
bool Inspecting(const Session& s) { return s.inspecting; }

bool WaitForAnyKey(Session& s, bool portOpen, int ms) {
  if (!portOpen && !s.console().Present()) return false;  // nobody to press one
  const int start = s.clock().MsOfDay();
  for (;;) {
    if (ReadLocalKey(s)) return true;
    if (portOpen) {
      // Every byte there is, so a CR NUL or CR LF is one key, not two.
      while (const auto byte = ReadCallerByte(s)) {
        bool sequence = false;
        if (CallerKey(s, *byte, &sequence) || sequence) return true;
      }
      if (s.port().CarrierLost()) return false;
    }
    int elapsed = s.clock().MsOfDay() - start;
    if (elapsed < 0) elapsed += kDayMs;
    if (elapsed >= ms) return false;
    s.clock().WaitForInput(ms - elapsed);
  }
}

}  // namespace door
