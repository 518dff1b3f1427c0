// cursor_reports_test.cpp -- the answers of a terminal asked for its cursor
// position, taken out of the caller's bytes wherever they fall, and
// everything else left as it came.
#include "terminal/cursor_reports.h"

#include <gtest/gtest.h>

#include <vector>

namespace terminal {
namespace {

std::string Text(const std::vector<CursorReport>& reports) {
  std::string s;
  for (const CursorReport& r : reports)
    s += std::to_string(r.row) + "," + std::to_string(r.col) + " ";
  return s;
}

TEST(CursorReportsTest, Table) {
  struct Case {
    const char* name;
    std::string in;
    std::string data;     // the caller's bytes left
    std::string reports;  // "row,col " each
  };
  const std::string e = "\x1b";
  const Case cases[] = {
      {"keys only", "1s q\r", "1s q\r", ""},
      {"one report", e + "[25;80R", "", "25,80 "},
      {"the probe's two answers", e + "[25;80R" + e + "[25;3R", "", "25,80 25,3 "},
      {"keys around and between", "a" + e + "[50;132Rb" + e + "[50;2R\r", "ab\r",
       "50,132 50,2 "},
      {"leading zeros", e + "[0025;0080R", "", "25,80 "},
      {"an arrow key is no report", e + "[A", e + "[A", ""},
      {"F3 with a modifier (ESC [ 1 ; 2 P) is no report", e + "[1;2P", e + "[1;2P", ""},
      {"Home (ESC [ 1 ~)", e + "[1~x", e + "[1~x", ""},
      {"no column", e + "[25;R", e + "[25;R", ""},
      {"no row", e + "[;80R", e + "[;80R", ""},
      {"too many digits", e + "[12345;1R", e + "[12345;1R", ""},
      {"an Esc key then a report", e + e + "[3;4R", e, "3,4 "},
      {"a report cut by Enter", e + "[25\r;80R", e + "[25\r;80R", ""},
      {"ESC O x (SS3) passes", e + "OP", e + "OP", ""},
      {"high bytes pass", "\x80\xfe", "\x80\xfe", ""},
      {"a report inside a broken one", e + "[2" + e + "[7;9Rz", e + "[2z", "7,9 "},
  };
  for (const Case& c : cases) {
    CursorReportFilter filter;
    std::vector<CursorReport> reports;
    std::string data = filter.Input(c.in, &reports);
    // What may yet begin a report is held; a key after it shows it is none.
    if (filter.Holding()) {
      data += filter.Input("!", &reports);
      ASSERT_EQ(data.back(), '!') << c.name;
      data.pop_back();
    }
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(Text(reports), c.reports) << c.name;

    // Byte by byte, as a slow line delivers it: the same.
    CursorReportFilter slow;
    std::vector<CursorReport> slowReports;
    std::string slowData;
    for (char ch : c.in) slowData += slow.Input(std::string(1, ch), &slowReports);
    if (slow.Holding()) {
      slowData += slow.Input("!", &slowReports);
      slowData.pop_back();
    }
    EXPECT_EQ(slowData, c.data) << c.name << " (byte by byte)";
    EXPECT_EQ(Text(slowReports), c.reports) << c.name << " (byte by byte)";
  }
}

TEST(CursorReportsTest, APartOfAReportIsHeldUntilTheRestComes) {
  CursorReportFilter filter;
  std::vector<CursorReport> reports;
  EXPECT_EQ(filter.Input("k\x1b[2", &reports), "k");
  EXPECT_TRUE(filter.Holding());
  EXPECT_EQ(filter.Input("5;8", &reports), "");
  EXPECT_EQ(filter.Input("0Rm", &reports), "m");
  EXPECT_FALSE(filter.Holding());
  EXPECT_EQ(Text(reports), "25,80 ");
}

TEST(CursorReportsTest, AFloodOfEscapesNeverGrowsTheHeldBytes) {
  CursorReportFilter filter;
  std::vector<CursorReport> reports;
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += "\x1b[1234;";
  const std::string data = filter.Input(flood, &reports);
  EXPECT_EQ(data.size() + 7, flood.size());  // all but the last, which may yet be one
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace terminal
