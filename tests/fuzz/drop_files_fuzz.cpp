// drop_files_fuzz.cpp -- the BBS's drop file (and the files read beside it)
// as any bytes: read into CallerInfo at start-up and written back at exit.
// Each read either takes the file or ends in the error trap, and nothing
// is written but the drop files themselves and the error log. A BBSDEV.DRP
// gives a screen of sensible size or nothing.
#include <cstdlib>
#include <string>
#include <vector>

#include "door/dropfiles/dropfiles.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  // The drop file's path, then the files that format reads beside it (the
  // PCBoard files where the door tests' PCBOARD.DAT names them).
  static const std::vector<std::vector<std::string>> kFormats = {
      {"bbs/DOOR.SYS"}, {"bbs/door32.sys"}, {"bbs/DORINFO1.DEF"}, {"bbs/CALLINFO.BBS"},
      {"bbs/SFDOORS.DAT"}, {"bbs/USERINFO.DAT", "bbs/DOOR.SYS"}, {"bbs/TRIBBS.SYS"},
      {"bbs/GTUSER.BBS"},
      {"/pcb/node1/PCBOARD.SYS", "/pcb/node1/PCBOARD.DAT", "/pcb/main/users"},
      {"/pcb/node1/USERS.SYS", "/pcb/node1/PCBOARD.SYS", "/pcb/node1/PCBOARD.DAT",
       "/pcb/main/users"},
      {"bbs/BBSDEV.DRP"}};
  const std::vector<std::string>& files = kFormats[in.Pick(static_cast<int>(kFormats.size()))];
  const std::string& path = files[0];
  remote.door.door.MinutesLeft = in.Pick(200) - 20;
  std::vector<std::string> pieces = in.Pieces();
  for (size_t i = 0; i < pieces.size() && i < files.size(); ++i)
    remote.fake.disk.Put(files[i], pieces[i]);
  const size_t logStart = remote.fake.disk.log.size();
  if (path == "bbs/BBSDEV.DRP") {
    int rows = 0, cols = 0;
    bool utf8 = false;
    if (door::ReadBbsdevDrp(remote.fake.disk, path, &rows, &cols, &utf8) &&
        (rows < 1 || cols < 1 || rows > 9999 || cols > 9999))
      abort();
    if (remote.fake.disk.log.size() > logStart + 2) abort();  // its size and a read
    return 0;
  }

  remote.door.door.DropFilePath = path;
  bool read = false;
  fuzz::Run([&] {
    door::ReadDropFile(remote.door, door::DropFileTypeOf(path),
                       {remote.door.caller, remote.door.door, remote.fake.disk, remote.fake.clock});
    read = true;
  });
  if (read) {
    fuzz::Run([&] {
      door::WriteBackDropFile(remote.door,
                              {remote.door.caller, remote.door.door, remote.fake.disk, remote.fake.clock});
    });
  }

  for (size_t i = logStart; i < remote.fake.disk.log.size(); ++i) {
    const std::string& entry = remote.fake.disk.log[i];
    const size_t blank = entry.find(' ');
    const std::string op = entry.substr(0, blank), name = entry.substr(blank + 1);
    if (op == "read" || op == "readat" || op == "size") continue;
    if (name == "PORCHW.ERR") continue;
    bool dropFile = false;
    for (const std::string& f : files) dropFile = dropFile || name == f;
    if (!dropFile) abort();  // a write outside the drop-file paths
  }
  return 0;
}
