// display_files_test.cpp -- showing screen files to the caller: plain files
// line by line with the page prompt, self-positioning files in one send,
// the missing-file message, and the press-Enter prompt.
#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"

namespace door {
namespace {

class DisplayFilesTest : public DoorTest {
 protected:
  // The last line ends in CR LF too, so n lines hold exactly n line ends and no unfinished line.
  static std::string Lines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  // The search resumes one byte after each match, so overlapping matches would count separately;
  // the needles used here cannot overlap themselves.
  static int Count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
      ++n;
    return n;
  }
  // Cut off at the bracket, where colour codes may follow. The press-Enter prompt starts the same
  // way, so counting this finds page prompts only while pressEnterAfter is off.
  const std::string kMore = "Press (";
};

TEST_F(DisplayFilesTest, PlainFileLinesAndPages) {
  struct Case { int lines; int prompts; };
  const Case cases[] = {{20, 0}, {21, 1}, {50, 2}};
  for (const Case& c : cases) {
    fake.disk.Put("menu.txt", Lines(c.lines));
    // The answers are queued beforehand, one Enter for each expected prompt.
    fake.port.Push(std::string(static_cast<size_t>(c.prompts), '\r'));
    TakeSent();
    ShowFile(s, "menu.txt");
    const std::string sent = TakeSent();
    EXPECT_EQ(Count(sent, kMore), c.prompts) << c.lines;
    // A file line goes out with a NUL before its CR LF, which tells it from line ends sent by the
    // prompts. The length 3 is needed because a string built from a bare literal would stop at the
    // NUL.
    EXPECT_EQ(Count(sent, std::string("\0\r\n", 3)), c.lines) << c.lines;
    EXPECT_NE(sent.find(std::string("line 1\0\r\n", 9)), std::string::npos);
  }
}

TEST_F(DisplayFilesTest, FiftyLinesComeInPagesOf21On21And8) {
  fake.disk.Put("menu.txt", Lines(50));
  fake.port.Push("\r\r");
  ShowFile(s, "menu.txt");
  const std::string sent = TakeSent();
  // The two prompts cut the output into three parts, so the counts below show where each page
  // breaks and not just the total.
  const size_t first = sent.find(kMore), second = sent.find(kMore, first + 1);
  EXPECT_EQ(Count(sent.substr(0, first), std::string("\0\r\n", 3)), 21);
  EXPECT_EQ(Count(sent.substr(first, second - first), std::string("\0\r\n", 3)), 21);
  EXPECT_EQ(Count(sent.substr(second), std::string("\0\r\n", 3)), 8);
  EXPECT_EQ(Count(sent, E + "[2J"), 3);  // each page on a cleared screen
}

TEST_F(DisplayFilesTest, ExitAtThePagePromptStillPausesAfter) {
  fake.disk.Put("menu.txt", Lines(30));
  // The page prompt takes the e by itself, without an Enter; the Enter behind it is left for the
  // pause at the end.
  fake.port.Push("e\r");
  ShowFile(s, "menu.txt", {.pressEnterAfter = true});
  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find("line 22"), std::string::npos);
  EXPECT_NE(sent.find("Press (" + E + "[0m"), std::string::npos);  // press-Enter followed
  EXPECT_FALSE(fake.port.ByteReady());                             // and took the Enter
}

TEST_F(DisplayFilesTest, CursorMovingFileGoesInOneSend) {
  fake.disk.Put("sf1.dat", E + "[s" + E + "[1;1Htop\r\n" + E + "[2;5Hnext\r\n" + E + "[3;1H\r\n");
  TakeSent();
  ShowFile(s, "  SF1.DAT  ");  // blanks around, other letter case
  // The output is gathered, so it must be flushed before sends can be examined.
  FlushOutput(s);
  ASSERT_EQ(fake.port.sends.size(), 1u);  // the clear and the file, gathered
  // The CR LFs of the file are gone, since its own cursor moves place the text, and a single NUL
  // closes the whole.
  const std::string file =
      E + "[s" + E + "[1;1Htop" + E + "[2;5Hnext" + E + "[3;1H" + std::string(1, '\0');
  EXPECT_EQ(fake.port.sends[0], E + "[1;37;40m" + E + "[2J" + file);
  // The door's row follows the file's last cursor move, to row 3.
  EXPECT_EQ(s.door.CurRow, 3);
  EXPECT_EQ(fake.console.RowText(2), "    next");
}

TEST_F(DisplayFilesTest, MissingFileIsReportedAndTheCallerGoesOn) {
  // No Enter is queued: the pause must be skipped for a missing file although it was asked for.
  ShowFile(s, "nothere.dat", {.pressEnterAfter = true});
  const std::string sent = TakeSent();
  EXPECT_NE(sent.find("File not found!"), std::string::npos);
  EXPECT_NE(sent.find("\a"), std::string::npos);
  EXPECT_EQ(sent.find(E + "[2J"), std::string::npos);  // no clear, no pause
  EXPECT_EQ(fake.clock.pausedMs, 1978);               // 36 ticks
}

TEST_F(DisplayFilesTest, EmptyFileStillPauses) {
  fake.disk.Put("empty.dat", "");
  // An empty file counts as found, unlike a missing one, so the pause still comes and needs this
  // Enter.
  fake.port.Push("\r");
  ShowFile(s, "empty.dat", {.pressEnterAfter = true});
  EXPECT_NE(TakeSent().find("Continue"), std::string::npos);
}

TEST_F(DisplayFilesTest, PressEnterAtTheBottomScrollsFirstAndRestoresThePlace) {
  s.door.CurRow = 23;
  s.door.CurCol = 7;
  fake.port.Push("anything\r");
  PressEnter(s);
  const std::string sent = TakeSent();
  // Ten bytes: CR LF, the six of the move down, CR LF.
  EXPECT_EQ(sent.substr(0, 10), "\r\n" + E + "[255B\r\n");  // the scroll from the bottom row
  EXPECT_NE(sent.find(E + "[23;26f"), std::string::npos);  // prompt at column 26
  EXPECT_EQ(sent.find("anything"), std::string::npos);    // nothing echoed
  EXPECT_EQ(s.door.CurRow, 23);
  // After the scroll the old column means nothing, so the caller is left at column 1; away from
  // the bottom, as in the second half, row and column both come back.
  EXPECT_EQ(s.door.CurCol, 1);
  s.door.CurRow = 5;
  s.door.CurCol = 9;
  fake.port.Push("\r");
  PressEnter(s);
  EXPECT_EQ(s.door.CurRow, 5);
  EXPECT_EQ(s.door.CurCol, 9);
}

TEST_F(DisplayFilesTest, PromptsWithoutAnsi) {
  s.door.AnsiMode = false;
  fake.port.Push("\r");
  PressEnter(s);
  // Without ANSI the cursor cannot be placed, so leading blanks move the prompt to the right.
  EXPECT_NE(TakeSent().find(std::string(27, ' ') + " Press (ENTER) to Continue "), std::string::npos);
  fake.port.Push("x");
  // A key that is neither Enter nor E is handed back as typed, with no Enter needed after it.
  EXPECT_EQ(MorePrompt(s), "x");
  EXPECT_NE(TakeSent().find(std::string(20, ' ') +
                            "Press (ENTER) to Continue or (E) to Exit\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace door
