// standin.cpp -- stands in for the drop-file readers and writers until
// they land: only the format test by the ending.
#include "door/door.h"
#include "door/dropfiles/dropfiles.h"
namespace door {
int DropFileTypeOf(const std::string& path) {
  std::string u = platform::UpperCase(path);
  auto ends = [&](const std::string& e) { return u.size() >= e.size() && u.compare(u.size()-e.size(), e.size(), e) == 0; };
  if (ends("DOOR32.SYS")) return 11;
  if (ends("DOOR.SYS")) return 3;
  if (ends("GTUSER.BBS")) return 9;
  return 0;
}
void ReadDropFile(int) {}
void WriteBackDropFile() {}
void CheckDropFile(const std::string&, int) {}
}
