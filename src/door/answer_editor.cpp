// answer_editor.cpp -- the editing of an answer while LineInput waits for
// it: what each key does to the text and to both screens (the echo,
// Backspace back onto a wrapped line, the word wrap at column 80, the
// length limit and Enter).
#include "door/door_internal.h"

namespace door {

namespace {
constexpr int kMaxEarlierLines = 20;  // lines a wrapped answer may keep
}  // namespace

AnswerEditor::AnswerEditor(Session& s, const Prompt& prompt)
    : s_(s), prompt_(prompt), startCol_(s.door.CurCol) {}

std::string AnswerEditor::Text() const {
  std::string whole;
  for (const std::string& line : earlier_) whole += line;
  return whole + line_;
}

bool AnswerEditor::Full() const {
  return prompt_.maxLength > 0 &&
         static_cast<int>(line_.size()) + earlierTotal_ >= prompt_.maxLength;
}

bool AnswerEditor::Take(std::optional<unsigned char> remote,
                        std::optional<unsigned char> local) {
  // Terminals of today send DEL for their backspace key.
  if (remote && *remote == 127) remote = 8;
  auto delivered = [&](unsigned char b) {
    return (remote && *remote == b) || (local && *local == b);
  };
  if (delivered(8)) {
    Backspace();
    return false;
  }
  if (delivered(13)) return true;
  const bool remotePrintable = remote && *remote >= 32 && *remote < 127;
  const bool localPrintable = local && *local >= 32 && *local < 127;
  // A byte of 128 or more from either side spoils the pass.
  const bool high = (remote && *remote >= 128) || (local && *local >= 128);
  if (!(remotePrintable || localPrintable) || high) return false;
  // The sysop's character wins a pass in which both typed one.
  return Type(static_cast<char>(localPrintable ? *local : *remote));
}

void AnswerEditor::Backspace() {
  if (!line_.empty()) {
    line_.pop_back();
    // The position moves back whether or not the sysop watches: the next
    // echo is placed by it on the caller's screen too.
    if (s_.door.CurCol > 1) {
      --s_.door.CurCol;
    } else if (s_.door.CurRow > 1) {
      --s_.door.CurRow;
      s_.door.CurCol = 80;
    }
    WriteLocal(s_, At(s_.door.CurRow, s_.door.CurCol) + " " +
                       At(s_.door.CurRow, s_.door.CurCol));
    SendToCaller(s_, "\b \b");
  }
  if (line_.empty() && !earlier_.empty()) {
    // Back onto the line the word wrap left, at its end.
    line_ = earlier_.back();
    earlier_.pop_back();
    s_.door.CurCol = static_cast<int>(line_.size()) + (earlier_.empty() ? startCol_ : 1);
    s_.door.CurRow = s_.door.CurRow - 1;
    ColorPrint(s_, "", {.fg = 15}, Place{s_.door.CurRow, s_.door.CurCol});
    earlierTotal_ = 0;
    for (const std::string& line : earlier_)
      earlierTotal_ += static_cast<int>(line.size());
  }
}

bool AnswerEditor::Type(char ch) {
  s_.door.LastKeyTime = s_.clock().SecondOfDay();
  const bool wrapFull =
      static_cast<int>(earlier_.size()) >= kMaxEarlierLines && s_.door.CurCol >= 79;
  if ((Full() && !prompt_.autoEnter) || wrapFull) {
    ColorPrint(s_, "", {.fg = 15, .beep = true});  // refused: a beep only
    return false;
  }
  // The echo never reads colour codes: what the caller types is shown as
  // he typed it.
  const Style echo{.fg = prompt_.echoFg, .bg = prompt_.echoBg};
  if (prompt_.echo) ColorPrint(s_, std::string(1, ch), echo);
  line_ += ch;
  if (s_.door.CurCol >= 80) {
    // The last word moves to the next line; an answer without a blank
    // stays where it is.
    const size_t blank = line_.rfind(' ');
    if (blank != std::string::npos) {
      const int b = static_cast<int>(blank) + 1;  // 1-based
      const std::string tail = line_.substr(b);
      earlier_.push_back(line_.substr(0, b));
      earlierTotal_ += b;
      s_.door.CurCol = s_.door.CurCol + b - static_cast<int>(line_.size());
      ColorPrint(s_, std::string(line_.size() - b, ' '),
                 {.fg = prompt_.echoFg, .bg = prompt_.echoBg, .newline = true},
                 Place{s_.door.CurRow, s_.door.CurCol});
      ColorPrint(s_, tail, echo, Place{s_.door.CurRow, s_.door.CurCol});
      line_ = tail;
    }
  }
  return prompt_.autoEnter && Full();
}

}  // namespace door
