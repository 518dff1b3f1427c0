// The system clock's ISO 8601 stamp: the local date and time of one second
// with the zone's offset from UTC, whatever the zone (whole hours, half
// hours, east or west of Greenwich).
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux_services.h"

namespace platform {
namespace {

// Sets TZ for the life of the object, and puts the old value back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(LinuxClockTest, IsoStampCarriesTheZonesOffset) {
  struct Case {
    const char* zone;  // POSIX TZ strings: no zone files needed
    const char* offset;
  } cases[] = {
      {"UTC0", "+00:00"},
      {"XST-5:30", "+05:30"},
      {"YST3", "-03:00"},
      {"ZST-13:45", "+13:45"},
  };
  LinuxClock clock(nullptr);
  for (const Case& c : cases) {
    ZoneForTest zone(c.zone);
    // The date and time as the other texts give them, read in one second.
    std::string stamp, date, time;
    for (int tries = 0; tries < 3; ++tries) {
      date = clock.DateText();
      time = clock.TimeText();
      stamp = clock.IsoStampText();
      if (clock.TimeText() == time && clock.DateText() == date) break;
    }
    ASSERT_EQ(stamp.size(), 25u) << c.zone << ": " << stamp;
    EXPECT_EQ(stamp.substr(0, 19), date.substr(6, 4) + "-" + date.substr(0, 2) + "-" +
                                       date.substr(3, 2) + "T" + time)
        << c.zone;
    EXPECT_EQ(stamp.substr(19), c.offset) << c.zone;
  }
}

// A zone set anew is read anew, even one of the same standard name and
// offset as the last (with summer time all year, the second), within the
// same second. The offset expected is the C library's own answer.
TEST(LinuxClockTest, AZoneSetAnewIsReadAnew) {
  LinuxClock clock(nullptr);
  for (const char* zone : {"XST-3", "XST-3XDT,0/0,J365/25", "XST-3"}) {
    ZoneForTest set(zone);
    const std::string stamp = clock.IsoStampText();
    const time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char expected[32];
    const long minutes = local.tm_gmtoff / 60;
    std::snprintf(expected, sizeof expected, "%c%02ld:%02ld", minutes < 0 ? '-' : '+',
                  std::labs(minutes) / 60, std::labs(minutes) % 60);
    EXPECT_EQ(stamp.substr(19), expected) << zone;
  }
}

}  // namespace
}  // namespace platform
