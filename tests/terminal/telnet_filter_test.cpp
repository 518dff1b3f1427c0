// telnet_filter_test.cpp -- what a telnet client's bytes leave for the
// door, and the escape of 255 on the way out.
#include "terminal/telnet_filter.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

TEST(TelnetFilterTest, InputTable) {
  struct Case {
    const char* name;
    std::string in;
    std::string data;
  };
  const std::string iac = "\xff";
  const Case cases[] = {
      {"plain keys", "1s q", "1s q"},
      {"CR LF is one Enter", "a\r\nb", "a\rb"},
      {"CR NUL is one Enter", std::string("a\r\0b", 4), "a\rb"},
      {"CR alone", "\rx", "\rx"},
      {"two Enters", "\r\n\r\n", "\r\r"},
      {"LF alone", "a\nb", "a\nb"},
      {"negotiation at the start (netkit telnet)",
       iac + "\xfd\x03" + iac + "\xfb\x18" + iac + "\xfb\x1f" + iac + "\xfb\x20" +
           iac + "\xfb\x21" + iac + "\xfb\x22" + iac + "\xfb\x27" + iac + "\xfd\x05" +
           "x",
       "x"},
      {"window size sub-negotiation", "a" + iac + "\xfa\x1f" + std::string("\x00\x50\x00\x19", 4) +
                                          iac + "\xf0" + "b",
       "ab"},
      {"255 inside a sub-negotiation", iac + "\xfa\x1f\x00" + iac + iac + "\x00\x19" + iac +
                                           "\xf0" + "k",
       "k"},
      {"IAC IAC is a byte 255", "a" + iac + iac + "b", "a\xff" "b"},
      {"two-byte commands", iac + "\xf1" + iac + "\xf6" + "z", "z"},  // NOP, AYT
      {"high bytes pass", "\x80\xfe", "\x80\xfe"},
  };
  for (const Case& c : cases) {
    TelnetFilter filter;
    EXPECT_EQ(filter.Input(c.in), c.data) << c.name;
    // Byte by byte, as a slow connection delivers it: the same.
    TelnetFilter slow;
    std::string data;
    for (char ch : c.in) data += slow.Input(std::string(1, ch));
    EXPECT_EQ(data, c.data) << c.name << " (byte by byte)";
  }
}

TEST(TelnetFilterTest, AStormOfNegotiationsLeavesNothing) {
  TelnetFilter filter;
  std::string storm;
  for (int i = 0; i < 10000; ++i) storm += std::string("\xff\xfb") + static_cast<char>(i % 256);
  EXPECT_EQ(filter.Input(storm), "");
  EXPECT_EQ(filter.Input("ok"), "ok");
}

TEST(TelnetFilterTest, ASubNegotiationWithoutItsEndIsGivenUp) {
  TelnetFilter filter;
  // 513 bytes after IAC SB and no IAC SE: the filter stops waiting for it.
  EXPECT_EQ(filter.Input("\xff\xfa\x18" + std::string(100, 'x')), "");
  EXPECT_EQ(filter.Input(std::string(412, 'y')), "");
  EXPECT_EQ(filter.Input("1q"), "1q");
}

TEST(TelnetFilterTest, OutputDoublesEvery255Only) {
  EXPECT_EQ(TelnetEscape("a\xff" "b\xff\xff"), "a\xff\xff" "b\xff\xff\xff\xff");
  EXPECT_EQ(TelnetEscape("\x1b[0m\r\n\xdb"), "\x1b[0m\r\n\xdb");
}

}  // namespace
}  // namespace terminal
