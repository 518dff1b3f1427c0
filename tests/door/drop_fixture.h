// drop_fixture.h -- a door about to read the BBS's drop file from the fake
// disk, with helpers that lay out a file, read it, and check what the
// write-back and the error trap left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dropfiles/dropfiles.h"
#include "door_fixture.h"

namespace door {

// The caller's record as a reader left it, compared whole with the one
// expected: on a difference, each field that differs by name, with both
// values. The kept values are left out (they are the file's own lines
// and records, which the write-back's bytes show); every other field
// counts, those the test never set at their start values.
inline testing::AssertionResult SameCaller(const CallerInfoRecord& got,
                                           CallerInfoRecord want) {
  want.Kept = got.Kept;
  if (got == want) return testing::AssertionSuccess();
  std::string differs;
  auto field = [&](const char* name, const auto& is, const auto& expected) {
    if (!(is == expected))
      differs += std::string("\n  ") + name + ": " + testing::PrintToString(is) +
                 ", expected " + testing::PrintToString(expected);
  };
#define SPF_FIELD(f) field(#f, got.f, want.f)
  SPF_FIELD(DropFileType); SPF_FIELD(CallerName); SPF_FIELD(FirstName);
  SPF_FIELD(LastName); SPF_FIELD(AliasName); SPF_FIELD(City); SPF_FIELD(HomePhone);
  SPF_FIELD(DataPhone); SPF_FIELD(Password); SPF_FIELD(SecurityLevel); SPF_FIELD(TimesOn);
  SPF_FIELD(LastCallDate); SPF_FIELD(BirthDate); SPF_FIELD(ExpireDate); SPF_FIELD(ScanDate);
  SPF_FIELD(Comment); SPF_FIELD(ExpertMode); SPF_FIELD(Protocol); SPF_FIELD(PageLength);
  SPF_FIELD(Uploads); SPF_FIELD(Downloads); SPF_FIELD(UserRecord); SPF_FIELD(BaudText);
  SPF_FIELD(PortSpeedText); SPF_FIELD(PortText); SPF_FIELD(ComPort); SPF_FIELD(NodeNumber);
  SPF_FIELD(LogonTime); SPF_FIELD(LogonMinute); SPF_FIELD(MinutesAllowed);
  SPF_FIELD(MinutesUsed); SPF_FIELD(GraphicsText); SPF_FIELD(ErrorCorrected);
  SPF_FIELD(PrinterOn); SPF_FIELD(PageBell); SPF_FIELD(CallerAlarm); SPF_FIELD(SysopFlag);
  SPF_FIELD(BbsName); SPF_FIELD(CommType); SPF_FIELD(CommHandle);
#undef SPF_FIELD
  if (differs.empty()) differs = "\n  a field not named in SameCaller (drop_fixture.h): name it there";
  return testing::AssertionFailure() << "the caller's record differs:" << differs;
}

class DropTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    s.caller = CallerInfoRecord{};
    s.door.LocalMode = false;
  }

  // The lines joined with `end` after each.
  static std::string Join(const std::vector<std::string>& lines,
                          const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return text;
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
    s.door.DropFilePath = path;
    try {
      ReadDropFile(s, DropFileTypeOf(path), {s.caller, s.door, *disk, fake.clock});
    } catch (const ProgramExit&) {
      return false;
    }
    return true;
  }
  // Writes back with `minutesLeft`; false when that ended the run.
  bool WriteBack(int minutesLeft) {
    s.door.MinutesLeft = minutesLeft;
    try {
      WriteBackDropFile(s, {s.caller, s.door, *disk, fake.clock});
    } catch (const ProgramExit&) {
      return false;
    }
    return true;
  }
  // The lines of the drop file as written back (each must end in CR LF).
  std::vector<std::string> WrittenLines() {
    std::vector<std::string> lines;
    const std::string bytes = fake.disk.Get(s.door.DropFilePath);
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
