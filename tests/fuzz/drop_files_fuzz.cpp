// drop_files_fuzz.cpp -- the BBS's drop file (and the files read beside it)
// as any bytes: read into CallerInfo at start-up and written back at exit.
// Each read either takes the file or ends in the error trap, and nothing
// is written but the drop files themselves and the error log.
#include <cstdlib>
#include <iterator>

#include "door/dropfiles/dropfiles.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  // The drop file's path, then the files beside it that some formats read.
  static const char* const kPaths[] = {
      "bbs/DOOR.SYS",    "bbs/door32.sys", "bbs/DORINFO1.DEF", "bbs/CALLINFO.BBS",
      "bbs/SFDOORS.DAT", "bbs/USERINFO.DAT", "bbs/TRIBBS.SYS", "bbs/GTUSER.BBS",
      "bbs/PCBOARD.SYS", "bbs/USERS.SYS"};
  static const char* const kBeside[] = {"bbs/DOOR.SYS", "bbs/PCBOARD.SYS",
                                        "bbs/PCBOARD.DAT", "bbs/USERS"};
  const std::string path = kPaths[in.Pick(static_cast<int>(std::size(kPaths)))];
  door::Door.MinutesLeft = in.Pick(200) - 20;
  std::vector<std::string> pieces = in.Pieces();
  remote.fake.disk.Put(path, pieces[0]);
  for (size_t i = 1; i < pieces.size() && i - 1 < std::size(kBeside); ++i)
    if (kBeside[i - 1] != path) remote.fake.disk.Put(kBeside[i - 1], pieces[i]);
  const size_t logStart = remote.fake.disk.log.size();

  door::Door.DropFilePath = path;
  bool read = false;
  fuzz::Run([&] {
    door::ReadDropFile(door::DropFileTypeOf(path));
    read = true;
  });
  if (read) fuzz::Run([] { door::WriteBackDropFile(); });

  for (size_t i = logStart; i < remote.fake.disk.log.size(); ++i) {
    const std::string& entry = remote.fake.disk.log[i];
    const size_t blank = entry.find(' ');
    const std::string op = entry.substr(0, blank), name = entry.substr(blank + 1);
    if (op == "read" || op == "readat" || op == "size") continue;
    if (name == "PORCHW.ERR") continue;
    bool dropFile = false;
    for (const char* p : kPaths) dropFile = dropFile || name == p;
    for (const char* p : kBeside) dropFile = dropFile || name == p;
    if (!dropFile) abort();  // a write outside the drop-file paths
  }
  return 0;
}
