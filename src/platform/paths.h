// paths.h -- what the system says of a path for the running user (found,
// a folder, readable, writable, on a read-only mount), the running user's
// name and the folder the running program lies in. Only looks: nothing is
// made, changed or left behind.
#pragma once

#include <string>

namespace platform {

struct PathLook {
  bool found = false;      // there (symbolic links followed)
  bool folder = false;     // a folder
  bool loop = false;       // a loop of symbolic links
  std::string error;       // why it is not there, in words ("" when it is)
  bool readable = false;   // the running user may read it (a folder: list and enter)
  bool writable = false;   // ... write it (a folder: make and remove files in it)
  bool readOnlyMount = false;  // it lies on a file system mounted read-only
  std::string notWritable;     // why not writable, in words
};
PathLook LookAtPath(const std::string& path);

// The running (effective) user's name, or its number when it has none.
std::string RunningUser();
// The folder the running program's file lies in ("/opt/spfort/bin"); ""
// when the system does not say.
std::string ProgramFolder();
// The path with the current directory in front when it is relative,
// "." and ".." taken out by name (links are not followed).
std::string AbsolutePath(const std::string& path);

}  // namespace platform
