// linux_services.h -- the Linux implementations of the platform services,
// one class each; LinuxPlatform (linux_platform.h) wires them into Sys().
// Declared here so tests can use the ones that need no terminal (the disk,
// the null port).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

class KeyDecoder;
class ScreenModel;

// The program's own terminal. Without one (stdin or stdout not a
// terminal) nothing is written or read, but the screen model still
// follows what would have been written.
class LinuxConsole : public Console {
 public:
  LinuxConsole();
  ~LinuxConsole() override;
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  bool Present() const override { return present_; }
  void Write(std::string_view cp437) override;
  void MoveCursor(int row, int col) override;
  void SetTextRegion(int top, int bottom) override;
  void ShowCursor(bool visible) override;
  void Beep() override;
  std::optional<Key> ReadKey() override;
  uint16_t CellAt(int row, int col) const override;
  std::pair<int, int> CursorPosition() const override;
  void Suspend() override;
  void Resume() override;
  int InputFd() const override;

  // For the clock's waits: keys are decoded (and Esc held back) here.
  KeyDecoder* Keys() { return keys_.get(); }
  // What was written goes to the terminal in one write, and to the model
  // in one feed: before every wait, before the model is read, and when a
  // few kilobytes have gathered.
  void Flush() const;

 private:
  void Emit(const std::string& utf8);  // gathered for the terminal and the model
  void Repaint();                      // the terminal from the model

  bool present_ = false;
  bool suspended_ = false;
  bool cursorVisible_ = true;
  int regionTop_ = 1, regionBottom_ = 25;
  std::unique_ptr<ScreenModel> screen_;
  std::unique_ptr<KeyDecoder> keys_;
  mutable std::string gathered_;       // UTF-8 not yet written
};

// No connection: for local sessions until a real transport exists.
class NullPort : public Port {
 public:
  int Open(int, int, bool) override { return kDriverPresent; }
  void Close() override {}
  bool Send(std::string_view) override { return true; }
  std::optional<unsigned char> Read() override { return std::nullopt; }
  bool CarrierLost() override { return false; }
  int InputFd() const override { return -1; }
};

// The system's local time; waits block in poll() on the console (and the
// port found in Sys() at the time of the wait).
class LinuxClock : public Clock {
 public:
  explicit LinuxClock(LinuxConsole* console) : console_(console) {}
  std::string DateText() override;
  std::string TimeText() override;
  int SecondOfDay() override;
  int MsOfDay() override;
  void Pause(int ticks, bool keyEndsIt) override;
  int WaitForInput(int timeoutMs) override;

 private:
  LinuxConsole* console_;
};

class LinuxShell : public Shell {
 public:
  explicit LinuxShell(Console* console) : console_(console) {}
  int Run(const std::string& command) override;

 private:
  Console* console_;
};

// Files relative to the current directory (or absolute). The last
// component of a name matches without regard to ASCII letter case, the
// exact name first; existing files keep the name they have.
class LinuxDisk : public Disk {
 public:
  std::optional<std::string> Find(const std::string& name) override;
  int Read(const std::string& name, std::string* bytes) override;
  int Replace(const std::string& name, std::string_view bytes) override;
  int Append(const std::string& name, std::string_view bytes) override;
  int Size(const std::string& name, int64_t* size) override;
  int ReadAt(const std::string& name, int64_t offset, size_t count,
             std::string* bytes) override;
  int WriteAt(const std::string& name, int64_t offset,
              std::string_view bytes) override;
  int Remove(const std::string& name) override;

  // The fileerr code of an errno value.
  static int ErrorCode(int err);

 private:
  std::string Resolve(const std::string& name);  // found name, else name
};

}  // namespace platform
