// telnet_filter_fuzz.cpp -- the telnet filter fed any bytes in any pieces:
// it never gives more bytes than it got, and data escaped for the way out
// (without CR, which the filter folds) comes back through it unchanged.
#include <cstdlib>

#include "fuzz_support.h"
#include "terminal/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int piece = 1 + in.Pick(16);
  const std::string bytes = in.Rest();
  terminal::TelnetFilter filter;
  size_t out = 0;
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(piece))
    out += filter.Input(std::string_view(bytes).substr(at, static_cast<size_t>(piece))).size();
  if (out > bytes.size()) abort();

  std::string plain;
  for (char c : bytes)
    if (c != '\r') plain += c;
  terminal::TelnetFilter fresh;
  if (fresh.Input(terminal::TelnetEscape(plain)) != plain) abort();
  return 0;
}
