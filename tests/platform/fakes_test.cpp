// fakes_test.cpp -- the fake clock's time line, the scripted input it
// serves, and the faults the fakes inject.
#include "platform/fakes.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// WaitForInput moves the fake clock to whichever comes first, the end of the wait or the next
// scripted input. Keys and port bytes share that one time line.
TEST(FakeClock, WaitForInputAdvancesToTheNextScriptedKey) {
  FakePlatform fake;
  FakeMs start = fake.clock.Now();
  fake.console.PushKey(Key{'a', 0}, start + 5000);
  fake.clock.WaitForInput(1000);  // nothing within the second
  EXPECT_EQ(fake.clock.Now(), start + 1000);
  EXPECT_FALSE(fake.services.console->ReadKey());
  // The limit is 60000, but the key is due at 5000, so only 4000 ms pass.
  fake.clock.WaitForInput(60000);
  EXPECT_EQ(fake.clock.Now(), start + 5000);
  std::optional<Key> k = fake.services.console->ReadKey();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->first, 'a');
  fake.port.Push("x", start + 7000);
  fake.clock.WaitForInput(60000);
  EXPECT_EQ(fake.clock.Now(), start + 7000);
  fake.clock.WaitForInput(60000);  // the byte is waiting: no time passes
  EXPECT_EQ(fake.clock.Now(), start + 7000);
  EXPECT_EQ(fake.port.Read(), 'x');
  // A wait that returns at once still counts, but adds no time: 1000 + 4000 + 2000 + 0 = 7000 ms.
  EXPECT_EQ(fake.clock.waits, 4);
  EXPECT_EQ(fake.clock.waitedMs, 7000);
}

TEST(FakeClock, StuckWaitingWhenTheScriptRunsDry) {
  FakePlatform fake;
  fake.clock.giveUpAt = fake.clock.Now() + 10000;
  fake.clock.WaitForInput(9000);  // an idle wait before the limit is fine
  // With nothing scripted, this wait would end at 18000, past the limit of 10000. The throw keeps
  // a test from idling on without end.
  EXPECT_THROW(fake.clock.WaitForInput(9000), StuckWaiting);
}

TEST(FakeClock, PauseEndsAtAKeyAndLeavesItWaiting) {
  FakePlatform fake;
  FakeMs start = fake.clock.Now();
  fake.clock.Pause(182, false);  // ten seconds
  EXPECT_EQ(fake.clock.Now(), start + 10000);
  fake.console.PushKey(Key{0, scan::kF1}, start + 12000);
  // With true, a key cuts the pause short: it is due 2000 ms into the ten seconds. Pause doesn't
  // consume it, so the next pause ends at once.
  fake.clock.Pause(182, true);
  EXPECT_EQ(fake.clock.Now(), start + 12000);
  fake.clock.Pause(182, true);  // the key is still there
  EXPECT_EQ(fake.clock.Now(), start + 12000);
  std::optional<Key> k = fake.console.ReadKey();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->second, scan::kF1);
  EXPECT_EQ(fake.clock.pauses, 3);
  EXPECT_EQ(fake.clock.pausedMs, 12000);
}

TEST(FakeClock, DateAndTimeFollowTheTimeLineAcrossMidnight) {
  FakeClock clock;
  clock.SetDate(2024, 2, 28);
  clock.SetTime(23, 59, 58);
  EXPECT_EQ(clock.DateText(), "02-28-2024");
  EXPECT_EQ(clock.TimeText(), "23:59:58");
  // 23 * 3600 + 59 * 60 + 58 = 86398.
  EXPECT_EQ(clock.SecondOfDay(), 86398);
  // Three seconds from 23:59:58 cross midnight, and 2024 is a leap year, so the date becomes the
  // 29th.
  clock.Advance(3000);
  EXPECT_EQ(clock.DateText(), "02-29-2024");
  EXPECT_EQ(clock.TimeText(), "00:00:01");
  EXPECT_EQ(clock.MinuteOfDay(), 0);
  clock.Advance(24LL * 3600 * 1000);
  EXPECT_EQ(clock.DateText(), "03-01-2024");
}

TEST(FakePort, CarrierDropsOnTheNthSendOrRead) {
  FakePort port;
  port.dropCarrierOnSend = 2;
  EXPECT_TRUE(port.Send("one"));
  EXPECT_FALSE(port.Send("two"));
  // Once lost, the carrier stays lost, and failed sends are not added to sent or sends.
  EXPECT_FALSE(port.Send("three"));
  EXPECT_TRUE(port.CarrierLost());
  EXPECT_EQ(port.sent, "one");
  EXPECT_EQ(port.sends.size(), 1u);

  FakePort other;
  other.Push("ab");
  other.dropCarrierOnRead = 2;
  EXPECT_EQ(other.Read(), 'a');
  // The second read fails although 'b' was pushed.
  EXPECT_FALSE(other.Read());
  EXPECT_TRUE(other.CarrierLost());
}

