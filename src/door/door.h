// door.h -- the door layer: everything between the game and the BBS, the
// caller and the sysop. Colour output, start-up, input with its watches,
// display files and prompts, the status line, leaving the door and the
// error trap, working on two run-long records: CallerInfo and Door.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/dropfiles/drop_format.h"
#include "terminal/text.h"

namespace door {

struct Session;  // session.h: the run's state, handed to every operation

// The caller and the connection, as the drop file describes them (or the
// local set-up fills them in). Texts start empty, numbers 0.
struct CallerInfoRecord {
  DropFormat DropFileType = DropFormat::kNone;  // the drop file read, if any
  std::string CallerName;     // full name, as the drop file gives it
  std::string FirstName;      // before the first blank of CallerName if unset
  std::string LastName;
  std::string AliasName;
  std::string City;
  std::string HomePhone;
  std::string DataPhone;
  std::string Password;
  int32_t SecurityLevel = 0;  // the sysop may change it
  int TimesOn = 0;            // number of calls
  std::string LastCallDate;   // shown on the status line, mm-dd-yy
  std::string BirthDate;
  std::string ExpireDate;
  std::string ScanDate;
  std::string Comment;
  std::string ExpertMode;     // "Y" or "N"
  std::string Protocol;
  int PageLength = 0;
  int32_t Uploads = 0;
  int32_t Downloads = 0;
  int UserRecord = 0;
  std::string BaudText;       // speed, or exactly "LOCAL" with nobody online
  std::string PortSpeedText;
  std::string PortText;       // the port line as read, "COM2:"
  int ComPort = 0;            // 0 when local
  int NodeNumber = 0;
  std::string LogonTime;      // hh:mm
  int LogonMinute = 0;        // the same as minutes after midnight
  int MinutesAllowed = 0;     // minutes left when the door started
  int MinutesUsed = 0;        // since log-on; recomputed by UpdateTime
  std::string GraphicsText;
  int ErrorCorrected = 0;     // 0 no; 1 or -1 yes, by format
  int PrinterOn = 0;          // BBS switches toggled by the sysop (-1 on)
  int PageBell = 0;
  int CallerAlarm = 0;
  std::string SysopFlag;      // " ", "N" or "X"
  // The BBS's name where the drop file gives one (DOOR32.SYS line 4,
  // DORINFOx.DEF line 1, TRIBBS.SYS line 17): the door's BbsName when the
  // configuration names none.
  std::string BbsName;

  // DOOR32.SYS only: how the BBS hands the caller over (0 local or the
  // standard input and output, 1 serial, 2 telnet) and the handle of the
  // line or socket; -1 for every other drop file.
  int CommType = -1;
  int CommHandle = -1;

  // What the write-back puts back as it was read: the lines of a line file
  // (Kept.lines[n - 1] is line n, as the reader stored it) and the records
  // of the PCBoard files, whole.
  struct KeptValues {
    std::vector<std::string> lines;
    std::string pcboardSys;      // the 128-byte PCBOARD.SYS record
    std::string pcboardSysPath;  // where it was read
    std::string userRecord;      // the 400-byte record of the BBS user file
    std::string userFilePath;
    std::string usersSys;        // the USERS.SYS record (258 or 285 bytes)
    std::string usersSysPath;
    bool operator==(const KeptValues&) const = default;
  } Kept;

  bool operator==(const CallerInfoRecord&) const = default;  // every field
};

// The door's switches, output position and time values.
struct DoorState {
  // Identity the game hands over before DoorStart.
  std::string ProductName;    // "Spinfortune!"
  std::string VersionText;    // " v2.70"
  std::string FileStem;       // "SPFORT"
  std::string CommandLine;    // trimmed at the front, a-z upper-cased
  std::string CommandTail;    // the same as given: paths keep their case
  // The caller's name as the game shows it, handed over at each session
  // start; empty: CallerInfo.CallerName. See ShownName.
  std::string DisplayName;

