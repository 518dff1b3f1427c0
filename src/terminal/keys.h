// keys.h -- a key of the PC keyboard, as the door reads the sysop's keys:
// ordinary keys as their character, extended keys as 0 and a scan code.
#pragma once

namespace terminal {

// Ordinary keys have second == 0; extended keys (arrows, F-keys,
// Alt-letters) have first == 0 and second = the PC scan code.
struct Key {
  unsigned char first = 0;
  unsigned char second = 0;
};

// PC scan codes of the extended keys the door cares about.
namespace scan {
constexpr unsigned char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63,
                        kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
constexpr unsigned char kHome = 71, kUp = 72, kLeft = 75, kRight = 77,
                        kEnd = 79, kDown = 80;
constexpr unsigned char kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83;
constexpr unsigned char kAltN = 49, kAltX = 45, kAltD = 32;
}  // namespace scan

}  // namespace terminal
