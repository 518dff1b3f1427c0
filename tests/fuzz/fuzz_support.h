// fuzz_support.h -- what the fuzz targets share: the fuzzer's bytes taken
// apart into small choices and a remainder, and the fake platform set up
// as for a remote caller, reset before every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/session.h"
#include "game/game.h"
#include "platform/fakes.h"
#include "game/remote_caller.h"

namespace fuzz {

inline constexpr char kSeparator[] = "\0--8<--\0";

// Takes choices from the front of the input; the rest is the payload.
class Input {
 public:
  Input(const uint8_t* data, size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}
  // A number in 0..n-1 from the next byte (0 once the input is used up).
  int Pick(int n) {
    if (pos_ >= bytes_.size() || n <= 1) return 0;
    return static_cast<unsigned char>(bytes_[pos_++]) % n;
  }
  // The next `count` bytes (fewer at the end).
  std::string Take(size_t count) {
    std::string out = bytes_.substr(pos_ < bytes_.size() ? pos_ : bytes_.size(), count);
    pos_ += out.size();
    return out;
  }
  bool Done() const { return pos_ >= bytes_.size(); }
  // Everything not taken yet.
  std::string Rest() {
    std::string out = pos_ < bytes_.size() ? bytes_.substr(pos_) : std::string();
    pos_ = bytes_.size();
    return out;
  }
  // The rest cut into pieces at each kSeparator (which the seed corpora
  // put between files; binary records hold NUL bytes of their own).
  std::vector<std::string> Pieces() {
    std::vector<std::string> out;
    std::string rest = Rest();
    size_t start = 0;
    const std::string sep(kSeparator, sizeof kSeparator - 1);
    for (size_t at; (at = rest.find(sep, start)) != std::string::npos; start = at + sep.size())
      out.push_back(rest.substr(start, at - start));
    out.push_back(rest.substr(start));
    return out;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// The fake platform with a remote caller, as the game tests set it up; a
// wait that would pass a minute of fake time without input ends the input.
struct Remote {
  Remote() {
    StartRemoteCaller(door);
    fake.clock.giveUpAt = fake.clock.Now() + 60'000;
  }
  platform::FakePlatform fake;
  door::Session door{fake.services};
};

// Runs `body`, taking the program's own ways of ending (leaving the door,
// a file failure, the fake clock's end of script) as normal ends.
template <typename Body>
void Run(Body body) {
  try {
    body();
  } catch (const door::ProgramExit&) {
  } catch (const platform::FileError&) {
  } catch (const platform::StuckWaiting&) {
  }
}

}  // namespace fuzz