  bool LocalMode = false;     // nobody on the line, nothing is sent
  // The local screen mirrors the session: -1 on, 0 off, or the number
  // display.dat holds (PCBOARD.SYS gets it back as it stands).
  int LocalDisplay = -1;
  bool AnsiMode = false;      // the caller's terminal understands ANSI
  bool ColourMode = false;    // the caller wants colour
  int IdleTimeout = 300;      // seconds; below 60 counts as 300
  bool StatusOff = false;     // no status rows
  bool HelpShown = false;     // the hot-key help is on the status rows

  int CurRow = 1;             // 1..23, where the next text goes
  int CurCol = 1;             // 1..80
  bool CompactStream = false; // the caller gets the compact stream
  bool CallerUtf8 = false;    // the caller is sent UTF-8, else code page 437
  int CallerRows = 24;        // the caller's screen, as measured at start-up
  int CallerCols = 80;

  int TimeAdjust = 0;         // minutes taken by the sysop, less chat time
  int DoorStartMinute = 0;    // minute of the day at DoorStart
  int32_t LastKeyTime = 0;    // second of the day of the last accepted key
  bool AnswerTimedOut = false;  // the last LineInput ended by its time-out,
                              // so the next one goes on from LastKeyTime
  int MinutesInDoor = 0;
  int MinutesLeft = 0;        // never below 0
  bool ChatActive = false;    // the sysop chat runs
  bool ChatOpen = false;      // a chat runs, or its closing prompt: no second one
  uint64_t LineTaken = 0;     // the caller's line had taken this many bytes ...
  int32_t LineMovedAt = 0;    // ... at this second of the day (or nothing waited)
  bool InLineWait = false;    // the door waits for the caller's line to take output

  bool UseFossil = false;     // the port is driven through the driver
  int PortIrq = 0;            // interrupt line; 0: the port's usual one
  int FossilStatus = 0;       // what opening the driver returned
  bool CarrierSignal = false; // a carrier drop while sending ends the run
  bool InCarrierLost = false; // CarrierLost is running; ignore the signal
  bool InErrorTrap = false;   // the error trap is running; no second entry
  bool LinesSettled = false;  // the drop file has said where the caller is
  // The caller is on the socket a DOOR32.SYS of comm type 0 names,
  // standard input and output being no line (WWIV's exec mode "none").
  bool InheritedSocket = false;
  // Why the game cannot start in its directory, each reason with its fix
  // in the sysop's words (set before DoorStart; empty: it can), and
  // whether its error log may still be written there.
  std::vector<std::string> NotSetUp;
  bool LogHere = true;

  std::string Usage;  // the program's usage, for a start with no command line

