// compact_stream_test.cpp -- the compact caller stream on its own: the bytes
// it saves, the cases where the terminal's own behaviour decides (the last
// column, the bottom row, saved cursors, sequences it does not model).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/compact_stream.h"
#include "terminal/screen_model.h"

namespace terminal {
namespace {

const std::string E = "\x1b";

// A print as the full stream sends it: placed, coloured, reset.
std::string Print(int row, int col, const std::string& colour, const std::string& text) {
  return E + "[" + std::to_string(row) + ";" + std::to_string(col) + "f" + E + "[" +
         colour + "m" + text + E + "[0m";
}

// Both screens after `pieces`, each handed to the encoder on its own and
// taken after each (a wait between them).
void ExpectSameScreens(const std::vector<std::string>& pieces, const char* what) {
  CompactEncoder enc;
  ScreenModel full, compact;
  for (size_t i = 0; i < pieces.size(); ++i) {
    full.FeedCp437(pieces[i]);
    // Sequences split anywhere: one byte at a time.
    for (char c : pieces[i]) enc.Put(std::string_view(&c, 1));
    compact.FeedCp437(enc.Take());
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(ScreenModel::Visible(full.Cell(row, col)),
                  ScreenModel::Visible(compact.Cell(row, col)))
            << what << ", piece " << i << ", row " << row << " col " << col;
    ASSERT_EQ(full.Cursor(), compact.Cursor()) << what << ", piece " << i;
  }
}

TEST(CompactEncoder, SendsOnlyWhatChangesTheScreen) {
  CompactEncoder enc;
  // The colour the caller's terminal starts in is not known: the full
  // stream's reset makes it known.
  enc.Put(E + "[0m" + Print(3, 10, "1;31;40", "AB"));
  EXPECT_EQ(enc.Take(), E + "[3;10H" + E + "[0;1;31mAB");  // no trailing reset
  // Where the cursor is, in the same colour: the text alone.
  enc.Put(Print(3, 12, "1;31;40", "CD"));
  EXPECT_EQ(enc.Take(), "CD");
  // An empty print, then text elsewhere: only the text.
  enc.Put(Print(9, 9, "0;30;40", "") + Print(3, 14, "1;31;40", "E"));
  EXPECT_EQ(enc.Take(), "E");
  // The same text again: nothing; but the cursor goes where it would be.
  enc.Put(Print(3, 10, "1;31;40", "ABCDE"));
  EXPECT_EQ(enc.Take(), "");
  enc.Put(Print(3, 12, "1;31;40", "X"));
  EXPECT_EQ(enc.Take(), "\b\b\bX");
  // Only the part of the colour that changed; a row below by CR LF.
  enc.Put(Print(4, 1, "1;32;40", "G"));
  EXPECT_EQ(enc.Take(), "\r\n" + E + "[32mG");
  // Bold off needs a fresh start.
  enc.Put(Print(4, 2, "0;32;44", "H"));
  EXPECT_EQ(enc.Take(), E + "[0;32;44mH");
  // Nothing at all for an empty print where the cursor is.
  enc.Put(Print(4, 3, "1;37;40", ""));
  EXPECT_EQ(enc.Take(), "");
}

// A blank shows its background and nothing else: a change of its
// foreground, bold or blink is nothing to send, a change of background is.
TEST(CompactEncoder, ABlankIsItsBackground) {
  CompactEncoder enc;
  enc.Put(E + "[0m" + E + "[2J" + Print(5, 1, "1;33;40", "A   B"));
  EXPECT_EQ(enc.Take(), E + "[0m" + E + "[2J" + E + "[5H" + E + "[1;33mA   B");
  // Blanks over blanks (and over the erase) in other foregrounds: nothing;
  // on another background they are sent (the erased blank before them
  // written again is the shortest move there).
  enc.Put(Print(5, 2, "0;36;40", "   ") + Print(6, 1, "5;32;40", "    ") +
          Print(5, 7, "0;37;44", "  "));
  EXPECT_EQ(enc.Take(), " " + E + "[0;44m  ");
  // A blank amid text keeps the text's colour rather than switching to its
  // own foreground and back.
  enc.Put(Print(7, 1, "0;31;44", "x") + Print(7, 2, "0;32;44", " ") +
          Print(7, 3, "0;31;44", "y"));
  EXPECT_EQ(enc.Take(), E + "[7H" + E + "[31mx y");
}

TEST(CompactEncoder, ShowsWhatTheFullStreamShows) {
  const std::string blink = E + "[1;33;40m" + E + "[5;33;40m";
  const struct {
    const char* what;
    std::vector<std::string> pieces;
  } cases[] = {
      {"prints, blink, a cleared screen",
       {E + "[1;37;40m" + E + "[2J", Print(1, 1, "1;33;44", "Yellow on blue"),
        E + "[3;3f" + blink + "blinks" + E + "[0m" + Print(3, 5, "0;33;40", "x"),
        E + "[1;37;41m" + E + "[2J" + Print(2, 2, "0;30;47", "after")}},
      {"the last column and the next character",
       {Print(5, 78, "1;32;40", "abc") + "d", Print(5, 80, "1;32;40", "z") + "\r\nnext",
        Print(6, 80, "0;36;40", "q") + "\b" + "r", Print(7, 79, "0;36;40", "st")}},
      {"line breaks down to the bottom and a scroll",
       {Print(21, 1, "1;37;40", "one") + "\r\n" + "two\r\n" + "three\r\n" + "four\r\n",
        "five\r\n\r\n\r\n" + Print(23, 5, "1;31;40", "after the scroll"),
        Print(1, 1, "1;31;40", "top")}},
      {"erase to the end of a line",
       {Print(8, 1, "1;37;44", std::string(80, '#')), E + "[8;20f" + E + "[1;37;41m" + E + "[0K",
        Print(8, 10, "1;37;41", "x") + E + "[8;30f" + E + "[1;37;40m" + E + "[K"}},
      {"saved cursor, relative moves, sequences not modelled",
       {E + "[0m" + E + "[s" + E + "[2;1H" + E + "[C" + E + "[0;1;33;41mAB" + E + "[3C" +
            "CD\r\n" + E + "[2BEF" + E + "[u" + "home",
        E + "[7m" + "reverse" + E + "[0m" + E + "[?25l" + Print(10, 10, "0;31;40", "r"),
        std::string("plain\x01\t") + E + "7" + "x" + E + "8" + "y",
        std::string("nul\0shows nothing", 17) + Print(12, 1, "1;37;40", "end"),
        E + "[12345;2H" + "far" + E + "[99;99H" + "farther" + Print(13, 1, "0;37;40", "back")}},
      {"a backspace at the first column and a form feed",
       {Print(14, 1, "1;37;40", "") + "\b\bab", "\f" + Print(1, 1, "1;37;40", "ff")}},
  };
  for (const auto& c : cases) ExpectSameScreens(c.pieces, c.what);
}

}  // namespace
}  // namespace terminal
