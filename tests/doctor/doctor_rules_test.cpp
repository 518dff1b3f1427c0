// doctor_rules_test.cpp -- what the installation check concludes: the drop
// files that should warn (one row each), the BBS recognised from its
// variables and habits, the door entries, and text made safe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doctor/doctor.h"

namespace {

using doctor::DropFacts;

// A DOOR32.SYS caller on standard input and output with nothing amiss.
DropFacts Sound() {
  // The tests below start from this caller and change a field or two, so a warning in a table row
  // can only come from that row's change. Fields not set here keep the defaults of DropFacts.
  DropFacts f;
  f.dropFileType = door::DropFormat::kDoor32Sys;
  f.commType = 0;
  f.commHandle = -1;
  // Sixty sits inside the range that raises nothing: the tests below expect a warning at 0 and at
  // 2940, and none at 540.
  f.minutesLeft = 60;
  f.callerName = "John Doe";
  f.stdioSwitch = true;
  f.stdinIsLine = false;
  return f;
}

TEST(DropFileWarnings, ASoundDropFileWarnsOfNothing) {
  EXPECT_TRUE(doctor::DropFileWarnings(Sound()).empty());
  DropFacts socket = Sound();
  // Comm type 2 is sound only when the handle is both open and a socket; the table in the next
  // test takes these conditions away one at a time.
  socket.commType = 2;
  socket.commHandle = 5;
  socket.handleOpen = socket.handleIsSocket = true;
  EXPECT_TRUE(doctor::DropFileWarnings(socket).empty());
  DropFacts doorSys = Sound();  // DOOR.SYS: no comm type
  doorSys.dropFileType = door::DropFormat::kDoorSys;
  // Here -1 means that the file has no comm type at all. It must stay apart from an unknown type
  // such as 3, which does warn.
  doorSys.commType = -1;
  EXPECT_TRUE(doctor::DropFileWarnings(doorSys).empty());
}

// Each row spoils a sound caller in one way and expects exactly one finding, so a check that also
// fires on a neighbour's fault fails here just as a silent one does.
TEST(DropFileWarnings, EachContradictionWarns) {
  struct Row {
    const char* id;
    // A plain function pointer is enough because the lambdas capture nothing; a row that needs
    // outside data would not compile.
    void (*change)(DropFacts&);
    const char* words;  // in the one warning
  };
  // Several rows fit more than one complaint, and only the most telling may appear: handle 7 is
  // closed and so no socket either, yet one warning is due. The name lengths are one past each
  // limit: 41 over 40 reports players.dat and not the top ten as well, 26 over 25 only the top
  // ten. The suspected seconds are shown divided by 60: 2940 gives 49 minutes, 3600 gives 60.
  const Row rows[] = {
      {"socket type, handle -1", [](DropFacts& f) { f.commType = 2; },
       "comm type 2 (a socket) with handle -1: there is no socket to take"},
      {"socket type, handle closed",
       [](DropFacts& f) { f.commType = 2; f.commHandle = 7; },
       "handle 7, which is not open in the door"},
      {"socket type, handle no socket",
       [](DropFacts& f) { f.commType = 2; f.commHandle = 0; f.handleOpen = true; },
       "handle 0, which is open but no socket"},
      {"serial type, handle no terminal",
       [](DropFacts& f) {
         f.commType = 1;
         f.commHandle = 4;
         // An open socket is still no terminal, so being open does not satisfy the serial type.
         f.handleOpen = f.handleIsSocket = true;
       },
       "comm type 1 (a serial line) with handle 4, which is no open terminal"},
      {"stdio type, a socket handle (WWIV)",
       [](DropFacts& f) { f.commHandle = 4; f.handleOpen = f.handleIsSocket = true; },
       "comm type 0 (standard input and output) with handle 4, an open socket"},
      {"unknown comm type", [](DropFacts& f) { f.commType = 3; }, "comm type 3 is none"},
      {"local type for a remote line, /FD", [](DropFacts& f) { f.local = true; },
       "makes this a local session"},
      {"local type for a remote line, a socket on stdin",
       [](DropFacts& f) { f.local = true; f.stdioSwitch = false; f.stdinIsLine = true; },
       "the door was handed a line"},
      {"minutes that look like seconds (WWIV: 49 minutes)",
       [](DropFacts& f) { f.minutesLeft = 2940; }, "2940 minutes left look like seconds (49"},
      {"whole hours of seconds", [](DropFacts& f) { f.minutesLeft = 3600; },
       "look like seconds (60 minutes)"},
      {"no minutes", [](DropFacts& f) { f.minutesLeft = 0; }, "no minutes left"},
      {"a name longer than players.dat's field",
       [](DropFacts& f) { f.callerName = std::string(41, 'A'); },
       "41 characters long; players.dat keeps 40"},
      {"a name longer than the top ten's field",
       [](DropFacts& f) { f.callerName = std::string(26, 'A'); },
       "26 characters long; the top ten shows the first 25"},
      {"no name", [](DropFacts& f) { f.callerName = "  "; }, "names no caller"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // A fresh copy for each row keeps one row's change from leaking into the next.
    DropFacts f = Sound();
    row.change(f);
    const std::vector<doctor::Finding> w = doctor::DropFileWarnings(f);
    // ASSERT rather than EXPECT, since w[0] is read below and an empty vector has none. The
    // message shows the second finding too, which tells which check fired in excess.
    ASSERT_EQ(w.size(), 1u) << (w.empty() ? ""
                                          : w[0].text + (w.size() > 1 ? " / " + w[1].text : ""));
    EXPECT_NE(w[0].text.find(row.words), std::string::npos) << w[0].text;
    // A problem keeps the door from its caller: it always comes with a fix.
    if (w[0].mark == doctor::Finding::Mark::kProblem) {
      EXPECT_FALSE(w[0].fix.empty());
    }
  }
}

TEST(DropFileWarnings, ASocketBesideACallerOnStandardIoIsNoContradiction) {
  // WWIV's STDIO chain: comm type 0, the caller's own socket on line 2, the
  // caller on the pty the door was handed. Or the door plays on that socket.
  DropFacts f = Sound();
  // The same facts draw a warning in the table above. Either of the two flags tried here,
  // callerOnStdio or planUsesHandle, must silence it.
  f.commHandle = 4;
  f.handleOpen = f.handleIsSocket = true;
  f.callerOnStdio = true;
  EXPECT_TRUE(doctor::DropFileWarnings(f).empty());
  // Cleared again so that planUsesHandle is tried on its own.
  f.callerOnStdio = false;
  f.planUsesHandle = true;
  EXPECT_TRUE(doctor::DropFileWarnings(f).empty());
}

TEST(DropFileWarnings, ALocalSessionAtTheSysopsOwnTerminalIsNoContradiction) {
  DropFacts f = Sound();
  f.local = true;
  // With local set, a true stdioSwitch or a true stdinIsLine each brings a warning in the table
  // above; both must be false for a session at the sysop's own terminal.
  f.stdioSwitch = false;
  EXPECT_TRUE(doctor::DropFileWarnings(f).empty());
  f.minutesLeft = 540;  // nine hours are minutes still
  EXPECT_TRUE(doctor::DropFileWarnings(f).empty());
}

TEST(RecogniseBbs, ByVariablesLineFourAndHabits) {
  struct Row {
    std::vector<std::pair<std::string, std::string>> env;
    const char* path;
    const char* software;
    const char* bbs;
  };
  const Row rows[] = {
      {{{"SBBSNODE", "/sbbs/node1/"}}, "/sbbs/node1/DOOR32.SYS", "", "Synchronet"},
      {{{"SBBSCTRL", "/sbbs/ctrl"}}, "/x/door.sys", "", "Synchronet"},
      {{{"WWIV_INSTANCE", "1"}}, "/wwiv/e/1/temp/door32.sys", "WWIV 5.9.0", "WWIV"},
      {{}, "/x/door32.sys", "Mystic BBS 1.12", "Mystic"},
      {{}, "/x/door32.sys", "ENiGMA 1/2 v0.0.14", "ENiGMA\xAB"},
      {{}, "/x/door32.sys", "Magicka 0.9", "Magicka"},
      {{}, "/x/door32.sys", "WWIV 5.9.0", "WWIV"},
      {{}, "/enigma/drop/node2/DOOR.SYS", "", "ENiGMA\xAB"},
      {{}, "/mystic/temp1/door32.sys", "", "Mystic"},
      {{}, "/bbs/temp/2/door.sys", "", "Talisman"},
      {{}, "/magicka/node1/door32.sys", "", "Magicka"},
      {{}, "/sbbs/node1/DOOR32.SYS", "", "Synchronet"},
      {{}, "/somewhere/DOOR.SYS", "Unknown BBS", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const doctor::Recognised r = doctor::RecogniseBbs(row.env, row.path, row.software);
    EXPECT_EQ(r.bbs, row.bbs) << r.why;
    // A reason is required only when a BBS was named; the unknown case may leave it empty.
    if (*row.bbs != '\0') {
      EXPECT_FALSE(r.why.empty());
    }
  }
}

TEST(DoorEntry, EveryBbsHasOneWithThePathsFilledIn) {
  const std::vector<std::string> names = doctor::KnownBbses();
  // A BBS added to or dropped from KnownBbses must change this count as well.
  ASSERT_EQ(names.size(), 7u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = doctor::DoorEntry(name, "/p/bin/spfort", "/g/spfort");
    ASSERT_FALSE(lines.empty());
    std::string all;
    // The newline after each line keeps a search from matching text that runs across two lines.
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("/p/bin/spfort"), std::string::npos) << all;
    EXPECT_NE(all.find("/g/spfort"), std::string::npos) << all;
    // A placeholder left in would be copied by the sysop into his BBS's setup as it stands.
    EXPECT_EQ(all.find("{program}"), std::string::npos) << all;
  }
  // An unknown name gives no lines at all, rather than some general entry.
  EXPECT_TRUE(doctor::DoorEntry("PCBoard", "/p", "/g").empty());
}

TEST(DoorEntry, SynchronetsSocketEntryIsOneOfItsOwn) {
  std::string all;
  for (const std::string& l : doctor::DoorEntry("Synchronet socket", "/p/spfort", "/g"))
    all += l + "\n";
  EXPECT_NE(all.find("I/O Method=Socket"), std::string::npos) << all;
  // The newline in the searched text pins the end of the command line: nothing may follow %f.
  EXPECT_NE(all.find("Command Line: /p/spfort %f\n"), std::string::npos) << all;
}

TEST(DoorEntry, PathsWithBlanksOrQuotesAreOneWordForTheShell) {
  std::string all;
  for (const std::string& l : doctor::DoorEntry("Mystic", "/my bin/spfort", "/g'x"))
    all += l + "\n";
  // Inside single quotes the shell has no escape for a quote, so the word is closed, a quote with
  // a backslash is added, and the word is opened again: /g'x becomes '/g'\''x'. The && keeps the
  // door from starting in the wrong directory when cd fails.
  EXPECT_NE(all.find("cd '/g'\\''x' && exec '/my bin/spfort'"), std::string::npos) << all;
}

TEST(VerdictLines, ReadyOrTheProblemsEachWithItsFixThenEveryCheck) {
  using Mark = doctor::Finding::Mark;
  // A warning does not spoil the verdict; its fix stands under its own check because no problem
  // list is printed above.
  EXPECT_EQ(doctor::VerdictLines({{Mark::kPass, "a", ""}, {Mark::kWarning, "b", "mend b"}}),
            (std::vector<std::string>{"Verdict: Ready.", "", "Checks:", "  [ok] a", "  [ !] b",
                                      "       fix: mend b"}));
  // Only problems are numbered, so the pass between them leaves "no z" as number 2, while the
  // checks keep the order they were given in. A problem's fix is printed once, in the list at the
  // top.
  EXPECT_EQ(doctor::VerdictLines({{Mark::kProblem, "no x", "cp x"},
                                  {Mark::kPass, "y", ""},
                                  {Mark::kProblem, "no z", "chown z"}}),
            (std::vector<std::string>{"Verdict: 2 problems:", "  1. no x", "     fix: cp x",
                                      "  2. no z", "     fix: chown z", "", "Checks:",
                                      "  [!!] problem 1: no x", "  [ok] y",
                                      "  [!!] problem 2: no z"}));
}

TEST(SecretVariable, NamesThatHoldAPasswordOrKey) {
  // PCBPASSWORD and MYSTICPW have no underscore before the telling part, and my_secret is in lower
  // case, so neither a separator nor capitals may be required.
  for (const char* name : {"PCBPASSWORD", "SBBS_WEB_PASSWORD", "MYSTICPW", "API_KEY",
                           "my_secret", "GITHUB_TOKEN"})
    EXPECT_TRUE(doctor::SecretVariable(name)) << name;
  // PCBNODE shares its prefix with PCBPASSWORD: the BBS's prefix alone must not make a name
  // secret.
  for (const char* name : {"SBBSNODE", "TERM", "PCBNODE", "WWIV_INSTANCE"})
    EXPECT_FALSE(doctor::SecretVariable(name)) << name;
}

TEST(Shown, ControlAndHighBytesNeverPassAsTheyAre) {
  EXPECT_EQ(doctor::Shown("plain text 1-2"), "plain text 1-2");
  // Each such byte becomes a backslash, an x and two capital hex digits, so carriage return is
  // \x0D. Where char is signed, 0xFF is negative and still has to come out as two digits.
  EXPECT_EQ(doctor::Shown("\x1b[2J\x07\x7f\xff\r\n"), "\\x1B[2J\\x07\\x7F\\xFF\\x0D\\x0A");
  EXPECT_EQ(doctor::Shown("a\\x1B"), "a\\\\x1B");  // a backslash cannot fake one
}

TEST(BbsVariable, TheBbsesAndTheDoorsOwn) {
  // TERM and DSZLOG carry no BBS's prefix and count all the same.
  for (const char* name : {"SBBSNODE", "SBBSCTRL", "PCBDRIVE", "PCBNODE", "WWIV_INSTANCE",
                           "SPFORT_TELNET", "TERM", "BBSDEV_DRP", "DSZLOG"})
    EXPECT_TRUE(doctor::BbsVariable(name)) << name;
  for (const char* name : {"PATH", "HOME", "PWD", "OLDPWD"})
    EXPECT_FALSE(doctor::BbsVariable(name)) << name;
}

}  // namespace