  std::string DropFilePath;
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string SysopName;
};

// The caller's name as the door shows it on the status rows and to the
// watchers, and writes it back into the drop file: the door's DisplayName
// once the game has handed one over, else the caller's name as read.
const std::string& ShownName(const CallerInfoRecord& caller, const DoorState& door);

// Thrown to end the run; main catches it and returns the code. Destructors
// on the way close files and restore the terminal.
struct ProgramExit {
  int code = 0;
};

// ---- Colour output ---------------------------------------------------------
struct AnsiPair {
  std::string fore;  // ESC "[0;34;" and the like
  std::string back;  // "44m" and the like
};
AnsiPair AnsiColor(Session& s, int fg, int bg);
// What ColorPrint does to the text's letters.
enum class LetterCase { kAsIs, kUpper, kLower };
// How ColorPrint shows a text: the colour of the whole text (foreground 0
// to 15, background 0 to 7) and its switches, every one off unless set.
// Written with designated initialisers: {.fg = 12, .beep = true}.
struct Style {
  int fg = 15;
  int bg = 0;
  bool blink = false;    // the whole text blinks
  bool beep = false;     // a bell (byte 7) follows it to the caller
  bool newline = false;  // one line break follows (NewLines(s, 1))
  bool centre = false;   // centred on the 80-column line, whatever the column
  LetterCase letterCase = LetterCase::kAsIs;
  bool markup = false;  // the in-line colour codes are read
};
// Where a text goes on the screen; 0 keeps the current CurRow / CurCol.
struct Place {
  int row = 0;
  int col = 0;
};
// Shows `text` to the caller and on the local screen at `place` (clamped
// to rows 1..23 and columns 1..80) and moves CurCol past it.
void ColorPrint(Session& s, const std::string& text, const Style& style, Place place = {});
void ClearScreen(Session& s, int colour);
void NewLines(Session& s, int count);
void ClearToEol(Session& s, int row, int col, int bg);

// Sends to the caller unless LocalMode is on; a carrier drop while sending
// runs CarrierLost when the signal is on.
void SendToCaller(Session& s, std::string_view bytes);
// Writes to the local console when LocalDisplay is on; when it is off only
// the screen model follows, so the caller's screen can be shown again.
void WriteLocal(Session& s, std::string_view bytes);
// Sends what is waiting for the caller; every wait runs it first.
void FlushOutput(Session& s);
// The compact caller stream is on with SPFORT_OUTPUT=compact, or for a
// modem line (a connection speed of 19200 or less) unless
// SPFORT_OUTPUT=full. Run once the drop file is read.
void ChooseCallerStream(Session& s);
void UseCompactStream(Session& s, bool on);  // from here on; the caller's screen unknown

// ---- Start-up --------------------------------------------------------------
// Reads the command line's switches and, for LOCAL, fills in the local
// caller; otherwise reads the door configuration and the drop file and
// connects the caller. Brings the time accounting and status rows up to
// date.
void DoorStart(Session& s);
// The command line holds `word` (upper case) as a word of its own.
bool CommandWord(Session& s, const std::string& word);
// A local session for the sysop, named on the command line.
inline bool LocalCommand(Session& s) { return CommandWord(s, "LOCAL"); }
// Where the caller and the sysop are, from the command line and (once it is
// read) the drop file: the caller's connection, the sysop's terminal or
// none. DoorStart settles them before and after reading the drop file.
void SettleLines(Session& s);

// ---- The caller's terminal -------------------------------------------------
// What the door learns of the caller's terminal at start-up.
struct CallerTerminal {
  bool answered = false;  // the terminal answered the question (source "asked")
  std::string source;     // "asked", "BBSDEV.DRP", "no answer"
  int rows = 24, cols = 80;
  bool utf8 = false;      // it takes UTF-8; else code page 437
};
// The longest wait for the terminal's answers, from the moment the
// question left: a terminal on a loopback socket answers in well under a
// millisecond, a caller across the world in a few hundred; a later answer
// is taken out of his input wherever it arrives.
constexpr int kCallerAnswerMs = 300;
// The screen size and character set of the BBSDEV.DRP that the variable
// BBSDEV_DRP names, when there is a readable one. Otherwise, with a caller
// on the line (his port open), the terminal is asked, in one question
// sent at once, where its cursor is at the far corner and after one
// two-byte UTF-8 character (only the first when SPFORT_CALLER settles the
// character set); its answers are awaited in the door's one wait until
// they are in, the caller sends a byte of his own, or kCallerAnswerMs
// pass. The answers are taken out of the caller's input (his keys, typed
// before or meanwhile, stay his, in order, for the first prompt; the
// sysop's wait for the next input) and never read as keys, however late
// they come. No answer, or a local session: 80 x 24, code page 437,
// "no answer". Changes no file and no setting.
CallerTerminal MeasureCallerTerminal(Session& s);
// The character set SPFORT_CALLER settles (utf8, utf-8 or cp437, in any
// case): true UTF-8, false code page 437; none when it is unset or says
// neither.
std::optional<bool> CallerCharsetChosen();
// Start-up's use of it: the caller's rows, columns and character set
// (SPFORT_CALLER=utf8 or cp437 has the last word), and a caller whose
// screen is smaller than 80 x 24 told so, to go on or back to the BBS.
void SettleCallerTerminal(Session& s);

// ---- Input and watches -----------------------------------------------------
// What LineInput asks: the prompt, shown once with markup on (an empty one
// still places the cursor, in its colour), and how the answer is taken.
struct Prompt {
  std::string text;
  int fg = 0;  // the prompt's colour
  int bg = 0;
  Place place;        // where it starts; 0 keeps the current row / column
  int maxLength = 0;  // characters at most; 0 or less: no limit
  // The answer ends as soon as it holds maxLength characters; otherwise a
  // further character only beeps and Enter ends it.
  bool autoEnter = false;
  int32_t timeout = 0;  // seconds until it gives up; 0 never (a negative
                        // value counts as its absolute value)
  bool echo = true;     // typed characters are shown, in echoFg on echoBg
  int echoFg = 15;
  int echoBg = 0;
  bool lineBreak = true;  // a line break (NewLines(1)) follows Enter
};
// How a LineInput ended: with the text typed (the lines word wrap made
// joined, each with its blank), by its own time-out (no text) or by the
// sysop's Esc during a chat (no text).
struct Answer {
  std::string text;
  bool timedOut = false;
  bool endedBySysop = false;
};
// Waits for the caller's (and the sysop's) answer to `prompt`, running the
// watches meanwhile: the idle time-out, the time limit and a lost carrier
// end the run from here.
Answer LineInput(Session& s, const Prompt& prompt);
void TimeCheck(Session& s, int32_t lastKeyTime);
void UpdateTime(Session& s);
[[noreturn]] void CarrierLost(Session& s);
// ---- The sysop at the keyboard ---------------------------------------------
// The sysop key handler: code = first byte + 256 * second byte. Only keys
// of the local keyboard come here, and none when there is no terminal.
void SysopKey(Session& s, int code);
// The 80 x 25 cells of the local screen, row by row: the CP437 character in
// the low byte, the PC attribute in the high byte (foreground bits 0-3,
// background bits 4-6, blink bit 7).
using SavedScreen = std::array<uint16_t, 80 * 25>;
SavedScreen SaveScreen(Session& s);
// Sends rows 1 to 23 of a saved screen to the caller (and the local
// screen), one ColorPrint per run of cells of one colour.
void RedrawScreen(Session& s, const SavedScreen& screen);
// The sysop talks with the caller until he presses Esc; the minutes are
// given back to the caller.
void SysopChat(Session& s);
// The sysop's shell on the local terminal while the caller waits.
void SysopShell(Session& s);

// ---- Display files and prompts ---------------------------------------------
// How ShowFile shows a screen file.
struct Showing {
  bool pressEnterAfter = false;  // PressEnter follows the file
  bool clearFirst = true;        // the screen is cleared first; else the
                                 // cursor only goes to row 1, column 1
};
// Shows a screen file (blanks around its name ignored) to the caller and on
// the local screen, a page prompt after every 21 lines of a plain one; a
// missing file is "File not found!" and a short pause, without PressEnter.
void ShowFile(Session& s, const std::string& fileName, Showing how = {});
// The lines of a display file as ShowFile reads them, and whether they make
// a file that positions itself (sent whole, never paged).
std::vector<std::string> DisplayFileLines(const std::string& bytes);
bool MovesCursor(const std::vector<std::string>& lines);
void PressEnter(Session& s);
// The page prompt's key ("E" or "e" stops the listing).
std::string MorePrompt(Session& s);

// ---- Status rows -----------------------------------------------------------
void StatusLine(Session& s);
void StatusHelp(Session& s);

// ---- Leaving ---------------------------------------------------------------
[[noreturn]] void LeaveDoor(Session& s, const std::string& mode);
// `what` names the operation that failed ("reading jackpot.dat"), for
// the sysop's standard error.
[[noreturn]] void ErrorTrap(Session& s, int errorCode, int lineReference,
                            const std::string& what = "");
// The start in a directory the game cannot use (Door.NotSetUp): the
// caller told in one plain line, the sysop the reasons (local screen,
// standard error, PORCHW.ERR where it may be written); exit code 1.
[[noreturn]] void CannotStart(Session& s);
// The caller's one plain line when the game cannot go on.
extern const char* const kNotSetUpLine;
std::string ErrorText(int errorCode);

// ---- Pauses ---------------------------------------------------------------
// Waits n x 18 ticks of the PC timer; keyEndsIt lets a local key end it.
void PauseSeconds(Session& s, int n, bool keyEndsIt);

}  // namespace door
