// key_decoder_fuzz.cpp -- the sysop's terminal sending any bytes: the key
// parser takes them in pieces, the clock moving on between, for each of
// the terminal types whose tables it knows. Every byte comes out as at
// most one key, and a Flush leaves nothing pending.
#include <cstdlib>
#include <deque>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  static const char* const kTerms[] = {"xterm", "linux", "screen", "rxvt", "vt100", nullptr};
  const char* term = kTerms[in.Pick(6)];
  const int piece = 1 + in.Pick(16);
  const std::string bytes = in.Rest();
  terminal::KeyParser keys(platform::TerminalKeys(term));
  std::deque<platform::Key> out;
  int64_t now = 1'000'000;
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(piece)) {
    keys.Feed(std::string_view(bytes).substr(at, static_cast<size_t>(piece)), out, now);
    // Now and then the wait for a sequence's rest runs out.
    if (bytes[at] & 1) {
      now += 100;
      if (keys.Pending() && now - keys.PendingSince() > 50) keys.Flush(out);
    }
  }
  keys.Flush(out);
  if (keys.Pending()) abort();
  if (out.size() > bytes.size()) abort();
  return 0;
}
