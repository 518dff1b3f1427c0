// caller_stream_test.cpp -- the compact caller stream shows the caller
// what the full stream shows. Whole scripted runs (both play modes, the
// help and pay screens, the high-score view, another round, the top-ten
// view, the out-of-money screen, the idle time-outs, a sysop's chat,
// leaving) are played
// once with each stream; each stream goes to its
// own 80x25 terminal, and the two screens must be the same, cell by cell
// and cursor, at every moment the door waits.
#include <gtest/gtest.h>

#include <string>

#include "scripted_session.h"
#include "terminal/screen_model.h"
#include "test_paths.h"

namespace {

struct Script {
  const char* what;
  int mode;
  int spins;
  const char* keys;
  const char* shows = "Thank you for using";  // a text the run must send
  std::vector<scripted::SysopKey> sysop = {};
};

// The sysop's keys of a chat: F10 at `from` seconds, a line, and Esc at
// `to`.
std::vector<scripted::SysopKey> Chat(double from, double to) {
  std::vector<scripted::SysopKey> keys = {{from, {0, platform::scan::kF10}}};
  const std::string line = "Hello there, how is the game?\r";
  for (size_t i = 0; i < line.size(); ++i)
    keys.push_back({from + 1 + 0.1 * static_cast<double>(i),
                    {static_cast<unsigned char>(line[i]), 0}});
  keys.push_back({to, {27, 0}});
  return keys;
}

// Unknown keys at the command prompt only show it again, so a spare Enter
// never throws a script out of step.
const Script kScripts[] = {
    {"STANDARD", 1, 8,
     // title; bets; help, pay table, high scores, redraw; spins to the end;
     // another round: a short one; no third; the top ten.
     "\r" "123S" "H\r" "P\r" "V\r" "R" "1S2" "3"
     "Y" "\r" "2Q" "N" "Y\r"},
    {"CUSTOM", 2, 6,
     // a bet of $25, again, a bet too large then $3, help, pay, scores,
     // a bet with cents; the end of the spins; no other round; no top ten.
     "\r" "E25\r" "S" "E9999\r3\r" "H\r" "P\r" "V\r" "E2.50\r" "SS"
     "N" "N"},
    {"all in", 2, 6,
     // the whole wallet, again and again: won, then lost to the
     // out-of-money screen.
     "\r" "E500\r" "SSSS" "\r" "N" "N"},
    {"stuck at the bet", 2, 6,
     // a bet the caller never finishes: the idle time-out's message.
     "\r" "E5", "Keyboard timeout after 5.0 minutes"},
    {"idle", 1, 8,
     // two spins, then the caller leaves the keyboard: the idle time-out
     // and the farewell scroll the screen.
     "\r" "12", "Please wait while"},
    {"chat", 1, 8,
     // a spin; the sysop breaks in for a chat and the caller answers;
     // Enter after it, another spin, and out.
     "\r" "1" "fine\r" "\r" "2" "Q" "N" "N", "Sysop CHAT ended", Chat(25, 75)},
};

std::string CellText(uint16_t cell) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "'%c' fg %d bg %d%s",
                (cell & 0xFF) >= 32 && (cell & 0xFF) < 127 ? cell & 0xFF : '?',
                (cell >> 8) & 15, (cell >> 12) & 7, (cell & 0x8000) ? " blink" : "");
  return buf;
}

TEST(CallerStream, CompactShowsWhatTheFullStreamShowsAtEveryWait) {
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.what);
    const std::string settings = scripted::Settings(s.spins, s.mode);
    const scripted::Run full =
        scripted::Play(test_paths::DataDir(), settings, s.keys, false, s.sysop);
    const scripted::Run compact =
        scripted::Play(test_paths::DataDir(), settings, s.keys, true, s.sysop);
    ASSERT_EQ(full.waits.size(), compact.waits.size());
    ASSERT_GT(full.waits.size(), 8u);
    // The script went where it should.
    EXPECT_NE(full.sent.find(s.shows), std::string::npos);
    EXPECT_NE(full.sent.find("Thank you for using"), std::string::npos);

    terminal::ScreenModel a, b;
    size_t fedA = 0, fedB = 0;
    for (size_t w = 0; w < full.waits.size(); ++w) {
      a.FeedCp437(std::string_view(full.sent).substr(fedA, full.waits[w] - fedA));
      b.FeedCp437(std::string_view(compact.sent).substr(fedB, compact.waits[w] - fedB));
      fedA = full.waits[w];
      fedB = compact.waits[w];
      int differ = 0;
      for (int row = 1; row <= 25 && differ < 3; ++row)
        for (int col = 1; col <= 80 && differ < 3; ++col)
          if (terminal::ScreenModel::Visible(a.Cell(row, col)) !=
              terminal::ScreenModel::Visible(b.Cell(row, col))) {
            ++differ;
            ADD_FAILURE() << "wait " << w << " (" << full.asked[w] << ") row " << row
                          << " col " << col << ": full " << CellText(a.Cell(row, col))
                          << ", compact " << CellText(b.Cell(row, col));
          }
      EXPECT_EQ(a.Cursor(), b.Cursor()) << "wait " << w << " (" << full.asked[w] << ")";
      if (differ > 0 || a.Cursor() != b.Cursor()) break;
    }
    EXPECT_LT(compact.sent.size(), full.sent.size());
  }
}

}  // namespace
