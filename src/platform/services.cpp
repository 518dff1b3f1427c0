// services.cpp -- the one table of platform services in use.
#include "platform/platform.h"

namespace platform {

Services& Sys() {
  static Services services;
  return services;
}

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
    default: return "error " + std::to_string(code);
  }
}

}  // namespace platform
