// utility_test.cpp -- the sysop utility driven through the platform fakes:
// the menu, the resets, the switches, the two editors and the failures.
#include "utility/utility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fakes.h"
#include "test_paths.h"
#include "utility/utility_io.h"

namespace {

constexpr char kEsc = '\x1b';

// Reads in binary mode so CR LF pairs reach the comparison byte for byte on any platform. A
// missing golden file fails the test through a non-fatal check and yields an empty string, so the
// comparison that follows usually fails as well; the first message is the one that names the path.
std::string Golden(const std::string& name) {
  std::string path = test_paths::TestDataDir() + "/utility/golden/" + name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing golden file " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The search resumes one character after each hit, so overlapping matches count separately. The
// tests use the count of a prompt or heading to tell how often something was asked or drawn.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++n;
  return n;
}

// Each test gets a fresh set of fakes for disk, console, clock and lock. Tests that walk a table
// build their own FakePlatform per row instead of using this one, because files, typed keys and
// written output would otherwise carry over from one row to the next.
class UtilityTest : public ::testing::Test {
 protected:
  // Types the keys and runs the utility until it ends.
  int Run(const std::string& keys) {
    // All the keys are queued before the utility starts. When they run out while it still waits
    // for input, the fakes throw platform::StuckWaiting, so a script must end with "8\r" at the
    // menu unless a failure ends the run earlier.
    fake.console.Type(keys);
    return utility::RunUtility(fake.services);
  }
  // This is the live buffer of everything written since the start or the last clear, not only the
  // last screen. Counts taken twice in one test therefore add up.
  const std::string& Shown() const { return fake.console.written; }

