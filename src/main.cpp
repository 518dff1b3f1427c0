// main.cpp -- program entry: brings up the Linux platform, runs the program
// and turns the exit exception into the exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "door/door.h"
#include "entry.h"
#include "platform/linux_platform.h"
#include "platform/watch_socket.h"

int main(int argc, char** argv) {
  // The arguments joined by single blanks are the command tail.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Words beginning with "--" are the program's options, never a file
  // name: answered before anything else is touched.
  {
    std::string out, err;
    const int code = entry::RunOptions(std::vector<std::string>(argv + 1, argv + argc), &out, &err);
    if (code >= 0) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fwrite(err.data(), 1, err.size(), stderr);
      return code;
    }
  }
  // WATCH lends this terminal to a running door: it must not be taken as
  // a console of its own first.
  if (argc > 1 && terminal::UpperCase(argv[1]) == "WATCH")
    return platform::RunWatcher(tail.substr(tail.find(' ') == std::string::npos
                                                ? tail.size() : tail.find(' ')));
  // The league's commands run from cron as well: no terminal is taken.
  if (argc > 1 && terminal::UpperCase(argv[1]) == "LEAGUE") {
    platform::LinuxTools tools;
    return entry::RunLeague(tools.services(), tail.substr(6));
  }
  try {
    platform::LinuxPlatform linux(entry::IsDoorRun(tail));
    entry::RunProgram(linux.services(), tail);
  } catch (const door::ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}
