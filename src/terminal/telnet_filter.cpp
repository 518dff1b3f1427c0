// telnet_filter.cpp -- the input state machine and the output escape.
#include "terminal/telnet_filter.h"

namespace terminal {
namespace {

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240;
constexpr unsigned char kWill = 251, kDont = 254;  // WILL WONT DO DONT
// A sub-negotiation a door could want (window size, terminal type) is a
// few dozen bytes. One that runs past this never had its IAC SE (a broken
// client, line noise): it is given up, so the caller's keys count again
// instead of vanishing until he is timed out.
constexpr int kMaxSubLength = 512;

}  // namespace

std::string TelnetFilter::Input(std::string_view received) {
  std::string data;
  for (char ch : received) {
    const auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kCr:
        // CR LF and CR NUL are the telnet Enter: the CR stood for both.
        state_ = State::kData;
        if (b == '\n' || b == 0) break;
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data += ch;
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data += ch;  // a data byte 255
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          state_ = State::kOption;
        } else if (b == kSb) {
          state_ = State::kSub;
          subLength_ = 0;
        } else {
          state_ = State::kData;  // a two-byte command: NOP, AYT, GA ...
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) {
          state_ = State::kSubIac;
        } else if (++subLength_ > kMaxSubLength) {
          state_ = State::kData;
        }
        break;
      case State::kSubIac:
        state_ = b == kSe ? State::kData : State::kSub;
        break;
    }
  }
  return data;
}

std::string TelnetEscape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    if (static_cast<unsigned char>(ch) == kIac) out += ch;
  }
  return out;
}

}  // namespace terminal
