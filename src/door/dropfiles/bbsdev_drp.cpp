// bbsdev_drp.cpp -- BBSDEV.DRP, the drop file a BBS names in the variable
// BBSDEV_DRP (ENiGMA½ writes it; the format is github.com/RealDeuce/
// bbsdev.drp): 19 lines of UTF-8 ended by CR LF, of which the door takes
// only the caller's screen:
//
//   1 format version, "1.0"     7 rows
//   6 columns                  12 character set of the terminal data,
//                                 an IANA name ("IBM437", "UTF-8")
//
// The caller himself still comes from the drop file the command line names.
#include "door/dropfiles/dropfiles_internal.h"

namespace door {

using namespace drop;

namespace {
constexpr int64_t kMaxBytes = 8192;  // 19 short lines
constexpr size_t kLines = 19;

// A whole line of digits, 1 to 9999.
bool Dimension(const std::string& line, int* value) {
  if (line.empty() || line.size() > 4 ||
      line.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::stoi(line);
  return *value >= 1;
}
}  // namespace

bool ReadBbsdevDrp(platform::Disk& disk, const std::string& path, int* rows, int* cols,
                   bool* utf8) {
  int64_t size = 0;
  std::string bytes;
  if (disk.Size(path, &size) != platform::fileerr::kOk || size > kMaxBytes ||
      disk.Read(path, &bytes) != platform::fileerr::kOk)
    return false;
  std::vector<std::string> lines = terminal::SplitLines(bytes, kLines);
  if (lines.size() < 12) return false;
  for (std::string& line : lines) line = Trim(terminal::ControlsAsBlanks(line));
  int width = 0, height = 0;
  if (lines[0].substr(0, 2) != "1." || !Dimension(lines[5], &width) ||
      !Dimension(lines[6], &height))
    return false;
  *cols = width;
  *rows = height;
  const std::string charset = UpperCase(lines[11]);
  *utf8 = charset == "UTF-8" || charset == "UTF8";
  return true;
}

}  // namespace door
