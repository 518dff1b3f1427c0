// screen_files_test.cpp -- the shipped screen files (data/sf*.dat) drawn on
// an emulated 80 x 25 terminal the way the door sends them: each must be a
// file that positions itself (sent whole, never paged), short enough that
// the press-Enter prompt does not scroll, and must leave blank every cell
// the game prints into, row 23 for the prompt and rows 24-25 for the
// sysop's status lines.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "door/door.h"
#include "terminal/screen_model.h"
#include "test_paths.h"

namespace {

// A stretch of one row the art must leave blank; `label`, when given, must
// stand on the same row somewhere to the left of the stretch.
struct FreePlace {
  int row, first, last;
  const char* label;
};

struct ScreenFile {
  const char* name;
  bool promptFollows;  // the press-Enter prompt comes up on row 23
  std::vector<FreePlace> free;
};

void PrintTo(const ScreenFile& file, std::ostream* os) { *os << file.name; }

std::vector<FreePlace> GameScreenPlaces() {
  std::vector<FreePlace> places = {
      {3, 12, 16, "Plays"},       {3, 26, 45, "Won:"},
      {3, 53, 72, "Lost:"},       {5, 44, 58, "JACKPOT"},
      {14, 34, 48, "Last Win:"},  {16, 40, 58, "Wallet:"},
      {21, 34, 53, "Bet:"},       {22, 34, 35, "Command:"},
  };
  for (int row = 7; row <= 12; ++row)
    for (int left : {16, 28, 40, 52}) places.push_back({row, left, left + 10, nullptr});
  return places;
}

const std::vector<ScreenFile>& ScreenFiles() {
  static const std::vector<ScreenFile> files = {
      {"sf1.dat", false, GameScreenPlaces()},
      {"sf2.dat", true, {{2, 1, 80, nullptr}, {14, 1, 80, nullptr}}},
      {"sf4.dat", true, {}},
      {"sf5.dat", false, GameScreenPlaces()},
      {"sf6.dat", true, {}},
      {"sf7.dat", true, {}},
      {"sf8.dat", true, {}},
      {"sf9.dat", true, {}},
      {"sf10.dat", true, {}},
      {"sf11.dat", true,
       {{10, 44, 80, "Player:"},
        {11, 44, 80, "Score:"},
        {12, 44, 80, "Date:"},
        {16, 44, 80, "Player:"},
        {17, 44, 80, "Score:"}}},
  };
  return files;
}

// The file's lines as the door reads them.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::stringstream buf;
  buf << in.rdbuf();
  return door::DisplayFileLines(buf.str());
}

bool IsBlank(uint16_t cell) {
  const int background = (cell >> 12) & 7;
  return (cell & 0xFF) == ' ' && background == 0;
}

class ScreenFileTest : public ::testing::TestWithParam<ScreenFile> {
 protected:
  void SetUp() override {
    lines_ = ReadLines(test_paths::DataDir() + "/" + GetParam().name);
    ASSERT_FALSE(lines_.empty()) << GetParam().name << " is empty or missing";
    std::string whole;
    for (const std::string& line : lines_) whole += line;
    screen_.FeedCp437("\x1b[2J" + whole);  // the door clears the screen first
  }

  std::vector<std::string> lines_;
  terminal::ScreenModel screen_;
};

TEST_P(ScreenFileTest, IsSentWholeAndLeavesRoomForThePrompt) {
  EXPECT_TRUE(door::MovesCursor(lines_)) << "a plain file would be paged after 21 lines";
  // The door's text row after the file is its line count; at 23 the prompt
  // would scroll the screen.
  EXPECT_LE(lines_.size(), 22u);
  // The local screen gets a line end after the file: it must not scroll.
  EXPECT_LE(screen_.Cursor().first, 22);
}

TEST_P(ScreenFileTest, LeavesTheGamesPlacesBlank) {
  std::vector<FreePlace> places = GetParam().free;
  for (int row = GetParam().promptFollows ? 23 : 24; row <= 25; ++row)
    places.push_back({row, 1, 80, nullptr});
  for (const FreePlace& place : places) {
    for (int col = place.first; col <= place.last; ++col) {
      EXPECT_TRUE(IsBlank(screen_.Cell(place.row, col)))
          << "row " << place.row << " col " << col << " holds '"
          << static_cast<char>(screen_.Cell(place.row, col) & 0xFF) << "'";
    }
    if (place.label != nullptr) {
      EXPECT_NE(screen_.RowText(place.row).substr(0, place.first - 1).find(place.label),
                std::string::npos)
          << "no \"" << place.label << "\" left of row " << place.row << " col "
          << place.first;
    }
  }
}

std::string FileTestName(const ::testing::TestParamInfo<ScreenFile>& info) {
  std::string name = info.param.name;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ScreenFileTest, ::testing::ValuesIn(ScreenFiles()),
                         FileTestName);

}  // namespace
