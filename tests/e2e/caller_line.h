// caller_line.h -- the caller's end of a door's connection in end-to-end
// tests: a socket, a pseudo-terminal master or a pipe that the test reads
// into an 80x25 screen model, types at, and hangs up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "terminal/screen_model.h"

namespace e2e {

class CallerLine {
 public:
  // `utf8`: the door sends UTF-8 (else code page 437, shown as the
  // caller's terminal would show it).
  explicit CallerLine(int fd, bool utf8 = false);
  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  void Send(std::string_view bytes);
  // True once `utf8` is on the caller's screen; false after timeoutMs.
  bool WaitForText(std::string_view utf8, int timeoutMs);
  void Pump(int timeoutMs);
  std::string ScreenText() const;
  const std::string& Output() const { return output_; }  // every byte received
  void HangUp();  // closes the caller's end
  int fd() const { return fd_; }

 private:
  int ReadOnce(int timeoutMs);  // bytes read, 0 for none yet, -1 at the end

  int fd_;
  bool utf8_;
  bool ended_ = false;
  std::string output_;
  std::string heldEsc_;  // a code page 437 Esc that ended the last read
  std::unique_ptr<terminal::ScreenModel> screen_;
};

// A TCP socket listening on 127.0.0.1 at a port the system chose, which
// goes into *port; -1 when none could be had.
int ListenOnLoopback(int* port);

}  // namespace e2e
