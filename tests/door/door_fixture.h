// door_fixture.h -- a door set up as after start-up, on the platform fakes:
// a remote ANSI colour caller (so what he receives can be checked) with the
// sysop watching, at a fixed moment of a fixed day.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "platform/fakes.h"

namespace door {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoor();
    fake.clock.SetDate(2024, 1, 8);
    fake.clock.SetTime(12, 0, 0);
    Door.ProductName = "Spinfortune!";
    Door.VersionText = " v2.70";
    Door.CommandLine = "SPFORT.CFG";
    Door.AnsiMode = true;
    Door.ColourMode = true;
    Door.LocalMode = 0;
    Door.LocalDisplay = -1;
    Door.IdleTimeout = 300;
    Door.DoorStartMinute = 12 * 60;
    Door.LastKeyTime = 12 * 3600;
    Door.BbsName = "Test BBS";
    CallerInfo.CallerName = "JOHN DOE";
    CallerInfo.BaudText = "38400";
    CallerInfo.NodeNumber = 1;
    CallerInfo.MinutesAllowed = 60;
    CallerInfo.LogonMinute = 12 * 60;
    CallerInfo.LogonTime = "12:00";
    UpdateTime();
  }

  // What the caller received since the last call, and forget it. What the
  // door gathered for him goes out first, as at its next wait.
  std::string TakeSent() {
    FlushOutput();
    std::string s = fake.port.sent;
    fake.port.sent.clear();
    fake.port.sends.clear();
    return s;
  }

  // The moment `seconds` from now on the fake clock.
  platform::FakeMs In(double seconds) {
    return fake.clock.Now() + static_cast<platform::FakeMs>(seconds * 1000);
  }

  // Runs `body`, expecting it to end the run; returns the exit code.
  template <typename F>
  int ExitCodeOf(F body) {
    try {
      body();
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
  }

  platform::FakePlatform fake;
  static inline const std::string E = "\x1b";
};

}  // namespace door
