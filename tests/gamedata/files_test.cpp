// files_test.cpp -- players.dat records and whole-file access through the
// platform's disk.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/data_files.h"
#include "gamedata/file_error.h"
#include "platform/fakes.h"

namespace gamedata {
namespace {

// A record whose values show up mistakes in the byte layout: the eight bytes of Money all differ,
// so a wrong order shows, PlaysToday is negative to test the sign, and Name is shorter than its
// field, so it needs padding.
PlayerRecord John() {
  PlayerRecord r;
  r.Name = "JOHN DOE";
  r.PlayDate = "01-08-2024";
  r.Money = 0x0102030405060708;
  r.PlaysToday = -2;
  return r;
}

TEST(PlayerRecord, EncodesTheSixtyTwoByteLayout) {
  std::string bytes = EncodePlayer(John());
  // The fields lie end to end without gaps: 40 + 10 + 8 + 4 = 62. ASSERT stops the test on a wrong
  // size, since substr throws when it starts past the end.
  ASSERT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes.substr(0, 40), "JOHN DOE" + std::string(32, ' '));
  EXPECT_EQ(bytes.substr(40, 10), "01-08-2024");
  EXPECT_EQ(bytes.substr(50, 8), "\x08\x07\x06\x05\x04\x03\x02\x01");
  // Lowest byte first, in two's complement: -2 is 0xFFFFFFFE, so FE comes first.
  EXPECT_EQ(bytes.substr(58, 4), "\xFE\xFF\xFF\xFF");

  PlayerRecord back = DecodePlayer(bytes);
  // Decoding leaves the padding on: the 8 letters come back with 32 blanks after them.
  EXPECT_EQ(back.Name, "JOHN DOE" + std::string(32, ' '));
  EXPECT_EQ(back.PlayDate, "01-08-2024");
  EXPECT_EQ(back.Money, John().Money);
  EXPECT_EQ(back.PlaysToday, -2);
}

TEST(PlayerRecord, LongNameIsCutAndZeroBytesSurviveARoundTrip) {
  PlayerRecord r = John();
  r.Name = std::string(45, 'X');
  // Taking 41 bytes checks the edge: 40 X's fill the field, and the next byte is already the 0 of
  // 01-08-2024, not a 41st X.
  EXPECT_EQ(EncodePlayer(r).substr(0, 41), std::string(40, 'X') + "0");

  // The placeholder of a weekly reset is all zero bytes and must stay so.
  std::string zeros(62, '\0');
  PlayerRecord placeholder = DecodePlayer(zeros);
  EXPECT_EQ(placeholder.Money, 0);
  // A short name is padded with blanks, so decoding has to keep the zero bytes of the text fields;
  // if it dropped them, blanks would come back here.
  EXPECT_EQ(EncodePlayer(placeholder), zeros);
}

TEST(PlayersFile, CountsWholeRecordsAndWritesAtTheirPlace) {
  platform::FakePlatform fake;
  EXPECT_EQ(PlayerCount(fake.disk, 120), 0);  // missing

  WritePlayer(fake.disk, 1, John(), 121);  // creates the file
  EXPECT_EQ(fake.disk.Get("players.dat").size(), 62u);

  // 130 is 2 * 62 + 6: two whole records and a 6-byte tail that must not count. Record 3 would
  // start at byte 124, so reading it runs past the end and gives code 62.
  fake.disk.Put("players.dat", std::string(130, '\0'));
  EXPECT_EQ(PlayerCount(fake.disk, 120), 2);
  EXPECT_EQ(ExpectFileError([&] { ReadPlayer(fake.disk, 3, 120); }).code, 62);

  WritePlayer(fake.disk, 3, John(), 121);
  const std::string& file = fake.disk.Get("players.dat");
  // Record numbers start at 1, so record 3 lies at (3 - 1) * 62 = 124. It overwrites the tail, and
  // the file ends at 186.
  ASSERT_EQ(file.size(), 186u);
  EXPECT_EQ(file.substr(124), EncodePlayer(John()));
  EXPECT_EQ(PlayerCount(fake.disk, 120), 3);
  EXPECT_EQ(ReadPlayer(fake.disk, 3, 120).PlayDate, "01-08-2024");
}

TEST(PlayersFile, FailuresCarryCodeLineAndFileName) {
  platform::FakePlatform fake;
  platform::FileError missing = ExpectFileError([&] { ReadPlayer(fake.disk, 1, 120); });
  EXPECT_EQ(missing.code, 53);
  EXPECT_EQ(missing.line, 120);
  EXPECT_EQ(missing.what, "reading players.dat");

  fake.disk.failWrite = 1;
  platform::FileError full = ExpectFileError([&] { WritePlayer(fake.disk, 1, John(), 121); });
  EXPECT_EQ(full.code, 61);
  EXPECT_EQ(full.line, 121);
  EXPECT_EQ(full.what, "writing players.dat");
}

TEST(WholeFiles, ReadReplaceAppendRemove) {
  platform::FakePlatform fake;
  ReplaceFile(fake.disk, "jackpot.dat", "1000\r\n", 1);
  AppendFile(fake.disk, "spfort.log", "a\r\n", 2);
  AppendFile(fake.disk, "spfort.log", "b\r\n", 2);
  EXPECT_EQ(ReadFile(fake.disk, "JACKPOT.DAT", 3), "1000\r\n");
  EXPECT_EQ(ReadFile(fake.disk, "spfort.log", 3), "a\r\nb\r\n");
  EXPECT_TRUE(FileExists(fake.disk, "Spfort.Log"));
  RemoveFile(fake.disk, "spfort.log", 4);
  RemoveFile(fake.disk, "spfort.log", 4);  // already gone: no failure
  EXPECT_FALSE(FileExists(fake.disk, "spfort.log"));
}

TEST(WholeFiles, FailuresCarryCodeLineAndOperation) {
  platform::FakePlatform fake;
  platform::FileError missing = ExpectFileError([&] { ReadFile(fake.disk, "sysop.cfg", 113); });
  EXPECT_EQ(missing.code, 53);
  EXPECT_EQ(missing.line, 113);
  EXPECT_EQ(missing.what, "reading sysop.cfg");

  struct Case {
    void (*operation)(platform::Disk&);
    const char* what;
  } cases[] = {
      {[](platform::Disk& disk) { ReplaceFile(disk, "maint.dat", "x", 7); }, "writing maint.dat"},
      {[](platform::Disk& disk) { AppendFile(disk, "spfort.log", "x", 7); },
       "appending to spfort.log"},
      {[](platform::Disk& disk) { RemoveFile(disk, "players.dat", 7); }, "removing players.dat"},
  };
  for (const Case& c : cases) {
    // A fresh platform for each case keeps the failure set up for one from reaching the next.
    platform::FakePlatform failing;
    // Removing a missing file is no failure, so players.dat has to be there for the RemoveFile
    // case.
    failing.disk.Put("players.dat", "x");
    failing.disk.failWrite = 1;
    failing.disk.failCode = platform::fileerr::kDenied;
    platform::FileError e = ExpectFileError([&] { c.operation(failing.disk); });
    EXPECT_EQ(e.code, 70) << c.what;
    EXPECT_EQ(e.line, 7) << c.what;
    EXPECT_EQ(e.what, c.what);
  }
}

}  // namespace
}  // namespace gamedata
