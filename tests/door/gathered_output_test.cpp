// gathered_output_test.cpp -- what the door writes between two waits goes
// to the caller in one write, in the order it was written, and a long run
// of output does not wait for the wait.
#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"

namespace door {
namespace {

class GatheredOutputTest : public DoorTest {};

TEST_F(GatheredOutputTest, OneWriteToTheCallerPerWait) {
  TakeSent();
  ColorPrint("one", {.fg = 15}, Place{2, 1});
  NewLines(1);
  ClearToEol(5, 1, 0);
  ColorPrint("two", {.fg = 14, .bg = 1, .beep = true}, Place{6, 1});
  EXPECT_TRUE(fake.port.sends.empty());
  fake.port.Push("\r", In(2));
  LineInput({.text = "? ", .fg = 15, .maxLength = 5});
  // The prints and the prompt in one write before the wait; the line break
  // after Enter waits for the next one.
  ASSERT_EQ(fake.port.sends.size(), 1u);
  const std::string& all = fake.port.sends[0];
  EXPECT_EQ(all.find(E + "[2;1f" + E + "[1;37;40mone" + E + "[0m\r\n"), 0u);
  EXPECT_LT(all.find("two"), all.find("? "));
  EXPECT_EQ(all.substr(all.find("two") + 3, 5), E + "[0m\a");
  const std::string first = all;
  EXPECT_EQ(TakeSent(), first + "\r\n");
}

TEST_F(GatheredOutputTest, ALongRunGoesOutBeforeTheWait) {
  TakeSent();
  for (int i = 0; i < 400; ++i) ColorPrint("0123456789", {.fg = 15}, Place{1, 1});
  EXPECT_FALSE(fake.port.sends.empty());
  for (const std::string& send : fake.port.sends) EXPECT_LT(send.size(), 4200u);
  const size_t sent = fake.port.sent.size();
  EXPECT_EQ(TakeSent().size(), 400u * (6 + 10 + 10 + 4));
  EXPECT_LT(sent, 400u * 30);
}

}  // namespace
}  // namespace door
