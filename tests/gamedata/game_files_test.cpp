// game_files_test.cpp -- each game file's typed read and write: the shipped
// files read and written back byte for byte, the bytes each write makes,
// the shorter reads of sfhigh.dat and spfort.bul, the lines a failure
// reports, and the checks of the forms DOCTOR makes.
#include "gamedata/game_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gamedata/file_error.h"
#include "platform/fakes.h"
#include "test_paths.h"

namespace gamedata {
namespace {

std::string Shipped(const std::string& name) {
  std::ifstream in(test_paths::DataDir() + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each shipped file, read as the game reads it and written again as the
// game (or the utility) writes it, gives back the bytes it came with.
TEST(GameFiles, TheShippedFilesReadAndWriteBackUnchanged) {
  platform::FakePlatform fake;
  platform::Disk& disk = fake.disk;
  for (const char* name : {kSysopCfg, kJackpotFile, kHighFile, kTopTenFile, kDisplayFile,
                           kTimeoutFile, kNoStatusFile})
    fake.disk.Put(name, Shipped(name));
  const auto before = fake.disk.files;

  WriteSysopConfig(disk, ReadSysopConfig(disk, 1), 2);
  WriteJackpot(disk, ReadJackpot(disk, 1), 2);
  WriteHighScore(disk, ReadHighScore(disk, HighPart::kWhole, 1), 2);
  WriteTopTen(disk, ReadTopTen(disk, kTopTenEntries, 1), 2);
  for (const char* name : {kDisplayFile, kTimeoutFile, kNoStatusFile})
    WriteSwitch(disk, name, ReadSwitch(disk, name, 1), 2);
  for (const auto& [name, bytes] : before) EXPECT_EQ(fake.disk.Get(name), bytes) << name;
}

TEST(GameFiles, EachWriteMakesItsBytes) {
  platform::FakePlatform fake;
  platform::Disk& disk = fake.disk;
  SysopConfig cfg{25 * kDollar, 1.5, 5000, 2, "/bbs/bull.ans", "/bbs/bull.asc", -2};
  WriteSysopConfig(disk, cfg, 0);
  WriteJackpot(disk, 12345 * kDollar + kDollar / 2, 0);
  WriteHighScore(disk, {"ANN \"A\"", 5000 * kDollar, "01-08-2024", "BOB", kDollar / 4}, 0);
  WriteTopTen(disk, {{"ANN", 3 * kDollar}, {"BOB", -kDollar}}, 0);
  WriteMaintenance(disk, {45299, 45293}, 0);
  WriteSwitch(disk, kTimeoutFile, 600, 0);
  ResetPlayers(disk, 0);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {kSysopCfg, "25\r\n1.5\r\n.5\r\n2\r\n/bbs/bull.ans\r\n/bbs/bull.asc\r\n-2 \r\n"},
      {kJackpotFile, "12345.5\r\n"},
      {kHighFile, "\"ANN 'A'\",5000,\"01-08-2024\",\"BOB\",.25\r\n"},
      {kTopTenFile, "\"ANN\",3\r\n\"BOB\",-1\r\n"},
      {kMaintFile, "45299\r\n45293\r\n"},
      {kTimeoutFile, "600\r\n"},
      {kPlayersFile, std::string(kPlayerRecordSize, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(fake.disk.Get(c.name), c.bytes) << c.name;

  const SysopConfig back = ReadSysopConfig(disk, 0);
  EXPECT_EQ(back.startingMoney, 5000);
  EXPECT_EQ(back.monoBulletin, "/bbs/bull.asc");
  EXPECT_EQ(back.playsPerDay, -2);
  const Maintenance maint = ReadMaintenance(disk, 0);
  EXPECT_EQ(maint.nextReset, 45299);
  EXPECT_EQ(maint.lastCheck, 45293);
  const std::vector<TopTenEntry> empty = EmptyTopTen();
  ASSERT_EQ(empty.size(), 10u);
  EXPECT_EQ(empty.back().name, "NOBODY");
  EXPECT_EQ(empty.back().score, 0);
}

// web.cfg is written as the utility's answers stand and read as the
// bulletins take it: NONE and a refused play link are none.
TEST(GameFiles, WebCfgKeepsTheAnswersAndReadsNoneAsNone) {
  platform::FakePlatform fake;
  EXPECT_EQ(ReadWebConfig(fake.disk, 309), std::nullopt);
  WriteWebConfig(fake.disk, {"/www/top.html ", "none", "telnet://bbs.example.org"}, 0);
  EXPECT_EQ(fake.disk.Get(kWebCfg), "/www/top.html \r\nnone\r\ntelnet://bbs.example.org\r\n");
  std::optional<WebConfig> web = ReadWebConfig(fake.disk, 309);
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->page, "/www/top.html");
  EXPECT_EQ(web->feed, "");
  EXPECT_EQ(web->playLink, "telnet://bbs.example.org");
  WriteWebConfig(fake.disk, {"a.html", "b.json", "javascript:alert(1)"}, 0);
  web = ReadWebConfig(fake.disk, 309);
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->feed, "b.json");
  EXPECT_EQ(web->playLink, "");
}

// The bulletins read only the front of sfhigh.dat, and the weekly reset only
// the leader of spfort.bul: a shorter file serves them, not the whole read.
TEST(GameFiles, AShorterReadTakesOnlyTheFrontOfTheFile) {
  platform::FakePlatform fake;
  fake.disk.Put(kHighFile, "\"ZED\",2500000\r\n");
  const HighScore holder = ReadHighScore(fake.disk, HighPart::kHolder, 1);
  EXPECT_EQ(holder.holder, "ZED");
  EXPECT_EQ(holder.score, 2500000 * kDollar);
  EXPECT_EQ(holder.date, "");
  EXPECT_EQ(ExpectFileError([&] { ReadHighScore(fake.disk, HighPart::kDated, 7); }).code, 62);

  fake.disk.Put(kTopTenFile, "\"ANN\",3\r\n");
  const std::vector<TopTenEntry> leader = ReadTopTen(fake.disk, 1, 1);
  ASSERT_EQ(leader.size(), 1u);
  EXPECT_EQ(leader[0].name, "ANN");
  EXPECT_EQ(ExpectFileError([&] { ReadTopTen(fake.disk, 2, 7); }).code, 62);
}

// A missing file fails at the read's line, an item at the item's.
TEST(GameFiles, FailuresReportTheReadsOrTheItemsLine) {
  platform::FakePlatform fake;
  platform::FileError missing =
      ExpectFileError([&] { ReadHighScore(fake.disk, HighPart::kWhole, {300, 301}); });
  EXPECT_EQ(missing.code, 53);
  EXPECT_EQ(missing.line, 300);
  EXPECT_EQ(missing.what, "reading sfhigh.dat");

  fake.disk.Put(kTopTenFile, "\"ANN\",\"three\"\r\n");
  platform::FileError item =
      ExpectFileError([&] { ReadTopTen(fake.disk, 1, {302, 303}); });
  EXPECT_EQ(item.code, 13);
  EXPECT_EQ(item.line, 303);
  EXPECT_EQ(item.what, "reading spfort.bul");

  fake.disk.failWrite = 1;
  platform::FileError full = ExpectFileError([&] { WriteJackpot(fake.disk, 0, 115); });
  EXPECT_EQ(full.code, 61);
  EXPECT_EQ(full.line, 115);
  EXPECT_EQ(full.what, "writing jackpot.dat");
}

const FileForm& FormOf(const std::string& name) {
  for (const FileForm& form : FileForms())
    if (form.name == name) return form;
  ADD_FAILURE() << "no form for " << name;
  return FileForms().front();
}

TEST(FileForms, TheShippedFilesAreInTheirForms) {
  for (const FileForm& form : FileForms()) {
    if (form.check == nullptr || std::string(form.name) == kMaintFile) continue;
    EXPECT_EQ(form.check(Shipped(form.name)), std::nullopt) << form.name;
  }
}

// The item the game's read stops at, counted from 1, and why.
TEST(FileForms, AFaultNamesTheItemAndItsCode) {
  struct Case {
    const char* name;
    std::string bytes;
    int item;
    int code;
  } cases[] = {
      {kJackpotFile, "\"a text\"\r\n", 1, 13},
      {kJackpotFile, "", 1, 62},
      {kHighFile, "\"ANN\",5,\"01-08-2024\"\r\n", 4, 62},
      {kHighFile, "\"ANN\",5,\"01-08-2024\",\"BOB\",\"x\"\r\n", 5, 13},
      {kSysopCfg, "1000000\r\n75\r\n500\r\n1\r\na\r\nb\r\n", 7, 62},
      {kSysopCfg, "1000000\r\n1E39\r\n", 2, 6},
      {kTopTenFile, "", 1, 62},
      {kTimeoutFile, "40000\r\n", 1, 6},
      {kMaintFile, "45299\r\n", 2, 62},
  };
  for (const Case& c : cases) {
    const std::optional<FormFault> fault = FormOf(c.name).check(c.bytes);
    ASSERT_TRUE(fault.has_value()) << c.name << " " << c.bytes;
    EXPECT_EQ(fault->item, c.item) << c.name << " " << c.bytes;
    EXPECT_EQ(fault->code, c.code) << c.name << " " << c.bytes;
  }
  std::string nine;
  for (int k = 0; k < 9; ++k) nine += "\"NOBODY\",0\r\n";
  const std::optional<FormFault> short_list = FormOf(kTopTenFile).check(nine);
  ASSERT_TRUE(short_list.has_value());
  EXPECT_EQ(short_list->item, 19);
  EXPECT_EQ(FormOf("sf1.dat").check, nullptr);
}

}  // namespace
}  // namespace gamedata
