// services.cpp -- the words of the platform's file errors.
#include "platform/platform.h"

namespace platform {

// Turns a file error code into a lower-case phrase with no full stop, ready to sit inside a longer
// message; the result is never empty.
std::string FileErrorWords(int code) {
  switch (code) {
    case fileerr::kTimedOut: return "timed out: another node held the lock";
    case fileerr::kNotFound: return "no such file";
    case fileerr::kIoError: return "an input/output error of the disk";
    case fileerr::kFileExists: return "the file exists already";
    case fileerr::kDiskFull: return "the disk is full";
    case fileerr::kBadName: return "a bad file name";
    case fileerr::kDenied: return "permission denied";
    case fileerr::kPathNotFound: return "a part of the path is no folder";
    // A code without a case of its own keeps its number in decimal, so -1, if unlisted, gives
    // "error -1".
    default: return "error " + std::to_string(code);
  }
}

}  // namespace platform
