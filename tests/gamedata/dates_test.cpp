// dates_test.cpp -- day numbers, weekdays and the next Monday.
#include <gtest/gtest.h>

#include "gamedata/data_files.h"

namespace gamedata {
namespace {

TEST(DayNumber, CountsFromTheThirtiethOfDecember1899) {
  struct Case {
    const char* text;
    double day;
    int weekday;
  } cases[] = {
      {"12-30-1899", 0, 7},     {"01-01-1900", 2, 2},
      {"12-31-1999", 36525, 6}, {"01-01-2000", 36526, 7},
      {"12-31-2023", 45291, 1}, {"01-08-2024", 45299, 2},
      {"02-29-2024", 45351, 5}, {"03-01-2024", 45352, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.text), c.day) << c.text;
    EXPECT_EQ(DateTextOf(c.day), c.text) << c.text;
    EXPECT_EQ(Weekday(c.day), c.weekday) << c.text;
  }
}

TEST(NextMonday, FirstMondayAfterTheDay) {
  struct Case {
    const char* from;
    const char* monday;
  } cases[] = {
      {"01-08-2024", "01-15-2024"},  // a Monday gives the next one
      {"12-31-2023", "01-01-2024"},  // a Sunday, across the year end
      {"01-31-2024", "02-05-2024"},  // across a month end
      {"02-29-2024", "03-04-2024"},  // from the leap day
      {"12-31-2024", "01-06-2025"},
      {"12-30-1899", "01-01-1900"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTextOf(NextMonday(DayNumber(c.from))), c.monday) << c.from;
}

}  // namespace
}  // namespace gamedata
