// door_fixture.h -- a door set up as after start-up, on the platform fakes:
// a remote ANSI colour caller (so what he receives can be checked) with the
// sysop watching, at a fixed moment of a fixed day.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "door/session.h"
#include "door/session_afresh.h"
#include "platform/fakes.h"

namespace door {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Afresh(s);  // a table's next case starts afresh
    fake.clock.SetDate(2024, 1, 8);
    fake.clock.SetTime(12, 0, 0);
    s.door.ProductName = "Spinfortune!";
    s.door.VersionText = " v2.70";
    s.door.CommandLine = "SPFORT.CFG";
    s.door.AnsiMode = true;
    s.door.ColourMode = true;
    s.door.LocalMode = false;
    s.door.LocalDisplay = -1;
    s.door.IdleTimeout = 300;
    s.door.DoorStartMinute = 12 * 60;
    s.door.LastKeyTime = 12 * 3600;
    s.door.BbsName = "Test BBS";
    s.caller.CallerName = "JOHN DOE";
    s.caller.BaudText = "38400";
    s.caller.NodeNumber = 1;
    s.caller.MinutesAllowed = 60;
    s.caller.LogonMinute = 12 * 60;
    s.caller.LogonTime = "12:00";
    UpdateTime(s);
  }

  // What the caller received since the last call, and forget it. What the
  // door gathered for him goes out first, as at its next wait.
  std::string TakeSent() {
    FlushOutput(s);
    std::string sent = fake.port.sent;
    fake.port.sent.clear();
    fake.port.sends.clear();
    return sent;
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
  Session s{fake.services};  // the door's run, on the fakes
  static inline const std::string E = "\x1b";
};

}  // namespace door
