// leaving_test.cpp -- the ways out of a run: LeaveDoor with and without the
// farewell, and the error trap with its screen and its log line.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"

namespace door {
namespace {

using LeavingTest = DoorTest;

TEST_F(LeavingTest, LocalRunOnlySaysItReturns) {
  // One empty line above the message, whether or not the last line ended.
  s.door.CommandLine = "LOCAL";
  s.door.LocalMode = true;
  struct Case { int row, col; };
  for (const Case& c : {Case{6, 1}, Case{5, 9}}) {
    ColorPrint(s, "xxxxxxxx", {.fg = 15}, Place{5, 1});
    s.door.CurRow = c.row;
    s.door.CurCol = c.col;
    EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "Y"); }), 0);
    EXPECT_EQ(fake.console.RowText(6), "") << c.row;
    EXPECT_EQ(fake.console.RowText(7), "Returning you to DOS") << c.row;
    fake.console.Write("\x1b[2J");
  }
  EXPECT_EQ(fake.port.sent, "");
  EXPECT_EQ(fake.console.written.find("Thank you"), std::string::npos);
}

TEST_F(LeavingTest, FarewellToARemoteCaller) {
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "y"); }), 0);
  const std::string sent = TakeSent();
  // Centred, the product name in light red and the BBS in light magenta.
  EXPECT_NE(sent.find(E + "[1;31;40mSpinfortune!" + E + "[0m"), std::string::npos);
  EXPECT_NE(sent.find(E + "[1;35;40mTest BBS" + E + "[0m"), std::string::npos);
  EXPECT_NE(sent.find("[2;24f"), std::string::npos);  // "Thank you for using Spinfortune!" is 32 wide
  EXPECT_EQ(fake.port.closes, 1);
  TakeSent();
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "N"); }), 0);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(LeavingTest, FarewellWithoutAnsiIsPaddedByHand) {
  s.door.AnsiMode = false;
  EXPECT_EQ(ExitCodeOf([&] { LeaveDoor(s, "Y"); }), 0);
  EXPECT_NE(fake.port.sent.find(std::string(24, ' ') + "Thank you for using Spinfortune!"),
            std::string::npos);
  // "Please wait while Test BBS RELOADS." is 35 wide: (80 - 35) / 2 = 22.5, to 22.
  EXPECT_NE(fake.port.sent.find(std::string(22, ' ') + "Please wait while Test BBS reloads."),
            std::string::npos);
}

TEST_F(LeavingTest, ErrorTrapShowsLogsAndEnds) {
  fake.clock.SetTime(9, 5, 7);
  EXPECT_EQ(ExitCodeOf([&] { ErrorTrap(s, 53, 30); }), 0);
  EXPECT_EQ(fake.disk.Get("porchw.err"),
            "Porchwerk: ERROR #  53  in Line 30  ON 01-08-2024 AT 09:05:08\r\n");
  EXPECT_EQ(fake.console.RowText(20).substr(19), "File not found  Aborting.......");
  EXPECT_EQ(fake.console.CellAt(20, 20) >> 8, 0x8C);  // the failure: blinking light red
  EXPECT_EQ(fake.console.CellAt(20, 36) >> 8, 0x0F);  // "Aborting": bright white, steady
  EXPECT_EQ(fake.console.RowText(8).substr(19, 7), "#######");  // the top of the E
  EXPECT_EQ(fake.console.CellAt(8, 20) >> 8, 0xCF);             // blinking bright white on red
  EXPECT_EQ(fake.console.beeps, 1);
  EXPECT_EQ(fake.port.sent, "");  // nothing reaches the caller
  EXPECT_EQ(fake.clock.pausedMs, 1978);
}

TEST_F(LeavingTest, ErrorTrapAppendsAndNamesUnknownCodes) {
  fake.disk.Put("PORCHW.ERR", "earlier\r\n");
  EXPECT_EQ(ExitCodeOf([&] { ErrorTrap(s, 8, -2); }), 0);
  EXPECT_EQ(fake.console.RowText(20).substr(19, 15), "Undefined error");
  EXPECT_EQ(fake.disk.Get("PORCHW.ERR"),
            "earlier\r\nPorchwerk: ERROR #  8  in Line-2  ON 01-08-2024 AT 12:00:01\r\n");  // logged after the pause
  // A failure inside the trap itself does not report twice.
  EXPECT_EQ(ExitCodeOf([&] { ErrorTrap(s, 61, 1); }), 0);
  EXPECT_EQ(fake.disk.Get("PORCHW.ERR").find("#  61"), std::string::npos);
}

TEST_F(LeavingTest, ErrorTextsTable) {
  struct Case { int code; const char* text; };
  const Case cases[] = {{6, "Overflow"}, {13, "Type Mismatch"}, {53, "File not found"},
                        {57, "Device I/O Error"}, {61, "Disk Full"}, {62, "Input Past End"},
                        {70, "Permission denied"}, {75, "Path/File access error"},
                        {76, "Path not found"}, {0, "Undefined error"}};
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace door
