// game_directory.h -- whether a folder is a game directory this user can
// play in: the game's shipped files there, readable, and the folder and
// the files the game writes in place writable. Each problem is said in
// the sysop's words with the one command or setting that fixes it. The
// door's start-up asks it before it touches a file; DOCTOR shows it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gamedata {

// A file the game comes with (the package's share/spfort, the source's
// data/). `needed`: the game cannot start without it; spfort.cfg is not
// needed, since the BBS may name a configuration or drop file elsewhere.
struct ShippedFile {
  const char* name;
  bool needed;
};
std::span<const ShippedFile> ShippedFiles();
// Files the game makes in the game directory and then writes in place
// (appended to, a record at a time, locked): they must stay writable.
std::span<const char* const> MadeFiles();

struct DirectoryProblem {
  enum class Kind {
    kNotAFolder,        // no folder there (a file, a link loop, gone)
    kNotAGameDirectory, // none of the game's files: the wrong folder
    kFilesMissing,      // some of them are missing
    kNotWritable,       // this user may not read or write what he must
    kReadOnlyMount,     // the folder is on a read-only file system
  };
  Kind kind;
  std::string what;  // what is wrong, in the sysop's words
  std::string fix;   // the one command or setting that mends it
};

// The problems of `dir` as a game directory for the running user, most
// telling first; none when the game can start there. Repeated findings
// are one problem ("16 of 17 game files are missing from ...: ...").
// Names are matched without regard to case through `disk`; without one
// (nullptr) they are taken as written. Only looks: nothing is written.
std::vector<DirectoryProblem> CheckGameDirectory(platform::Disk* disk, const std::string& dir);

// Whether the start-up may write its error log in a directory with these
// problems: only in a game directory this user can write.
bool MayLogIn(const std::vector<DirectoryProblem>& problems);

// Where the installed program's shipped files are: the program's folder's
// ../share/spfort (/opt/spfort/bin gives /opt/spfort/share/spfort,
// /usr/bin gives /usr/share/spfort).
std::string ShareFolder();

// A path as one word for the shell: as it is when it holds only safe
// characters, else in single quotes.
std::string ShellWord(const std::string& path);

}  // namespace gamedata
