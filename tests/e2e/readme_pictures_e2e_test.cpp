// readme_pictures_e2e_test.cpp -- the README's pictures of a game in
// progress and of the hall of fame come from a real session: the built
// program plays a local game in a pseudo-terminal, and the screen model's
// cells are written as ANSI (docs/game-standard.ans, docs/hall-of-fame.ans),
// which scripts/make_screens.py --png draws as the PNGs. The session must
// still show exactly what the files hold, so a change of the game's screens
// or figures shows here; after a deliberate one, run this test once with
// SPFORT_REGENERATE_PICTURES=1, look at the difference, and draw the PNGs
// again (the test command checks that the PNGs are drawn from these files).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_session.h"
#include "terminal/cp437.h"
#include "test_paths.h"

namespace {

constexpr int kWait = 10000;
// The caller's part of the screen: the art's rows and the prompt's; rows 24
// and 25 are the sysop's status rows, which the caller never sees.
constexpr int kCallerRows = 23;
constexpr int kPictureCols = 79;  // as the screen files' pictures: no wrap at 80

std::string DocsPath(const std::string& file) {
  return test_paths::DataDir() + "/../docs/" + file;
}

// PC colour number to ANSI colour number.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(uint8_t attribute) {
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if (fg >= 8) sgr += "1;";
  if (attribute & 0x80) sgr += "5;";
  return sgr + std::to_string(30 + kPcToAnsi[fg & 7]) + ";" +
         std::to_string(40 + kPcToAnsi[bg]) + "m";
}

// The caller's rows of the screen as plain sequential ANSI in code page
// 437: every row from column 1, a colour where it changes, CR LF ends;
// empty rows at the bottom left out.
std::string ScreenAsAnsi(const e2e::PtySession& session) {
  int last = kCallerRows;
  while (last > 1) {
    bool empty = true;
    for (int col = 1; col <= kPictureCols && empty; ++col)
      empty = terminal::ScreenModel::Visible(session.Cell(last, col)) == 0x0020;
    if (!empty) break;
    --last;
  }
  std::string out = "\x1b[0m";
  for (int row = 1; row <= last; ++row) {
    int current = -1;
    for (int col = 1; col <= kPictureCols; ++col) {
      const uint16_t cell = session.Cell(row, col);
      const int attribute = cell >> 8;
      if (attribute != current) {
        out += Sgr(static_cast<uint8_t>(attribute));
        current = attribute;
      }
      out += static_cast<char>(cell & 0xFF);
    }
    out += "\r\n";
  }
  return out + "\x1b[0m";
}

// Reads until the program has written nothing for quietMs.
void Settle(e2e::PtySession& session, int quietMs = 300) {
  for (int i = 0; i < 50; ++i) {
    const size_t before = session.Output().size();
    session.Pump(quietMs);
    if (session.Output().size() == before) return;
  }
}

void ExpectPicture(const std::string& file, const std::string& ansi) {
  const std::string path = DocsPath(file);
  if (std::getenv("SPFORT_REGENERATE_PICTURES") != nullptr) {
    std::ofstream(path, std::ios::binary) << ansi;
    ADD_FAILURE() << "regenerated " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << path;
  std::ostringstream held;
  held << in.rdbuf();
  EXPECT_EQ(ansi, held.str()) << file << ": the session shows another screen now";
}

TEST(ReadmePictures, AGameInProgressAndTheHallOfFame) {
  e2e::TempDir dir;
  dir.CopyFrom(test_paths::DataDir());
  // A board that has been played on: the all-time high and last round's
  // winner in the hall of fame.
  dir.Write("sfhigh.dat",
            "\"VERA VALENTINE\",2750000,\"02-29-2024\",\"OSCAR OTTOWAY\",1183550\r\n");
  e2e::PtySession door(test_paths::SpfortBin(), {"LOCAL"}, dir.path(),
                       {"SPFORT_SEED=11", "SPFORT_CLOCK=03-14-2024 20:15:00"});
  ASSERT_TRUE(door.WaitForText("Logon Name (Real Name):", kWait)) << door.ScreenText();
  door.Send("Lucky Linda\r");
  ASSERT_TRUE(door.WaitForText("more time(s) today!", kWait)) << door.ScreenText();
  door.Send("\r");
  ASSERT_TRUE(door.WaitForText("$500", kWait)) << door.ScreenText();

  // A few spins of every bet, then $10 spins until one pays: its win shows
  // under the reels, and the round's figures have moved.
  bool won = false;
  for (int plays = 74; plays > 40 && !won; --plays) {
    door.Send(plays > 70 ? std::to_string(1 + plays % 3) : "3");
    ASSERT_TRUE(door.WaitForText("Plays: " + std::to_string(plays), kWait))
        << door.ScreenText();
    Settle(door);
    const std::string win = door.Row(14);
    won = plays <= 70 && win.find("Last Win: $0") == std::string::npos &&
          win.find("Last Win: $") != std::string::npos;
  }
  ASSERT_TRUE(won) << door.ScreenText();
  ExpectPicture("game-standard.ans", ScreenAsAnsi(door));

  door.Send("v");
  ASSERT_TRUE(door.WaitForText("VERA VALENTINE", kWait)) << door.ScreenText();
  Settle(door);
  ExpectPicture("hall-of-fame.ans", ScreenAsAnsi(door));
  door.Send("\r");
  door.Signal(15);
  door.WaitForExit(kWait);
}

}  // namespace
