// inspection.cpp -- the start-up looked at by the installation check: the
// switch that turns its stops into values, and the check's wait for a key.
#include "door/inspection.h"

#include "door/door_internal.h"

namespace door {

namespace {
bool inspecting = false;
constexpr int kDayMs = 24 * 3600 * 1000;
}  // namespace

void InspectStart(bool on) { inspecting = on; }
bool Inspecting() { return inspecting; }

bool WaitForAnyKey(bool portOpen, int ms) {
  if (!portOpen && !Con().Present()) return false;  // nobody to press one
  const int start = Clk().MsOfDay();
  for (;;) {
    if (ReadLocalKey()) return true;
    if (portOpen) {
      // Every byte there is, so a CR NUL or CR LF is one key, not two.
      while (const auto byte = ReadCallerByte()) {
        bool sequence = false;
        if (CallerKey(*byte, &sequence) || sequence) return true;
      }
      if (CallerPort().CarrierLost()) return false;
    }
    int elapsed = Clk().MsOfDay() - start;
    if (elapsed < 0) elapsed += kDayMs;
    if (elapsed >= ms) return false;
    Clk().WaitForInput(ms - elapsed);
  }
}

}  // namespace door
