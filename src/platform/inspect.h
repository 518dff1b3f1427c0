// inspect.h -- what the system says about this run, for the sysop's check
// of an installation (spfort DOCTOR): the process and its environment, each
// standard descriptor and its terminal modes, the choice of lines the
// start-up would make, whether a file can be written and who owns it.
// Every query only looks: nothing is changed, nothing is left behind.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/linux_lines.h"

namespace platform {

struct ProcessFacts {
  std::vector<std::string> arguments;  // the command line as received
  std::string programPath;             // the running program's file
  std::string workingDirectory;        // or the error that hid it
  std::string user;                    // "bbs (1000)"
  std::string group;                   // "bbs (1000)"
  std::string controllingTerminal;     // its device, "" without one
  bool foreground = false;             // the process is its foreground group
};
ProcessFacts DescribeProcess();

// The environment's names and values, in order.
std::vector<std::pair<std::string, std::string>> Environment();

// A terminal's modes as the descriptor has them now.
struct TerminalModes {
  bool read = false;  // false: tcgetattr failed
  bool canonical = false, echo = false, signals = false, crToNl = false,
       xon = false, xany = false, strip = false, nlToCrNl = false, post = false;
  int rows = 0, cols = 0;  // 0: the window size is not known
};

struct DescriptorFacts {
  int fd = -1;
  bool open = false;
  // "pseudo-terminal", "serial device", "terminal", "the null device",
  // "character device", "pipe", "socket", "file", "directory",
  // "unknown", or "" when closed.
  std::string kind;
  std::string name;        // the device or file, or the socket's address
  std::string family;      // sockets: "IPv4", "IPv6", "unix", ...
  std::string access;      // "read", "write" or "read and write"
  bool terminal = false;
  bool controlling = false;  // the process's controlling terminal
  TerminalModes modes;
  std::string error;       // a query that failed, in words
};
DescriptorFacts DescribeDescriptor(int fd);

// What the start-up would make of the request: the facts it gathers, the
// plan it settles and whether the caller's connection gets telnet handling.
struct LineChoice {
  LineFacts facts;
  LinePlan plan;
  bool telnet = false;
  int callerFd = -1;  // the descriptor the caller would be on; -1 none yet
};
LineChoice ChooseLines(const LineRequest& request);

// Whether the running user may write the file (access W_OK); "" yes, else
// the reason.
std::string FileWritable(const std::string& path);

// Who owns a file or folder and its permission bits, for the fixes.
struct Ownership {
  bool known = false;    // false: stat failed
  std::string owner;     // the user's name, or its number
  unsigned mode = 0;     // the permission bits (0777)
  std::string modeText;  // "755"
};
Ownership OwnershipOf(const std::string& path);

}  // namespace platform
