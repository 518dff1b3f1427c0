// display_files.cpp -- screen files shown to the caller (ShowFile), with
// the page prompt every 21 lines of a plain file, and the press-Enter
// prompt.
#include <vector>

#include "door/door_internal.h"

namespace door {

namespace {

constexpr int kShowFileRead = 400;  // line reference of a failed read

// A line that moves the cursor (ESC [ A, B, C, D or S/s, any case) makes
// the whole file one that positions itself.
bool LineMovesCursor(const std::string& line) {
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] != '\x1b' || line[i + 1] != '[') continue;
    const char c = static_cast<char>(line[i + 2] & ~0x20);
    if (c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'S') return true;
  }
  return false;
}

// The answer to a bottom-row prompt, unechoed and without a line break;
// with ANSI the prompt is erased and the output position given back.
std::string ReadPromptAnswer(Session& s, int maxLength, bool autoEnter, int savedRow,
                             int savedCol) {
  const Answer answer = LineInput(
      s, {.maxLength = maxLength, .autoEnter = autoEnter, .echo = false, .lineBreak = false});
  if (s.door.AnsiMode) {
    ClearToEol(s, 23, 1, 0);
    s.door.CurRow = savedRow;
    s.door.CurCol = savedCol;
  }
  return answer.text;
}

}  // namespace

// Lines end with CR LF (a lone LF or CR also ends one); a DOS end-of-file
// mark (^Z) ends the text, so art files carrying a trailing record show
// cleanly.
std::vector<std::string> DisplayFileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

bool MovesCursor(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (LineMovesCursor(line)) return true;
  return false;
}

void ShowFile(Session& s, const std::string& fileName, Showing how) {
  const std::string name = Trim(fileName);
  std::optional<std::string> found = s.disk().Find(name);
  if (!found) {
    NewLines(s, 1);
    ColorPrint(s, "File not found!",
               {.fg = 12, .beep = true, .newline = true, .centre = true});
    PauseSeconds(s, 2, false);
    return;
  }
  if (how.clearFirst) {
    ClearScreen(s, 0);
  } else {
    ColorPrint(s, "", {.fg = 15}, Place{1, 1});
  }
  std::string bytes;
  if (int err = s.disk().Read(*found, &bytes); err != 0)
    throw platform::FileError{err, kShowFileRead, "reading " + name};
  const std::vector<std::string> lines = DisplayFileLines(bytes);
  if (MovesCursor(lines)) {
    std::string whole;
    for (const std::string& line : lines) whole += line;
    WriteLocal(s, whole + kCrLf);
    SendToCaller(s, whole + std::string(1, '\0'));
    s.door.CurRow = static_cast<int>(lines.size());
  } else {
    int page = 1;
    for (const std::string& line : lines) {
      WriteLocal(s, LocalColourSeq(15, 0) + line + kCrLf);
      SendToCaller(s, line + std::string(1, '\0') + kCrLf);
      ++s.door.CurRow;
      s.door.CurCol = 1;
      if (++page == 22) {
        if (UpperCase(MorePrompt(s)) == "E") break;
        page = 1;
        ClearScreen(s, 0);
      }
    }
  }
  if (how.pressEnterAfter) PressEnter(s);
}

void PressEnter(Session& s) {
  if (s.door.CurRow == 23) NewLines(s, 1);
  const int savedRow = s.door.CurRow, savedCol = s.door.CurCol;
  if (s.door.AnsiMode) {
    ClearToEol(s, 23, 1, 0);
    ColorPrint(s, " Press (%}ENTER}) to Continue ",
               {.fg = 12, .centre = true, .markup = true}, Place{.row = 23});
  } else {
    if (s.door.CurRow < 23) NewLines(s, 1);
    ColorPrint(s, std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = 15});
  }
  ReadPromptAnswer(s, 80, false, savedRow, savedCol);
}

std::string MorePrompt(Session& s) {
  if (s.door.CurRow == 23) {
    NewLines(s, 1);
  } else if (s.door.AnsiMode) {
    ClearToEol(s, 23, 1, 0);
  }
  const int savedRow = s.door.CurRow, savedCol = s.door.CurCol;
  if (s.door.AnsiMode) {
    ColorPrint(s, " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
               {.fg = 12, .centre = true, .markup = true}, Place{.row = 23});
  } else {
    if (s.door.CurRow < 23) NewLines(s, 1);
    ColorPrint(s, std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
               {.fg = 15, .newline = true});
  }
  return ReadPromptAnswer(s, 1, true, savedRow, savedCol);
}

}  // namespace door
