// output.cpp -- colour output to the caller and the local screen: the ANSI
// colour sequences, ColorPrint with its in-line colour markup, and the
// screen primitives ClearScreen, NewLines and ClearToEol.
#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "door/door_internal.h"
#include "terminal/compact_stream.h"
#include "terminal/cp437.h"

namespace door {

namespace {

// Foreground parts by PC colour number; anything else is bright white.
const char* const kForeParts[16] = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
    "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
    "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
const char* const kBackParts[8] = {"40m", "44m", "42m", "46m",
                                   "41m", "45m", "43m", "47m"};

// The colour of each markup character.
int CodeColour(char c) {
  switch (c) {
    case '~': return 9;
    case '`': return 10;
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    default: return -1;
  }
}
bool IsCode(char c) { return CodeColour(c) >= 0; }
bool IsPrefix(char c) { return c == '*' || c == '%'; }

// The blink treatment: a bright colour sends its sequence and then the same
// sequence with "5" as the intensity digit; a dark one only the latter.
void Blink(Session& s, std::string& seq, int fg, int bg) {
  if (fg > 7 || fg < 0) {
    seq = ColourSeq(s, fg, bg) + seq;
    seq[12] = '5';
  } else {
    seq[2] = '5';
  }
}

void EraseFirst(std::string& s, char c) {
  size_t at = s.find(c);
  if (at != std::string::npos) s.erase(at, 1);
}

// Drops the markup prefixes, and the code characters they stand before,
// from the plain text.
void StripPrefixes(std::string& p) {
  const size_t length = p.size();
  for (size_t i = 0; i < length; ++i) {
    if (i + 2 < p.size() &&
        ((p[i] == '%' && p[i + 1] == '*') || (p[i] == '*' && p[i + 1] == '%')) &&
        IsCode(p[i + 2]))
      p.erase(i, 3);
    if (i + 1 < p.size() && IsPrefix(p[i]) && IsCode(p[i + 1])) p.erase(i, 2);
  }
}

// Replaces each pair of equal code characters in t by colour sequences,
// and removes the code characters from the plain text p.
void PairCodes(Session& s, std::string& t, std::string& p, int fg, int bg, bool blink) {
  size_t scan = 0;  // positions after this one are searched
  for (;;) {
    size_t k = std::string::npos, m = std::string::npos;
    for (size_t i = scan; i < t.size(); ++i) {
      if (!IsCode(t[i])) continue;
      size_t close = t.find(t[i], i + 1);
      if (close != std::string::npos) {
        k = i;
        m = close;
        break;
      }
    }
    if (k == std::string::npos) return;
    const char code = t[k];
    int c = CodeColour(code);
    bool stretchBlinks = false;
    std::string head;
    if (k >= 2 && ((t[k - 2] == '%' && t[k - 1] == '*') ||
                   (t[k - 2] == '*' && t[k - 1] == '%'))) {
      head = t.substr(0, k - 2);
      stretchBlinks = true;
      c -= 8;
    } else if (k >= 1 && t[k - 1] == '*') {
      head = t.substr(0, k - 1);
      c -= 8;
    } else if (k >= 1 && t[k - 1] == '%') {
      head = t.substr(0, k - 1);
      stretchBlinks = true;
    } else {
      head = t.substr(0, k);
    }
    std::string tail = ColourSeq(s, fg, bg) + t.substr(m + 1);
    if (blink) Blink(s, tail, fg, bg);
    std::string inner = ColourSeq(s, c, bg) + t.substr(k + 1, m - k - 1);
    if (stretchBlinks) Blink(s, inner, c, bg);
    t = head + kEsc + "[0m" + inner + kEsc + "[0m" + tail;
    EraseFirst(p, code);
    EraseFirst(p, code);
    // The search goes on from the opening character's place (the
    // positions before it are unchanged).
    scan = head.size();
  }
}

// Every sequence is ten bytes: ESC, a foreground part of six, a background
// part of three.
constexpr size_t kColourSeqBytes = 10;
constexpr char kPlainColourSeq[] = "\x1b[1;37;40m";  // bright white on black

char* PutLocalColourSeq(char* at, int fg, int bg) {
  const char* fore = (fg >= 0 && fg <= 15) ? kForeParts[fg] : "[1;37;";
  const char* back = (bg >= 1 && bg <= 7) ? kBackParts[bg] : "40m";
  *at++ = '\x1b';
  at = std::copy(fore, fore + 6, at);
  return std::copy(back, back + 3, at);
}

char* PutColourSeq(const Session& s, char* at, int fg, int bg) {
  if (s.door.ColourMode) return PutLocalColourSeq(at, fg, bg);
  return std::copy(kPlainColourSeq, kPlainColourSeq + kColourSeqBytes, at);
}

// ESC "[" row ";" col end: at most 26 bytes, with two numbers of 11.
constexpr size_t kPositionBytes = 26;
char* PutPosition(char* at, int row, int col, char end) {
  *at++ = '\x1b';
  *at++ = '[';
  at = std::to_chars(at, at + 11, row).ptr;
  *at++ = ';';
  at = std::to_chars(at, at + 11, col).ptr;
  *at++ = end;
  return at;
}

// The bytes of one print, built on the stack where they fit (nearly every
// print does) and in a string where they do not.
class PrintBytes {
 public:
  // Room for `n` more bytes at the place returned; Took(end) says where
  // the bytes put there end.
  char* Room(size_t n) {
    if (!spilled_ && size_ + n <= sizeof fixed_) return fixed_ + size_;
    if (!spilled_) {
      more_.assign(fixed_, size_);
      spilled_ = true;
    }
    const size_t at = more_.size();
    more_.resize(at + n);
    return more_.data() + at;
  }
  void Took(const char* end) {
    if (spilled_) {
      more_.resize(static_cast<size_t>(end - more_.data()));
    } else {
      size_ = static_cast<size_t>(end - fixed_);
    }
  }
  void Add(std::string_view bytes) {
    char* at = Room(bytes.size());
    Took(std::copy(bytes.begin(), bytes.end(), at));
  }
  std::string_view View() const {
    return spilled_ ? std::string_view(more_) : std::string_view(fixed_, size_);
  }

