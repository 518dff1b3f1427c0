// line_input_fuzz.cpp -- LineInput fed any bytes by the caller's port (and
// a few local keys), with any length, time limit and switches. The answer
// holds only printable characters, never more than were asked for.
#include <cstdlib>
#include <optional>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Remote remote;
  fuzz::Input in(data, size);
  const int maxLength = in.Pick(90);
  const int timeout = in.Pick(4) * 60;
  const int autoEnter = in.Pick(2), echo = in.Pick(2);
  const int row = in.Pick(25), col = in.Pick(82);
  const bool lineBreak = in.Pick(2) == 0;
  remote.door.door.UseFossil = in.Pick(2);
  const std::string local = in.Take(static_cast<size_t>(in.Pick(4)));
  remote.fake.console.Type(local);
  const std::string bytes = in.Rest();
  // The bytes arrive spread over a few seconds, as a line delivers them.
  for (size_t i = 0; i < bytes.size(); ++i)
    remote.fake.port.Push(bytes.substr(i, 1), remote.fake.clock.Now() + static_cast<int64_t>(i) * 7);
  std::optional<door::Answer> answer;
  fuzz::Run([&] {
    answer = door::LineInput(remote.door, {.text = "? ",
                              .fg = 7,
                              .place = {row, col},
                              .maxLength = maxLength,
                              .autoEnter = autoEnter == 1,
                              .timeout = timeout,
                              .echo = echo == 1,
                              .lineBreak = lineBreak});
  });
  if (answer) {
    for (unsigned char c : answer->text)
      if (c < 32 || c >= 127) abort();
    if (maxLength > 0 && autoEnter == 1 &&
        answer->text.size() > static_cast<size_t>(maxLength))
      abort();
  }
  return 0;
}