// As a serial port or a socket: one read takes everything that arrived
// into the port's buffer, and only the port knows it holds it.
TEST(FakePort, AReadTakesAllThatArrivedAndTheWaitSeesWhatIsHeld) {
  FakePlatform fake;
  fake.port.Push("\r\n1");
  EXPECT_EQ(fake.port.Read(), '\r');
  // The first read moved all three bytes off the line, so LineReady is false while '\n' and '1'
  // are still held.
  EXPECT_FALSE(fake.port.LineReady());
  EXPECT_TRUE(fake.port.Holding());
  const FakeMs now = fake.clock.Now();
  // The wait has to look at the held bytes as well as the line, or it would spend 5000 ms with
  // input already in hand.
  EXPECT_EQ(fake.clock.WaitForInput(5000), kPortInput);
  EXPECT_EQ(fake.clock.Now(), now);
  EXPECT_EQ(fake.port.Read(), '\n');
  EXPECT_EQ(fake.port.Read(), '1');
  EXPECT_FALSE(fake.port.Holding());
}

TEST(FakePort, OutputWaitsWhileTheLineTakesNothing) {
  FakePlatform fake;
  fake.port.takesFrom = fake.clock.Now() + 10000;
  // Send succeeds by queueing: the three bytes count as unsent until the line takes them at 10000.
  EXPECT_TRUE(fake.port.Send("abc"));
  EXPECT_EQ(fake.port.sent, "");
  EXPECT_EQ(fake.port.Unsent(), 3u);
  // A wait ends when the line takes it.
  EXPECT_EQ(fake.clock.WaitForInput(60000), 0);
  EXPECT_EQ(fake.clock.waitedMs, 10000);
  EXPECT_EQ(fake.port.sent, "abc");
  EXPECT_EQ(fake.port.Taken(), 3u);
  // A drain waits at most its bound.
  fake.port.takesFrom = kNever;
  EXPECT_TRUE(fake.port.Send("d"));
  // The line never takes the "d", so Drain gives up and returns false.
  EXPECT_FALSE(fake.port.Drain(2000));
  EXPECT_EQ(fake.port.sent, "abc");
}

TEST(FakeConsole, KeysComeInPushOrderAndWritesReachTheScreen) {
  FakePlatform fake;
  fake.console.Type("hi");
  // A key without a character has 0 in first and its scan code in second.
  fake.console.PushKey(Key{0, scan::kUp});
  EXPECT_EQ(fake.console.ReadKey()->first, 'h');
  EXPECT_EQ(fake.console.ReadKey()->first, 'i');
  EXPECT_EQ(fake.console.ReadKey()->second, scan::kUp);
  EXPECT_FALSE(fake.console.ReadKey());

  fake.console.SetTextRegion(1, 23);
  fake.console.MoveCursor(3, 5);
  fake.console.Write("\x1b[0;31;47mA\xdb");
  EXPECT_EQ(fake.console.regionBottom, 23);
  // The attribute sits in the high byte: background 7 (white) and foreground 4 (red) make 0x74, so
  // with 'A' (0x41) the cell is 0x7441.
  EXPECT_EQ(fake.console.CellAt(3, 5), 'A' | 0x74 << 8);
  // Columns count from 1, so writing at column 5 leaves four blanks. The escape sequence takes no
  // cells, and two characters put the cursor at column 7.
  EXPECT_EQ(fake.console.RowText(3), "    A\xdb");
  EXPECT_EQ(fake.console.CursorPosition(), std::make_pair(3, 7));
  EXPECT_EQ(fake.console.written, "\x1b[0;31;47mA\xdb");
}

TEST(FakeDisk, NamesMatchWithoutCaseAndTheNthWriteFails) {
  FakeDisk disk;
  disk.Put("SFHIGH.DAT", "old");
  EXPECT_EQ(disk.Find("sfhigh.dat"), "SFHIGH.DAT");
  EXPECT_EQ(disk.Replace("sfhigh.dat", "new"), fileerr::kOk);
  EXPECT_EQ(disk.Get("SFHIGH.DAT"), "new");
  disk.failWrite = 3;  // this counts the Replace above as the first
  EXPECT_EQ(disk.Append("spfort.log", "a"), fileerr::kOk);
  // Replace was write 1 and Append write 2, so this one fails and leaves the contents alone. The
  // fault hits only that write: the next WriteAt succeeds.
  EXPECT_EQ(disk.WriteAt("sfhigh.dat", 5, "x"), fileerr::kDiskFull);
  EXPECT_EQ(disk.Get("sfhigh.dat"), "new");
  EXPECT_EQ(disk.WriteAt("players.dat", 2, "xy"), fileerr::kOk);
  // Writing at offset 2 creates the file and fills the gap with zero bytes. The explicit length 4
  // is needed because a plain literal would end at the first zero.
  EXPECT_EQ(disk.Get("players.dat"), std::string("\0\0xy", 4));
  std::string bytes;
  // Only one of the four bytes lies at or after offset 3; a short read is still kOk.
  EXPECT_EQ(disk.ReadAt("players.dat", 3, 10, &bytes), fileerr::kOk);
  EXPECT_EQ(bytes, "y");
  EXPECT_EQ(disk.Read("missing.dat", &bytes), fileerr::kNotFound);
  EXPECT_EQ(disk.Remove("missing.dat"), fileerr::kOk);
  // The log keeps the name as the caller spelled it, not as stored, and the earlier Put and Find
  // leave no entry.
  EXPECT_EQ(disk.log.front(), "replace sfhigh.dat");
  EXPECT_EQ(disk.log.back(), "remove missing.dat");
}

}  // namespace
}  // namespace platform
