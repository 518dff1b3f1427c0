// cp437_test.cpp -- the PC character set on a UTF-8 terminal and back.
#include <gtest/gtest.h>

#include <string>

#include "terminal/cp437.h"
#include "terminal/screen_model.h"

namespace terminal {
namespace {

// The byte is unsigned so that rows from 128 to 255 fit without narrowing; utf8 is the whole
// expected output for that single byte.
struct GlyphCase {
  unsigned char byte;
  const char* utf8;
};

TEST(Cp437ToUtf8, BytesBecomeTheirGlyphsOrStayControls) {
  const GlyphCase cases[] = {
      {7, "\x07"},   {8, "\x08"},   {9, "\t"},     {10, "\n"},
      {13, "\r"},    {1, "☺"},      {2, "☻"},
      {3, "♥"},      {12, "♀"},     {16, "►"},     {19, "‼"},
      {24, "↑"},     {25, "↓"},     {26, "→"},     {31, "▼"},
      {' ', " "},    {'A', "A"},    {'~', "~"},    {127, "⌂"},
      {128, "Ç"},    {129, "ü"},    {156, "£"},    {158, "₧"},
      {176, "░"},    {177, "▒"},    {178, "▓"},    {179, "│"},
      {196, "─"},    {201, "╔"},    {205, "═"},    {219, "█"},
      {220, "▄"},    {221, "▌"},    {222, "▐"},    {223, "▀"},
      {224, "α"},    {225, "ß"},    {227, "π"},    {236, "∞"},
      {248, "°"},    {251, "√"},    {254, "■"},    {255, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    std::string in(1, static_cast<char>(c.byte));
    // The int() makes a failure print the byte's number; streamed as it is, it would come out as a
    // raw character.
    EXPECT_EQ(Cp437ToUtf8(in), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp437ToUtf8, EscStartsASequenceOnlyBeforeASequenceCharacter) {
  // The literals are split because a hex escape takes in every hex digit after it: "\x1b7" would
  // be one oversized escape, while "\x1bM" ends before the M.
  EXPECT_EQ(Cp437ToUtf8("\x1b[0m\x1b" "7\x1b" "8\x1bM"), "\x1b[0m\x1b" "7\x1b" "8\x1bM");
  EXPECT_EQ(Cp437ToUtf8("\x1b = Level-"), "← = Level-");
  EXPECT_EQ(Cp437ToUtf8("\x1a\x1b"), "→←");
  EXPECT_EQ(Cp437ToUtf8("\x1b\r\n"), "←\r\n");
}

TEST(Cp437ToUtf8, DropsNulAndPassesAnsiSequences) {
  // The length 3 is needed, as a plain literal would end at the NUL and never bring it to the
  // function.
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "ab");
  EXPECT_EQ(Cp437ToUtf8("\x1b[1;33;44mHi\x1b[0m\r\n"),
            "\x1b[1;33;44mHi\x1b[0m\r\n");
  EXPECT_EQ(Cp437ToUtf8("\xdb\xdb \x18\x19"), "██ ↑↓");
}

TEST(Utf8ToCp437, EveryGlyphComesBackAsItsByte) {
  // Through the screen model, which is how cells are read back.
  for (int b = 1; b < 256; ++b) {
    // These five bytes stay controls and put no glyph in a cell; 0 is left out by the loop's start
    // because it is dropped.
    if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) continue;
    ScreenModel screen;
    screen.FeedCp437(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(screen.Cell(1, 1) & 0xFF, b) << "byte " << b;
    // Column 2 shows that each glyph took exactly one cell.
    EXPECT_EQ(screen.Cursor(), std::make_pair(1, 2)) << "byte " << b;
  }
  EXPECT_EQ(Utf8ToCp437(U'€'), '?');
  EXPECT_EQ(Utf8ToCp437(U'a'), 'a');
}

}  // namespace
}  // namespace terminal