 private:
  char fixed_[512];
  size_t size_ = 0;
  bool spilled_ = false;
  std::string more_;  // all the bytes, once they outgrew fixed_
};

}  // namespace

void AppendPosition(std::string& out, int row, int col, char end) {
  char seq[kPositionBytes];
  out.append(seq, static_cast<size_t>(PutPosition(seq, row, col, end) - seq));
}

std::string LocalColourSeq(int fg, int bg) {
  char seq[kColourSeqBytes];
  return std::string(seq, PutLocalColourSeq(seq, fg, bg));
}

void AppendLocalColourSeq(std::string& out, int fg, int bg) {
  char seq[kColourSeqBytes];
  out.append(seq, PutLocalColourSeq(seq, fg, bg));
}

void AppendColourSeq(Session& s, std::string& out, int fg, int bg) {
  char seq[kColourSeqBytes];
  out.append(seq, PutColourSeq(s, seq, fg, bg));
}

AnsiPair AnsiColor(Session& s, int fg, int bg) {
  if (!s.door.ColourMode) return AnsiPair{kEsc + "[1;37;", "40m"};
  std::string seq = LocalColourSeq(fg, bg);
  return AnsiPair{seq.substr(0, 7), seq.substr(7)};
}

namespace {

// What the caller is sent is gathered and goes out in one write when the
// door next waits, or once this much is ready.
constexpr size_t kSendAtBytes = 4096;

// The port takes it all at once and writes it as the line takes it; a
// line far behind is waited for here.
void Send(Session& s, std::string& gathered) {
  if (gathered.empty()) return;
  std::string bytes;
  bytes.swap(gathered);
  CallerLineStalled(s);  // output that waits from now on is timed from now
  if (s.door.CallerUtf8) bytes = terminal::Cp437ToUtf8(bytes);
  if (!s.port().Send(bytes) && s.door.CarrierSignal &&
      !s.door.InCarrierLost)
    CarrierLost(s);
  if (s.port().Unsent() > kMaxUnsent) WaitForCallerLine(s);
}

// A connection speed of 19200 or less: the whole text a number.
bool ModemSpeed(const std::string& baud) {
  const std::string speed = Trim(baud);
  if (speed.empty() || speed.size() > 9 ||
      speed.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long value = std::atol(speed.c_str());
  return value > 0 && value <= 19200;
}

}  // namespace

void ChooseCallerStream(Session& s) {
  const char* env = std::getenv("SPFORT_OUTPUT");
  const std::string wanted = env == nullptr ? "" : UpperCase(Trim(env));
  UseCompactStream(s, wanted == "COMPACT" ||
                   (wanted != "FULL" && ModemSpeed(s.caller.BaudText)));
}

void UseCompactStream(Session& s, bool on) {
  FlushOutput(s);
  s.door.CompactStream = on;
  s.out.compact.Forget();
}

void SendToCaller(Session& s, std::string_view bytes) {
  if (s.door.LocalMode) return;
  if (!s.door.CompactStream) {
    s.out.gathered += bytes;
    if (s.out.gathered.size() > kSendAtBytes) Send(s, s.out.gathered);
    return;
  }
  s.out.compact.Put(bytes);
  if (s.out.compact.ReadyBytes() > kSendAtBytes) {
    std::string ready = s.out.compact.TakeReady();
    Send(s, ready);
  }
}

void ForgetGatheredOutput(Session& s) {
  s.out.gathered.clear();
  s.out.compact = terminal::CompactEncoder{};
}

void FlushOutput(Session& s) {
  Send(s, s.out.gathered);
  if (s.door.CompactStream) {
    std::string taken = s.out.compact.Take();
    Send(s, taken);
  }
}

void WriteLocal(Session& s, std::string_view bytes) {
  if (s.door.LocalDisplay != 0) {
    s.console().Write(bytes);
  } else {
    s.console().Shadow(bytes);
  }
}

void ColorPrint(Session& s, const std::string& text, const Style& style, Place place) {
  const int fg = style.fg, bg = style.bg;
  if (place.row != 0) s.door.CurRow = place.row;
  if (place.col != 0) s.door.CurCol = place.col;

  // The text is copied only where it is changed.
  std::string cased;
  if (style.letterCase == LetterCase::kUpper) {
    cased = UpperCase(text);
  } else if (style.letterCase == LetterCase::kLower) {
    cased = text;
    for (char& ch : cased)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  const std::string& shown = style.letterCase != LetterCase::kAsIs ? cased : text;

  // Markup changes only a text with a code character in it, and blinking
  // reworks the colour: the coloured body is built apart only for those.
  const bool marked = style.markup && std::any_of(shown.begin(), shown.end(), IsCode);
  const bool reworked = style.blink || marked;
  std::string t, coded;
  if (reworked) {
    t = ColourSeq(s, fg, bg) + shown;
    if (style.blink) Blink(s, t, fg, bg);
    if (marked) {
      coded = shown;
      StripPrefixes(coded);
      PairCodes(s, t, coded, fg, bg, style.blink);
    }
  }
  const std::string& p = marked ? coded : shown;

  s.door.CurRow = std::clamp(s.door.CurRow, 1, 23);
  s.door.CurCol = std::clamp(s.door.CurCol, 1, 80);
  if (style.centre && p.size() < 81) {
    int room = 80 - static_cast<int>(p.size());
    s.door.CurCol = room <= 1 ? 1 : room / 2;
  }

  // Built in place: a print is the door's most frequent call.
  PrintBytes out;
  if (s.door.AnsiMode) {
    out.Took(PutPosition(out.Room(kPositionBytes), s.door.CurRow, s.door.CurCol, 'f'));
    if (!s.door.ColourMode) {
      out.Add(p);
    } else if (reworked) {
      out.Add(t);
    } else {
      out.Took(PutColourSeq(s, out.Room(kColourSeqBytes), fg, bg));
      out.Add(shown);
    }
    out.Add("\x1b[0m");
    // The caller's position sequence places the text locally too.
    WriteLocal(s, out.View());
  } else {
    out.Add(p);
    WriteLocal(s, At(s.door.CurRow, s.door.CurCol) + p);
  }
  if (style.beep) out.Add("\a");
  if (!s.door.LocalMode) SendToCaller(s, out.View());

  s.door.CurCol = std::min(80, s.door.CurCol + static_cast<int>(p.size()));
  if (style.newline) NewLines(s, 1);
}

void NewLines(Session& s, int count) {
  for (int i = 0; i < count; ++i) {
    SendToCaller(s, kCrLf);
    // From the current place, so that the bottom row scrolls the text
    // region just as the caller's screen scrolls.
    WriteLocal(s, At(s.door.CurRow, s.door.CurCol) + kCrLf);
    ++s.door.CurRow;
    if (s.door.CurRow > 23) {
      // One line scrolled off the caller's screen. A line break from row
      // 24 does that only on a screen of 24 rows; callers have 25 and
      // more, so the break is made from his bottom row, wherever it is.
      SendToCaller(s, s.door.AnsiMode ? kEsc + "[255B" + kCrLf : kCrLf);
      s.door.CurRow = 23;
    }
  }
  if (count >= 1) s.door.CurCol = 1;
}

void ClearScreen(Session& s, int colour) {
  s.door.CurRow = 1;
  s.door.CurCol = 1;
  if (colour >= 32) {
    colour = 0;
  } else if (colour >= 24) {
    colour -= 24;
  } else if (colour >= 16) {
    colour -= 16;
  } else if (colour >= 8) {
    colour -= 8;
  }
  const std::string clear = ColourSeq(s, 15, colour) + kEsc + "[2J";
  SendToCaller(s, s.door.AnsiMode ? clear : std::string("\f"));
  // The cursor is put back at the top left afterwards: a line break here
  // would leave the local screen one row below the caller's.
  WriteLocal(s, s.door.AnsiMode ? At(1, 1) + clear + At(1, 1)
                                : ClearTextArea() + At(1, 1));
  if (s.door.LocalDisplay != 0) StatusLine(s);
}

void ClearToEol(Session& s, int row, int col, int bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  const std::string erase = ColourSeq(s, 15, bg) + kEsc + "[0K";
  // No line break after it locally: on row 23 it would scroll the text
  // region, and the sysop's screen would no longer show the caller's.
  WriteLocal(s, At(row, col) + erase);
  if (!s.door.LocalMode) {
    ColorPrint(s, "", {.fg = 0}, Place{row, col});
    SendToCaller(s, erase);
  }
  ColorPrint(s, "", {.fg = 0}, Place{s.door.CurRow, s.door.CurCol});
  WriteLocal(s, At(s.door.CurRow, s.door.CurCol));
}

}  // namespace door