  platform::FakePlatform fake;
};

// The questionnaire's answers up to the play mode, then the play mode
// answers, then the plays per day.
std::string Questionnaire(const std::string& playModes,
                          const std::string& playsPerDay = "3") {
  // The answers go to menu item 3, the jackpot, the two bulletin paths, 75 and 500 in that order.
  // playModes must carry its own "\r" after each answer, so that a test can pass several attempts
  // such as "3\r0\r2\r"; playsPerDay gets its "\r" here.
  return "3\r1000000\rC:\\BBS\\SPFORT.ANS\rNONE\r75\r500\r" + playModes +
         playsPerDay + "\r";
}

// ---- Menu --------------------------------------------------------------------

TEST_F(UtilityTest, MenuShowsItsLinesInTheirColours) {
  // No key is typed, so the run is abandoned at the selection prompt. That leaves the finished
  // menu on the fake screen to be examined.
  EXPECT_THROW(utility::RunUtility(fake.services), platform::StuckWaiting);
  struct Row {
    int row;
    const char* text;
    uint16_t attribute;
  };
  // The attribute is the PC colour byte expected in the first column; 0 means that only the text
  // of the row is checked. Choices 9 and 10 stand above 8, so QUIT stays the last line.
  const Row rows[] = {
      {1, "Spinfortune! Utility Program Version 1.10", 0x0F},
      {2, "", 0},
      {3, "1.] RESET Spinfortune!", 0x0E},
      {4, "2.] Make your SPFORT.CFG file.", 0x0E},
      {5, "3.] Make your SYSOP.CFG file.", 0x0E},
      {6, "4.] Reset the ALLTIME High Score file.", 0x0E},
      {7, "5.] TOGGLE Local Display ON or OFF.", 0x0E},
      {8, "6.] Set KEYBOARD TIMEOUT in seconds.", 0x0E},
      {9, "7.] TOGGLE Sysop Status Lines ON or OFF.", 0x0E},
      {10, "9.] Make your WEB.CFG file.", 0x0E},
      {11, "10.] Make your LEAGUE.CFG file.", 0x0E},
      {12, "8.] QUIT!", 0x0E},
      {13, "", 0},
      {14, "Selection --->", 0x0C},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(fake.console.RowText(r.row), r.text) << "row " << r.row;
    if (r.attribute != 0) {
      // A cell holds the character in its low byte and the attribute in its high byte, hence the
      // shift by 8.
      EXPECT_EQ(fake.console.CellAt(r.row, 1) >> 8, r.attribute)
          << "row " << r.row;
    }
  }
  // "Selection --->" takes 14 columns and one blank follows it, so typing starts in column 16.
  EXPECT_EQ(fake.console.CursorPosition(), std::make_pair(14, 16));
  // Looking backwards from position 0 can match only at the very start, so this demands that
  // colour reset, clear and home come before any other output.
  EXPECT_EQ(Shown().rfind(std::string{kEsc} + "[0m" + kEsc + "[2J" + kEsc +
                              "[H",
                          0),
            0u);
}

TEST_F(UtilityTest, MenuAsksAgainUntilItGetsAChoice) {
  struct Case {
    const char* keys;
    int menus;      // times the menu was drawn
    int refusals;   // "Please enter a number." shown
  };
  // A number that is no choice redraws the menu, while text that is no number only repeats the
  // question. In the first row 99 and 0 each cause a redraw, which makes three menus with the
  // first one. "8.0" counts as 8 because the answer is compared as a number, not as text.
  const Case cases[] = {
      {"99\r0\r8\r", 3, 0},   // other numbers show the menu again
      {"abc\r\r8\r", 1, 2},   // not a number: asked again on the same screen
      {"1,2\r8x\r8\r", 1, 2},
      {"8.0\r", 1, 0},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.console.Type(c.keys);
    EXPECT_EQ(utility::RunUtility(local.services), 0) << c.keys;
    EXPECT_EQ(Count(local.console.written, "Utility Program Version"), c.menus)
        << c.keys;
    EXPECT_EQ(Count(local.console.written, "Please enter a number."),
              c.refusals)
        << c.keys;
  }
}

TEST_F(UtilityTest, AnswerEchoesTypingAndHonoursBackspace) {
  fake.console.Type("ab");
  fake.console.PushKey({0, platform::scan::kUp});    // extended: ignored
  fake.console.PushKey({9, 0});                      // tab: ignored
  fake.console.PushKey({0x82, 0});                   // above 127: ignored
  fake.console.PushKey({8, 0});
  fake.console.Type("c\r");
  EXPECT_EQ(utility::Ask(fake.services, "Name: "), "ac");
  // The erase is backspace, blank, backspace: step back, overwrite the b, step back again. The
  // three ignored keys must leave no trace here, neither in the echo nor in the answer.
  EXPECT_EQ(Shown(), "Name: ab\b \bc\r\n");

  // Backspace on an empty answer erases nothing.
  fake.console.written.clear();
  fake.console.PushKey({8, 0});
  fake.console.Type("x\r");
  EXPECT_EQ(utility::Ask(fake.services, ""), "x");
  EXPECT_EQ(Shown(), "x\r\n");
}

TEST_F(UtilityTest, AnswerWaitsInTheClockForLateKeys) {
  // The keys become available only 5000 fake milliseconds from now. The clock must read exactly
  // that time when the answer is complete, and the wait counter shows that the time passed through
  // the clock's own waiting.
  platform::FakeMs typedAt = fake.clock.Now() + 5000;
  fake.console.Type("7\r", typedAt);
  EXPECT_EQ(utility::Ask(fake.services, "> "), "7");
  EXPECT_EQ(fake.clock.Now(), typedAt);
  EXPECT_GT(fake.clock.waits, 0);
}

TEST_F(UtilityTest, NumericAnswersAreCheckedByKind) {
  // Commas, a dollar sign and an empty answer are each refused, which makes three complaints. The
  // amount comes back in ten-thousandths, so 2.50 gives 25000.
  fake.console.Type("1,000,000\r$5\r\r2.50\r");
  EXPECT_EQ(utility::AskMoney(fake.services, "$ "), 25000);
  EXPECT_EQ(Count(Shown(), "Please enter a number."), 3);

  // A fraction and one value just beyond each kind of limit are refused, but an exponent is fine
  // as long as the result is whole and fits: 1e2 gives 100.
  fake.console.Type("1.5\r40000\r-32769\r1e2\r");
  EXPECT_EQ(utility::AskInt16(fake.services, "s "), 100);
  EXPECT_EQ(Count(Shown(), "Please enter a whole number from -32768 to 32767."),
            3);

  // 1e39 is a well-formed number but lies above the largest single-precision value, about 3.4e38,
  // so it is refused. Its complaint is the fourth because the three from the money question are
  // still in the buffer.
  fake.console.Type("1e39\r 2.5 \r");
  EXPECT_EQ(utility::AskSingle(fake.services, "n "), 2.5);
  EXPECT_EQ(Count(Shown(), "Please enter a number."), 4);
}

TEST_F(UtilityTest, WholeNumberTable) {
  struct Case {
    const char* text;
    bool number;
  };
  // "Whole" means that the entire text must be a number, not that the number is an integer: "+.5"
  // and "2e-1" pass. Blanks around it are allowed but not inside it, at least one digit is
  // required, and an exponent mark needs digits after it.
  const Case cases[] = {
      {"3", true},     {" -3 ", true}, {"+.5", true},  {"1.", true},
      {"1E3", true},   {"2e-1", true}, {"", false},    {".", false},
      {"3x", false},   {"1 2", false}, {"1e", false},  {"$5", false},
      {"1,000", false}, {"-", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utility::IsWholeNumber(c.text), c.number) << '"' << c.text << '"';
}

// ---- Item 1 ------------------------------------------------------------------

TEST_F(UtilityTest, ResetWritesLogAndTopTenAndDeletesRecords) {
  // The second round starts without player records and maint.dat, since a reset must succeed when
  // there is nothing to delete.
  for (bool recordsThere : {true, false}) {
    platform::FakePlatform local;
    if (recordsThere) {
      // Stored in capitals and looked up below in small letters: file names match without regard
      // to case, as they did under DOS.
      local.disk.Put("PLAYERS.DAT", std::string(124, 'x'));
      local.disk.Put("maint.dat", "45299\r\n45294\r\n");
    }
    local.disk.Put("spfort.log", "old\r\n");
    // The high score and the jackpot are there to show what this reset leaves alone; both are
    // compared unchanged at the end.
    local.disk.Put("sfhigh.dat", "kept\r\n");
    local.disk.Put("jackpot.dat", "1234\r\n");
    local.console.Type("1\r\r8\r");
    EXPECT_EQ(utility::RunUtility(local.services), 0);
    const std::string& shown = local.console.written;
    EXPECT_NE(shown.find("Resetting LOG FILE ---\r\n"
                         "Resetting PLAYER RECORDS ---\r\n"
                         "Deleting BULLETIN FILE ---\r\n"
                         "Done!\r\n"
                         "PRESS [ENTER] TO CONTINUE"),
              std::string::npos);
    EXPECT_FALSE(local.disk.Has("players.dat"));
    EXPECT_FALSE(local.disk.Has("maint.dat"));
    EXPECT_EQ(local.disk.Get("spfort.log"), Golden("spfort.log"));
    EXPECT_EQ(local.disk.Get("spfort.bul"), Golden("spfort.bul"));
    EXPECT_EQ(local.disk.Get("sfhigh.dat"), "kept\r\n");
    EXPECT_EQ(local.disk.Get("jackpot.dat"), "1234\r\n");
  }
}

TEST_F(UtilityTest, ResetWaitsForEnterOnly) {
  EXPECT_EQ(Run("1\rxy\r8\r"), 0);  // x and y are dropped at the Enter prompt
  EXPECT_EQ(Count(Shown(), "Utility Program Version"), 2);
  EXPECT_EQ(Shown().find("xy"), std::string::npos);
}

// ---- Item 4 ------------------------------------------------------------------

TEST_F(UtilityTest, HighScoreResetWritesNobodyUnderTheMenu) {
  fake.disk.Put("SFHIGH.DAT", "\"ACE\",900,\"01-01-2024\",\"BOB\",50\r\n");
  EXPECT_EQ(Run("4\r\r8\r"), 0);
  EXPECT_EQ(fake.disk.Get("sfhigh.dat"), Golden("sfhigh.dat"));
  // The map is keyed by the exact name, so this shows that the existing file was rewritten under
  // its own spelling rather than a second one created in small letters.
  EXPECT_EQ(fake.disk.files.count("SFHIGH.DAT"), 1u);  // the file found
  EXPECT_NE(Shown().find("Selection ---> 4\r\n" + std::string{kEsc} +
                         "[0;37;40mResetting ALL TIME HIGH SCORE ---\r\n"
                         "PRESS [ENTER] TO CONTINUE"),
            std::string::npos);
}

// ---- Items 5 to 7 ------------------------------------------------------------

TEST_F(UtilityTest, SwitchesToggleOnlyTheirTwoValues) {
  struct Case {
    const char* keys;
    const char* file;
    const char* before;
    const char* after;
    int writes;         // times the file was replaced
    const char* shown;  // "" when not checked
  };
  // The two files have opposite senses: display.dat holds -1 for on and 0 for off, while
  // nostatus.dat holds 1 when the status lines are hidden and 0 when they show. Any other value is
  // left as it is, with no message and no Enter prompt, which is why those rows type no Enter
  // before the 8.
  const Case cases[] = {
      {"5\r\r8\r", "display.dat", "-1\r\n", "0\r\n", 1,
       "Local display now OFF when user is in the door.\r\nPress [ENTER]"},
      {"5\r\r8\r", "display.dat", "0\r\n", "-1\r\n", 1,
       "Local display now ON when user is in the door.\r\nPress [ENTER]"},
      {"5\r\r5\r\r8\r", "display.dat", "-1\r\n", "-1\r\n", 2, ""},
      {"5\r8\r", "display.dat", "1\r\n", "1\r\n", 0, ""},
      {"7\r\r8\r", "nostatus.dat", "1\r\n", "0\r\n", 1,
       "Sysop status lines now ON when user is in the door.\r\nPress [ENTER]"},
      {"7\r\r8\r", "nostatus.dat", "0\r\n", "1\r\n", 1,
       "Sysop status lines now OFF when user is in the door.\r\nPress [ENTER]"},
      {"7\r8\r", "nostatus.dat", "-1\r\n", "-1\r\n", 0, ""},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.disk.Put(c.file, c.before);
    local.console.Type(c.keys);
    std::string id = std::string(c.file) + " " + c.before;
    EXPECT_EQ(utility::RunUtility(local.services), 0) << id;
    EXPECT_EQ(local.disk.Get(c.file), c.after) << id;
    int writes = 0;
    // Counting the replacements in the disk log tells two toggles that cancel out from no write at
    // all, since the contents look the same in both cases.
    for (const std::string& entry : local.disk.log)
      writes += entry == "replace " + std::string(c.file);
    EXPECT_EQ(writes, c.writes) << id;
    if (*c.shown != 0) {
      EXPECT_NE(local.console.written.find(c.shown), std::string::npos) << id;
    }
    if (c.writes == 0) {
      EXPECT_EQ(local.console.written.find("Press [ENTER]"), std::string::npos)
          << id;
    }
  }
}

TEST_F(UtilityTest, TimeoutIsStoredAsTyped) {
  EXPECT_EQ(Run("6\rsoon\r30\r8\r"), 0);
  EXPECT_NE(Shown().find("Enter the timeout period in SECONDS for your callers "
                         "idle time.\r\nTIMEOUT (in SECONDS): soon"),
            std::string::npos);
  EXPECT_EQ(Count(Shown(), "Please enter a number."), 1);
  EXPECT_EQ(fake.disk.Get("timeout.dat"), "30\r\n");
}

// ---- Failures ----------------------------------------------------------------

TEST_F(UtilityTest, FileFailureStopsWithAPlainMessage) {
  struct Case {
    const char* keys;
    int failWrite;
    int failCode;
    const char* message;
  };
  // failWrite says which change to the disk fails, counted from 1, with 0 for none. Deletions
  // count too: in item 1 the log is written first, so failure 2 hits the deletion of players.dat.
  // The last two rows need no fault, since the switch file simply does not exist.
  const Case cases[] = {
      {"4\r", 1, platform::fileerr::kDiskFull,
       "Cannot write sfhigh.dat: Disk Full"},
      {"1\r", 2, platform::fileerr::kDenied,
       "Cannot delete players.dat: Permission denied"},
      {"6\r30\r", 1, platform::fileerr::kIoError,
       "Cannot write timeout.dat: Device I/O Error"},
      {"5\r", 0, 0, "Cannot read display.dat: File not found"},
      {"7\r", 0, 0, "Cannot read nostatus.dat: File not found"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.disk.failWrite = c.failWrite;
    local.disk.failCode = c.failCode;
    local.console.Type(c.keys);
    EXPECT_EQ(utility::RunUtility(local.services), 1) << c.message;
    // Said when the terminal is back, not on the screen that goes with it.
    EXPECT_EQ(local.console.saidOnExit, std::vector<std::string>{c.message});
    EXPECT_EQ(local.console.written.find(c.message), std::string::npos);
    // Every typed key has been used, and the utility stopped without asking for another one.
    EXPECT_FALSE(local.console.KeyReady());
  }
}

TEST_F(UtilityTest, SwitchFileThatIsNotAnIntegerStops) {
  fake.disk.Put("display.dat", "\"on\"\r\n");
  EXPECT_EQ(Run("5\r"), 1);
  ASSERT_EQ(fake.console.saidOnExit.size(), 1u);
  // Only the start of the message is fixed, because the reason after it belongs to the code that
  // reads the value. The file must keep its contents.
  EXPECT_EQ(fake.console.saidOnExit[0].rfind("Cannot read display.dat: ", 0), 0u);
  EXPECT_EQ(fake.disk.Get("display.dat"), "\"on\"\r\n");
}

TEST_F(UtilityTest, WithoutATerminalItEndsAtOnce) {
  fake.console.present = false;
  EXPECT_EQ(utility::RunUtility(fake.services), 1);
  EXPECT_TRUE(fake.disk.files.empty());
  EXPECT_EQ(fake.console.saidOnExit,
            std::vector<std::string>{"spfort UTILITY needs a terminal."});
}

// ---- SPFORT.CFG editor -------------------------------------------------------

constexpr char kEmptyFields[] =
    "\r\n\r\n1.] PATH and CALLER drop file: \r\n"
    "2.] BBS Name: \r\n"
    "3.] Sysop First Name: \r\n"
    "4.] Sysop Last Name: \r\n"
    "5.] QUIT and SAVE\r\n"
    "6.] QUIT and NO SAVE\r\n"
    "\r\nSelection? ";

TEST_F(UtilityTest, SpfortEditorWithoutFileShowsEmptyFieldsAndMayLeave) {
  EXPECT_EQ(Run("2\r6\r8\r"), 0);
  EXPECT_NE(Shown().find(std::string{kEsc} + "[0;37;40m" + kEmptyFields),
            std::string::npos);
  // Leaving through choice 6 must not create the file, not even an empty one.
  EXPECT_TRUE(fake.disk.files.empty());
  for (const std::string& entry : fake.disk.log)
    EXPECT_EQ(entry.rfind("replace", 0), std::string::npos) << entry;
}

TEST_F(UtilityTest, SpfortEditorSavesFourLines) {
  // The editor is redrawn after each answer: once on entry, four times for the fields and once for
  // the unknown choice 7, which gives the six drawings counted below. Choice 5 then saves and
  // returns to the menu.
  EXPECT_EQ(Run("2\r1\rC:\\PCB\\PCBOARD.SYS\r2\rThe Porch\r3\rAnn\r4\rLee\r"
                "7\r5\r8\r"),
            0);
  EXPECT_EQ(fake.disk.Get("spfort.cfg"),
            "C:\\PCB\\PCBOARD.SYS\r\nThe Porch\r\nAnn\r\nLee\r\n");
  EXPECT_NE(Shown().find("Enter the complete PATH and FILENAME of the caller "
                         "drop file.\r\nPATH/FILENAME: "),
            std::string::npos);
  EXPECT_NE(Shown().find("Enter your BBS Name.\r\nBBS: "), std::string::npos);
  EXPECT_NE(Shown().find("Enter SYSOP's first name.\r\nFirst Name: "),
            std::string::npos);
  EXPECT_NE(Shown().find("Enter SYSOP's last name.\r\nLast Name: "),
            std::string::npos);
  // Choice 7 drew the editor once more.
  EXPECT_EQ(Count(Shown(), "5.] QUIT and SAVE"), 6);
}

TEST_F(UtilityTest, SpfortEditorStartsFromTheFileAndReplacesIt) {
  // Lines the file lacks are read as empty fields, and a save writes all four lines, so the names
  // end up as two empty lines. The file keeps its spelling in capitals.
  fake.disk.Put("SPFORT.CFG", "C:\\DOOR.SYS\r\nOld BBS\r\n");  // two lines only
  EXPECT_EQ(Run("2\r2\rNew BBS\r5\r8\r"), 0);
  EXPECT_NE(Shown().find("1.] PATH and CALLER drop file: C:\\DOOR.SYS\r\n"
                         "2.] BBS Name: Old BBS\r\n"
                         "3.] Sysop First Name: \r\n"),
            std::string::npos);
  EXPECT_EQ(fake.disk.files.size(), 1u);
  EXPECT_EQ(fake.disk.Get("SPFORT.CFG"), "C:\\DOOR.SYS\r\nNew BBS\r\n\r\n\r\n");
}

// The port and node lines a sysop adds by hand for a GTUSER.BBS drop file
// (lines 5 and 6) survive a save of the four fields.
TEST_F(UtilityTest, SpfortEditorKeepsTheLinesAfterTheFourth) {
  fake.disk.Put("spfort.cfg", "/gt/GTUSER.BBS\r\nOld BBS\r\nAnn\r\nLee\r\n2\r\n3\r\n");
  EXPECT_EQ(Run("2\r2\rNew BBS\r5\r8\r"), 0);
  EXPECT_EQ(fake.disk.Get("spfort.cfg"),
            "/gt/GTUSER.BBS\r\nNew BBS\r\nAnn\r\nLee\r\n2\r\n3\r\n");
}

// ---- SYSOP.CFG questionnaire -------------------------------------------------

TEST_F(UtilityTest, QuestionnaireWritesSysopCfgAndJackpot) {
  EXPECT_EQ(Run(Questionnaire("2\r") + "8\r"), 0);
  EXPECT_EQ(fake.disk.Get("sysop.cfg"), Golden("sysop.cfg"));
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), Golden("jackpot.dat"));
  // The fragments include the echoed answers, so they also tie each answer to its own prompt;
  // swapping two questions would fail here even if the stored files still matched.
  const std::string expected[] = {
      "\r\n\r\n" + std::string{kEsc} +
          "[0;34;40mNow setting up your SYSOP configuration file!\r\n\r\n\r\n",
      "from there. Don't enter the comma's when you are entering the\r\n"
      "amount!\r\n" + std::string{kEsc} + "[0;37;40mJackpot ---> 1000000\r\n",
      "for door usage, but won't be copied for the BBS usage.\r\n\r\n",
      "your mono bulletin:\r\n" + std::string{kEsc} +
          "[0;37;40mPATH ---> NONE\r\n\r\n",
      "50 and 100.\r\n" + std::string{kEsc} + "[0;37;40mPlays --->75\r\n\r\n",
      "Starting Money --->500\r\n\r\n",
      "Enter a 1 for STANDARD or a 2 for CUSTOM.\r\n" + std::string{kEsc} +
          "[0;37;40mPlay Mode (1 or 2) --->2\r\n\r\n\r\n",
      "How many times per day may they play?\r\n\r\n" + std::string{kEsc} +
          "[0;37;40mPlays per day --->3\r\n\r\n",
  };
  for (const std::string& part : expected)
    EXPECT_NE(Shown().find(part), std::string::npos) << part;
}

TEST_F(UtilityTest, PlayModeOutOfRangeIsAskedAgainOnTheSameScreen) {
  // 3 and 0 both fall outside 1 to 2, so the question appears three times before 2 is accepted.
  // The text between the first and the last of them must hold no clear-screen sequence.
  EXPECT_EQ(Run(Questionnaire("3\r0\r2\r") + "8\r"), 0);
  const std::string question =
      "Do you want to run Spinfortune! in STANDARD or CUSTOM mode?";
  EXPECT_EQ(Count(Shown(), question), 3);
  size_t first = Shown().find(question), last = Shown().rfind(question);
  EXPECT_EQ(Shown().substr(first, last - first).find("[2J"), std::string::npos);
  EXPECT_EQ(fake.disk.Get("sysop.cfg"), Golden("sysop.cfg"));
}

TEST_F(UtilityTest, PlaysPerDayIsStoredInPrintForm) {
  struct Case {
    const char* answer;
    const char* line7;
  };
  // The number is stored as BASIC's PRINT writes it: a blank or a minus sign in front, a blank
  // behind, and no zero before the decimal point, so 0.5 becomes " .5 ".
  const Case cases[] = {
      {"3", " 3 \r\n"}, {"1.5", " 1.5 \r\n"}, {"-2", "-2 \r\n"},
      {"0.5", " .5 \r\n"}, {"0", " 0 \r\n"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    local.console.Type(Questionnaire("1.5\r", c.answer) + "8\r");
    EXPECT_EQ(utility::RunUtility(local.services), 0);
    std::string cfg = local.disk.Get("sysop.cfg");
    // The 6 skips "NONE\r\n" itself. What remains must be the last line alone, since plays per day
    // is stored right after the second bulletin path, while the play mode asked just before it
    // stands further up in the file.
    EXPECT_EQ(cfg.substr(cfg.rfind("NONE\r\n") + 6), c.line7) << c.answer;
    EXPECT_NE(cfg.find("\r\n1.5\r\n"), std::string::npos);  // play mode
  }
}

TEST_F(UtilityTest, BulletinPathWithACommaIsRefused) {
  // The script holds one spare path for the refused one. Without the repeat, every later answer
  // would slide to the wrong question.
  EXPECT_EQ(Run("3\r1000000\rC:\\A,B.ANS\rC:\\AB.ANS\rNONE\r75\r500\r2\r3\r8\r"),
            0);
  EXPECT_EQ(Count(Shown(),
                  "A comma cannot be stored here; please enter it without one."),
            1);
  EXPECT_NE(fake.disk.Get("sysop.cfg").find("\r\nC:\\AB.ANS\r\nNONE\r\n"),
            std::string::npos);
}

TEST_F(UtilityTest, EmptyBulletinPathIsAskedAgain) {
  EXPECT_EQ(Run("3\r1000000\r\r   \rC:\\AB.ANS\r\rNONE\r75\r500\r2\r3\r8\r"), 0);
  // The first path takes three prompts (empty, blanks only, then a name) and the second takes two.
  EXPECT_EQ(Count(Shown(), "PATH ---> "), 5);
  EXPECT_NE(fake.disk.Get("sysop.cfg").find("\r\nC:\\AB.ANS\r\nNONE\r\n"),
            std::string::npos);
}

TEST_F(UtilityTest, QuestionnaireLeftMidwayHasChangedOnlyTheJackpot) {
  // The jackpot is written as soon as it is answered, but sysop.cfg only after the last question.
  // The keys stop after the first bulletin path, so the old configuration must still be whole.
  fake.disk.Put("sysop.cfg", "old\r\n");
  fake.console.Type("3\r1000000\rC:\\BBS\r");
  EXPECT_THROW(utility::RunUtility(fake.services), platform::StuckWaiting);
  EXPECT_EQ(fake.disk.Get("jackpot.dat"), "1000000\r\n");
  EXPECT_EQ(fake.disk.Get("sysop.cfg"), "old\r\n");
}

// ---- WEB.CFG ------------------------------------------------------------------

TEST_F(UtilityTest, WebCfgEditorWritesThePathsAndTheLink) {
  struct Case {
    const char* answers;
    const char* cfg;
    int pathPrompts;
    int linkPrompts;
  } cases[] = {
      {"/var/www/spfort/top.html\r/var/www/spfort/top.json\rtelnet://bbs.example.org:23\r",
       "/var/www/spfort/top.html\r\n/var/www/spfort/top.json\r\ntelnet://bbs.example.org:23\r\n",
       2, 1},
      {"NONE\rNONE\rnone\r", "NONE\r\nNONE\r\nNONE\r\n", 2, 1},
      // An empty path is asked again; a comma may stand in a web path; an
      // empty link is none.
      {"\r  \r/www/a,b.html\rNONE\r\r", "/www/a,b.html\r\nNONE\r\nNONE\r\n", 4, 1},
      // A link the page would not show is asked again.
      {"a.html\ra.json\rjavascript:alert(1)\rhttp://x.org\rhttps://x.org/a b\r"
       "  https://x.org/play  \r",
       "a.html\r\na.json\r\nhttps://x.org/play\r\n", 2, 4},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    // The old contents must vanish completely, not just be overwritten line by line, and no other
    // file may appear beside this one.
    local.disk.Put("web.cfg", "old\r\nold\r\n");
    local.console.Type("9\r" + std::string(c.answers) + "8\r");
    EXPECT_EQ(utility::RunUtility(local.services), 0) << c.answers;
    EXPECT_EQ(local.disk.Get("web.cfg"), c.cfg) << c.answers;
    EXPECT_EQ(Count(local.console.written, "PATH ---> "), c.pathPrompts) << c.answers;
    EXPECT_EQ(Count(local.console.written, "LINK ---> "), c.linkPrompts) << c.answers;
    // Each link prompt but the last ended in a refusal. The last row has four prompts and three
    // refusals: a script address, plain http and a blank inside the address.
    EXPECT_EQ(Count(local.console.written, "Only a telnet:// or https:// address"),
              c.linkPrompts - 1)
        << c.answers;
    // The menu is drawn once before the editor and once after it, with no Enter prompt in between.
    EXPECT_EQ(Count(local.console.written, "Utility Program Version"), 2) << c.answers;
    const std::string& shown = local.console.written;
    EXPECT_NE(shown.find("Now setting up your WEB configuration file!"),
              std::string::npos);
    EXPECT_NE(shown.find("Enter the complete PATH and FILENAME to your web page:"),
              std::string::npos);
    EXPECT_NE(shown.find("Enter the complete PATH and FILENAME to your web data file:"),
              std::string::npos);
    // Nothing else is written: the web bulletins come with the next session.
    EXPECT_EQ(local.disk.files.size(), 1u) << c.answers;
  }
}

// The resets change what the web bulletins show, so they rewrite them; a
// game without web.cfg gets nothing new (the other tests above).
TEST_F(UtilityTest, ResetsRewriteTheWebBulletins) {
  struct Case {
    const char* keys;
    const char* feedHas;
  } cases[] = {
      {"1\r\r8\r", "{\"rank\": 1, \"name\": \"NOBODY\", \"score\": {\"cents\": 0"},
      {"4\r\r8\r", "\"all_time_high\": {\"name\": \"Nobody\", \"score\": "
                    "{\"cents\": 0, \"text\": \"$0\"}, \"date\": \"2024-01-08\"}"},
  };
  for (const Case& c : cases) {
    platform::FakePlatform local;
    // The high score reset stamps the current date, so the clock is fixed to make the date in the
    // feed predictable.
    local.clock.SetDate(2024, 1, 8);
    local.disk.Put("sfhigh.dat", "\"ACE\",900,\"01-01-2024\",\"BOB\",50\r\n");
    // ACE is put in front of the first nine 12-byte lines of the golden bulletin. Item 1 must
    // replace that first place, while item 4 leaves the bulletin alone and only the all-time entry
    // changes.
    local.disk.Put("spfort.bul", std::string("\"ACE                      \",900\r\n") +
                                     Golden("spfort.bul").substr(0, 9 * 12));
    local.disk.Put("jackpot.dat", "1234\r\n");
    local.disk.Put("web.cfg", "top.html\r\ntop.json\r\n");
    local.console.Type(c.keys);
    EXPECT_EQ(utility::RunUtility(local.services), 0) << c.keys;
    const std::string feed = local.disk.Get("top.json");
    EXPECT_NE(feed.find(c.feedHas), std::string::npos) << c.keys << feed;
    // Neither reset touches the jackpot: the stored 1234 dollars appear as 123400 cents and as
    // text with a thousands comma.
    EXPECT_NE(feed.find("\"jackpot\": {\"cents\": 123400, \"text\": \"$1,234\"}"),
              std::string::npos);
    EXPECT_NE(local.disk.Get("top.html").find("<td>NOBODY</td>"), std::string::npos);
    // Under the same hold of the nodes' lock as the reset itself.
    EXPECT_EQ(local.lock.acquires, 1) << c.keys;
  }
}

TEST_F(UtilityTest, UnwritableWebPathStopsTheResetWithAPlainMessage) {
  fake.disk.Put("sfhigh.dat", "\"ACE\",900,\"01-01-2024\",\"BOB\",50\r\n");
  fake.disk.Put("spfort.bul", Golden("spfort.bul"));
  fake.disk.Put("jackpot.dat", "1234\r\n");
  fake.disk.Put("web.cfg", "/www/top.html\r\nNONE\r\n");
  // The high score itself is already reset when the page fails, so the run ends with code 1
  // although the first write went through.
  fake.disk.failWrite = 2;  // sfhigh.dat, then the page
  fake.disk.failCode = platform::fileerr::kDenied;
  EXPECT_EQ(Run("4\r"), 1);
  EXPECT_EQ(fake.console.saidOnExit,
            std::vector<std::string>{"Error writing /www/top.html: Permission denied"});
  // The lock shared by the nodes must be released on the failure path too, or the other nodes
  // would be left waiting for it.
  EXPECT_FALSE(fake.lock.held);
}

}  // namespace
