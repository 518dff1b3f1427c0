// caller_stream_choice_test.cpp -- when the door sends the caller the
// compact stream: modem speeds, the sysop's switch, and the gathered output
// going out at the wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "door_fixture.h"

namespace door {
namespace {

const std::string E = "\x1b";

class CallerStreamChoice : public DoorTest {};

TEST_F(CallerStreamChoice, ModemSpeedsAndTheSysopsSwitch) {
  const struct {
    const char* baud;
    const char* env;  // nullptr: not set
    bool compact;
  } cases[] = {
      {"2400", nullptr, true},  {"19200", nullptr, true}, {" 9600 ", nullptr, true},
      {"38400", nullptr, false},  {"19201", nullptr, false},  {"LOCAL", nullptr, false},
      {"0", nullptr, false},      {"2400 BPS", nullptr, false}, {"", nullptr, false},
      {"38400", "compact", true}, {"2400", "full", false}, {"2400", "FULL", false},
      {"2400", "other", true},
  };
  for (const auto& c : cases) {
    if (c.env == nullptr) {
      unsetenv("SPFORT_OUTPUT");
    } else {
      setenv("SPFORT_OUTPUT", c.env, 1);
    }
    CallerInfo.BaudText = c.baud;
    ChooseCallerStream();
    EXPECT_EQ(Door.CompactStream, c.compact) << c.baud << " " << (c.env ? c.env : "-");
  }
  unsetenv("SPFORT_OUTPUT");
  UseCompactStream(false);
}

TEST_F(CallerStreamChoice, CompactOutputGoesOutAtTheWait) {
  UseCompactStream(true);
  SendToCaller(E + "[0m");
  ColorPrint("Hello", {.fg = 14}, Place{2, 3});
  EXPECT_EQ(fake.port.sent, "");  // gathered until the door waits
  fake.port.Push("x", In(1));
  LineInput({.maxLength = 1, .autoEnter = true, .echo = false, .echoFg = 7});
  EXPECT_EQ(fake.port.sent.substr(0, 20), E + "[2;3H" + E + "[0;1;33mHello");
  UseCompactStream(false);
}

}  // namespace
}  // namespace door
