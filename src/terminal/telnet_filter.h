// telnet_filter.h -- the telnet protocol on a raw network connection, cut
// down to what a door needs: commands and sub-negotiations taken out of
// the caller's bytes (and answered with nothing), IAC IAC as the byte 255,
// CR NUL and CR LF as one CR, and 255 doubled on the way out.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

class TelnetFilter {
 public:
  // The caller's data bytes among `received`. State carries over between
  // calls, so a command split across two reads is still removed.
  std::string Input(std::string_view received);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac, kCr };
  State state_ = State::kData;
  int subLength_ = 0;  // bytes of the sub-negotiation so far
};

// `bytes` with every 255 sent as IAC IAC.
std::string TelnetEscape(std::string_view bytes);

}  // namespace terminal
