// doctor_run_test.cpp -- the installation check's run on the platform
// fakes: a sysop who presses nothing is held one minute at most, every
// screen of the report shown, and the report ends with its verdict.
#include <gtest/gtest.h>

#include <string>

#include "doctor/doctor.h"
#include "door/door.h"
#include "platform/fakes.h"

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RunDoctor, ASysopWhoPressesNothingIsHeldOneMinuteInAll) {
  platform::FakePlatform fake;
  fake.clock.SetDate(2024, 1, 8);
  fake.clock.SetTime(12, 0, 0);
  const platform::FakeMs start = fake.clock.Now();
  // No game's files on the fake disk: a folder that is no game directory.
  EXPECT_EQ(doctor::RunDoctor(fake.services, ""), 1);
  const platform::FakeMs held = fake.clock.Now() - start;
  EXPECT_LE(held, 60000);
  EXPECT_GE(held, 59000);  // the minute is the sysop's to read it in
  const std::string shown = fake.console.written;
  EXPECT_GE(CountOf(shown, "-- more: press a key --"), 1u);  // more than one screen
  EXPECT_NE(shown.find("Verdict: 1 problem (at the top, each with its fix)."), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Press a key to go back"), std::string::npos);
}

TEST(RunDoctor, AKeyAtEachScreenTurnsItAndOneMoreEndsIt) {
  platform::FakePlatform fake;
  fake.clock.SetDate(2024, 1, 8);
  fake.clock.SetTime(12, 0, 0);
  const platform::FakeMs start = fake.clock.Now();
  for (int i = 1; i <= 10; ++i) fake.console.Type(" ", start + i * 1000);
  EXPECT_EQ(doctor::RunDoctor(fake.services, ""), 1);
  const std::string shown = fake.console.written;
  const size_t screens = CountOf(shown, "-- more: press a key --") + 1;
  // A key a second: a key for each screen, one to end.
  EXPECT_EQ(fake.clock.Now() - start, static_cast<platform::FakeMs>(screens * 1000));
}

}  // namespace
