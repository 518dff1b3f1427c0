// linux_platform.h -- the Linux services: the program's terminal as the
// sysop's console, a null port, the system clock, /bin/sh and the current
// directory.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// Installs the Linux services into Sys() for the life of the object. The
// terminal (if any) is in raw mode meanwhile; the destructor, and SIGINT,
// SIGTERM and SIGHUP, give it back its normal mode.
class LinuxPlatform {
 public:
  LinuxPlatform();
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
