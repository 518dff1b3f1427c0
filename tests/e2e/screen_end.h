// screen_end.h -- what the test's two kinds of end of a connection share
// (the caller's line and the program's pseudo-terminal): typing at the
// other end, and waits that read what comes for as long as they wait.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

class ScreenEnd {
 public:
  virtual ~ScreenEnd() = default;

  // Writes every byte, reading meanwhile whenever the other end's buffer
  // is full (so a program that writes as it reads can go on); stops when
  // the connection is closed.
  void Send(std::string_view bytes);
  // Reads what comes for timeoutMs -- at least what is there now -- or
  // less when no more can come.
  void Pump(int timeoutMs);
  // True as soon as `utf8` is on the screen (ScreenText); false after
  // timeoutMs, or once no more can come and it is not there.
  bool WaitForText(std::string_view utf8, int timeoutMs);
  // The screen's rows as UTF-8 text, joined by "\n", trailing blanks
  // removed.
  virtual std::string ScreenText() const = 0;

 protected:
  // One read of what comes within timeoutMs: the bytes read, 0 for none
  // yet, -1 once no more can come.
  virtual int ReadOnce(int timeoutMs) = 0;
  // The descriptor typed bytes go to; -1 once it is closed.
  virtual int SendFd() const = 0;
};

}  // namespace e2e
