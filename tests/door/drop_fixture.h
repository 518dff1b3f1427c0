// drop_fixture.h -- a door about to read the BBS's drop file from the fake
// disk, with helpers that lay out a file, read it, and check what the
// write-back and the error trap left.
#pragma once

#include <string>
#include <vector>

#include "door/dropfiles/dropfiles.h"
#include "door_fixture.h"

namespace door {

class DropTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    CallerInfo = CallerInfoRecord{};
    Door.LocalMode = 0;
  }

  // The lines joined with `end` after each.
  static std::string Join(const std::vector<std::string>& lines,
                          const std::string& end = "\r\n") {
    std::string s;
    for (const std::string& l : lines) s += l + end;
    return s;
  }
  // The first n lines.
  static std::vector<std::string> First(const std::vector<std::string>& lines, size_t n) {
    return std::vector<std::string>(lines.begin(), lines.begin() + std::min(n, lines.size()));
  }

  // Puts the file at `path` and reads it as start-up does; false when the
  // read ended the run.
  bool ReadFile(const std::string& path, const std::string& bytes) {
    fake.disk.Put(path, bytes);
    return ReadPath(path);
  }
  bool ReadPath(const std::string& path) {
    Door.DropFilePath = path;
    try {
      ReadDropFile(DropFileTypeOf(path), {CallerInfo, Door, *disk, fake.clock});
    } catch (const ProgramExit&) {
      return false;
    }
    return true;
  }
  // Writes back with `minutesLeft`; false when that ended the run.
  bool WriteBack(int minutesLeft) {
    Door.MinutesLeft = minutesLeft;
    try {
      WriteBackDropFile({CallerInfo, Door, *disk, fake.clock});
    } catch (const ProgramExit&) {
      return false;
    }
    return true;
  }
  // The lines of the drop file as written back (each must end in CR LF).
  std::vector<std::string> WrittenLines() {
    std::vector<std::string> lines;
    const std::string bytes = fake.disk.Get(Door.DropFilePath);
    size_t at = 0;
    while (at < bytes.size()) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "a line without CR LF";
        break;
      }
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The error log names this code and line reference.
  bool Logged(int code, int line) {
    const std::string log = fake.disk.Get("PORCHW.ERR");
    return log.find("ERROR #  " + std::to_string(code) + "  in Line " +
                    std::to_string(line) + "  ON") != std::string::npos;
  }

  // The disk the drop files are read from and written to.
  platform::Disk* disk = &fake.disk;
};

}  // namespace door
