// caller_line.h -- the caller's end of a door's connection in end-to-end
// tests: a socket, a pseudo-terminal master or a pipe that the test reads
// into an 80x25 screen model, types at, and hangs up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "e2e/screen_end.h"
#include "terminal/screen_model.h"

namespace e2e {

class CallerLine : public ScreenEnd {
 public:
  // `utf8`: the door sends UTF-8 (else code page 437, shown as the
  // caller's terminal would show it).
  explicit CallerLine(int fd, bool utf8 = false);
  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  std::string ScreenText() const override;
  const std::string& Output() const { return output_; }  // every byte received
  void HangUp();  // closes the caller's end
  int fd() const { return fd_; }

 private:
  int ReadOnce(int timeoutMs) override;
  int SendFd() const override { return fd_; }

  int fd_;
  bool utf8_;
  bool ended_ = false;
  std::string output_;
  std::string heldEsc_;  // a code page 437 Esc that ended the last read
  std::unique_ptr<terminal::ScreenModel> screen_;
};

// The two ends of the line between a door and its caller: the door's, to
// hand over, and the caller's, for a CallerLine (close-on-exec).
struct LineEnds {
  int door = -1;
  int caller = -1;
};

// A Unix socket pair, as a BBS's telnet or SSH server hands its caller
// over. The door's end is close-on-exec too, so a door started with it
// has it only as the descriptors it is handed as (child_process.h hands a
// close-on-exec descriptor over all the same). `bufferBytes` > 0 makes the
// door's send buffer and the caller's receive buffer that small (a slow
// link, a caller who stops reading).
LineEnds SocketPairLine(int bufferBytes = 0);

// A pseudo-terminal as a serial line: the door's end is the terminal
// `device` names, which the door opens itself as a COM port, or which a
// daemon made its controlling terminal; the caller's is the master side.
// The door's end stays open across exec, as a daemon's open line does in
// the door it starts; the test closes its own copy once the door runs.
struct SerialLine : LineEnds {
  std::string device;
};
SerialLine PseudoTerminalLine();

// A TCP socket listening on 127.0.0.1 at a port the system chose, which
// goes into *port; -1 when none could be had.
int ListenOnLoopback(int* port);

}  // namespace e2e
