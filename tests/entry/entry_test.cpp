// entry_test.cpp -- the program's dispatch by its command line.
#include <gtest/gtest.h>

#include "door/door.h"
#include "entry.h"
#include "game/game.h"
#include "platform/fakes.h"

namespace entry {
namespace {

// Runs the program on one command line and turns its way of ending into a number: the code carried
// by ProgramExit, -99 when the fake platform throws StuckWaiting, or -1 when RunProgram simply
// returns. The tests expect 0 or 1, so neither special value can pass for a proper exit.
int RunTail(platform::FakePlatform& fake, const std::string& tail) {
  try {
    RunProgram(fake.services, tail);
  } catch (const door::ProgramExit& exit) {
    return exit.code;
  } catch (const platform::StuckWaiting&) {
    return -99;
  }
  return -1;
}

TEST(EntryTest, CommandLineWords) {
  platform::FakePlatform fake;
  EXPECT_EQ(NormaliseCommandLine("  utility"), "UTILITY");
  // Only the ASCII letters change case; the bytes of é must come through untouched.
  EXPECT_EQ(NormaliseCommandLine(" local x/é"), "LOCAL X/é");
  // The key is queued before the run, since RunTail comes back only once the program has ended.
  fake.console.Type("8\r");
  EXPECT_EQ(RunTail(fake, "utility"), 0);  // lower case still starts the utility
  EXPECT_NE(fake.console.written.find("Spinfortune! Utility Program Version 1.10"),
            std::string::npos);
  // The same fake serves both runs, so the first run's title must go before the second is searched
  // for it.
  fake.console.written.clear();
  // Not the word: a door start, not the utility (which, in a folder
  // without the game's files, cannot start).
  EXPECT_EQ(RunTail(fake, "UTILITY X"), 1);
  EXPECT_EQ(fake.console.written.find("Utility Program"), std::string::npos);
}

TEST(EntryTest, WhichRunsAreDoors) {
  struct Case {
    const char* tail;
    bool door;
  };
  // LOCAL counts as a word of its own, in either letter case, even after a file name; as a folder
  // inside a path it leaves the run a door.
  for (const Case& c : {Case{"UTILITY", false}, Case{"local", false},
                        Case{"spfort.cfg LOCAL", false},
                        Case{"/usr/local/bbs/spfort.cfg /FD", true},
                        Case{"/bbs/LOCAL/door.sys", true}, Case{"spfort.cfg", true},
                        // The check alone uses the program's own terminal; as
                        // a door entry, the door's lines.
                        Case{"DOCTOR", false}, Case{"  doctor ", false},
                        Case{"DOCTOR /sbbs/node1/DOOR32.SYS /FD", true},
                        Case{"doctor.cfg", true}}) {
      EXPECT_EQ(IsDoorRun(c.tail), c.door) << c.tail;
  }
}

TEST(EntryTest, TheCheckGetsTheRestOfTheCommandLineAsGiven) {
  std::string rest;
  EXPECT_TRUE(IsDoctor("  Doctor /bbs/Node1/door32.sys /FD", &rest));
  // The blank after the word and the path's letter case both survive, since file names may be
  // case-sensitive.
  EXPECT_EQ(rest, " /bbs/Node1/door32.sys /FD");
  EXPECT_TRUE(IsDoctor("DOCTOR", &rest));
  EXPECT_EQ(rest, "");
  EXPECT_FALSE(IsDoctor("DOCTORS", nullptr));
  EXPECT_FALSE(IsDoctor("spfort.cfg DOCTOR", nullptr));
}

TEST(EntryTest, OptionsAreNeverFileNames) {
  struct Case {
    std::vector<std::string> words;
    int code;
    const char* out;  // the start of standard output
    const char* err;  // the start of standard error
  };
  const std::string usage = UsageText();
  // Code -1 means no option was found and the run goes on. In the unknown option's message the
  // escape character comes out as a blank, so it cannot drive the terminal.
  const Case cases[] = {
      {{"--help"}, 0, "Spinfortune! ", ""},
      {{"-h"}, 0, "Spinfortune! ", ""},
      {{"--version"}, 0, "spfort ", ""},
      {{"/bbs/node1/DOOR32.SYS", "/FD", "--help"}, 0, "Spinfortune! ", ""},
      {{"--config=spfort.cfg"}, 2, "", "spfort: unknown option --config=spfort.cfg\n"},
      {{"--\x1b[2J"}, 2, "", "spfort: unknown option -- [2J\n"},
      {{"SPFORT.CFG", "/FD"}, -1, "", ""},
      {{"/bbs/--node1/door.sys"}, -1, "", ""},
      {{"-"}, -1, "", ""},
      {{}, -1, "", ""},
  };
  for (const Case& c : cases) {
    std::string out, err;
    // back() on an empty vector is undefined, hence the label for the row without words.
    const std::string shown = c.words.empty() ? "(none)" : c.words.back();
    EXPECT_EQ(RunOptions(c.words, &out, &err), c.code) << shown;
    // Searching backwards from position 0 is a starts-with test.
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << shown << ": " << out;
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << shown << ": " << err;
    if (c.code == 2) {
      EXPECT_NE(err.find(usage), std::string::npos) << shown;
    }
  }
}

TEST(EntryTest, TheUsageFitsOneScreen) {
  const std::string usage = UsageText();
  int lines = 0;
  for (size_t at = 0, end; at < usage.size(); at = end + 1) {
    end = usage.find('\n', at);
    // ASSERT rather than EXPECT: it leaves the test before npos + 1 wraps to 0 and restarts the
    // loop at the first line for ever.
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    EXPECT_LE(end - at, 79u) << usage.substr(at, end - at);
    ++lines;
  }
  EXPECT_LE(lines, 23);
}

}  // namespace
}  // namespace entry
