// display_file_fuzz.cpp -- a display file of any bytes shown to a remote
// caller, with or without the pause after and the clearing first, the
// caller pressing keys at the pages' prompts.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  const bool pressEnterAfter = in.Pick(2) == 1;
  const bool clearFirst = in.Pick(3) == 1;
  remote.door.door.AnsiMode = in.Pick(2) != 0;
  remote.door.door.ColourMode = remote.door.door.AnsiMode;
  const std::string keys = in.Take(static_cast<size_t>(in.Pick(8)));
  remote.fake.disk.Put("screen.dat", in.Rest());
  remote.fake.port.Push(keys + "\r\r\r\r");
  fuzz::Run([&] {
    door::ShowFile(remote.door, "screen.dat",
                   {.pressEnterAfter = pressEnterAfter, .clearFirst = clearFirst});
  });
  door::DisplayFileLines(remote.fake.disk.Get("screen.dat"));
  return 0;
}
