// linux_platform.h -- the Linux services: the sysop's console, the caller's
// connection, the system clock, /bin/sh and the current directory.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

// The Linux services, handed on as services() for the life of the object. For
// the utility and the local game (door false) the console is the program's
// terminal; for a door run, the start-up settles it (Lines) with the
// caller's connection. Terminals are in raw mode meanwhile; the destructor,
// exit(), SIGINT and (outside a remote session) SIGTERM and SIGHUP give
// them back their normal mode.
class LinuxPlatform {
 public:
  explicit LinuxPlatform(bool door);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;
  Services& services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The services a command without a terminal needs (the league's, run from
// cron): the game directory, the clock, the nodes' lock, the random
// source, and a shell without a terminal (commands and processes only).
// services() has them for the life of the object; console and port stay unset.
class LinuxTools {
 public:
  LinuxTools();
  ~LinuxTools();
  LinuxTools(const LinuxTools&) = delete;
  LinuxTools& operator=(const LinuxTools&) = delete;
  Services& services();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
