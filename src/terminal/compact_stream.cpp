// compact_stream.cpp -- the compact caller stream. The full stream is read
// as a terminal would read it; what it draws is held as pending cells and
// sent, at Take(), as the difference from what the caller already has.
// Only the sequences every ANSI-BBS terminal knows are sent: cursor
// position, the four relative moves, CR, LF, BS, erase screen and line,
// and colours 0, 1, 5, 30-37, 40-47. Whatever the encoder does not model
// it passes through unchanged, after bringing the caller's terminal to
// exactly the full stream's state, and forgets what it may have changed.
// The full stream is cut into text, controls and sequences by the escape
// tokenizer, as a screen reads it.
#include "terminal/compact_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace terminal {
namespace {

// A colour: ANSI foreground 0-7 (bits 0-2), background (3-5), bold (6),
// blink (7); bit 15 says it is known.
constexpr uint16_t kKnownColour = 0x8000;
constexpr uint16_t kDefaultColour = kKnownColour | 7;
int Fg(uint16_t c) { return c & 7; }
int Bg(uint16_t c) { return (c >> 3) & 7; }
bool Bold(uint16_t c) { return (c & 0x40) != 0; }
bool Blinks(uint16_t c) { return (c & 0x80) != 0; }

// A cell: the character (bits 0-7) and its colour (8-23); bit 31 says it
// is known, bit 30 that an erase left it (never equal to a written one:
// terminals differ in the foreground they give erased cells).
constexpr uint32_t kKnownCell = 0x80000000u, kErased = 0x40000000u;
uint32_t CellOf(unsigned char ch, uint16_t colour) {
  return kKnownCell | (static_cast<uint32_t>(colour) << 8) | ch;
}
uint16_t ColourOf(uint32_t cell) { return static_cast<uint16_t>(cell >> 8); }

// A blank shows its background alone: its foreground, bold and blink are
// nothing the caller can see.
bool IsBlank(uint32_t cell) { return (cell & kKnownCell) && (cell & 0xFF) == ' '; }

// Whether the caller's cell `have` already shows what `want` would. An
// erased cell matches a blank only on the plain black background, which
// every terminal gives an erase after a reset.
bool ShowsAlike(uint32_t have, uint32_t want) {
  if (have == want) return true;
  if (!IsBlank(have) || !IsBlank(want)) return false;
  const int bg = Bg(ColourOf(want));
  return Bg(ColourOf(have)) == bg && (!(have & kErased) || bg == 0);
}

std::string Csi(int n, char final) {
  return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

// The colour sequence that takes the terminal from `from` (0: not known)
// to `to`, the shorter of a fresh start and a change of what differs.
std::string SgrFrom(uint16_t from, uint16_t to) {
  std::string fresh = "0";
  if (Bold(to)) fresh += ";1";
  if (Blinks(to)) fresh += ";5";
  if (Fg(to) != 7) fresh += ";3" + std::to_string(Fg(to));
  if (Bg(to) != 0) fresh += ";4" + std::to_string(Bg(to));
  std::string best = fresh;
  // Only a fresh start turns bold or blink off on every terminal.
  if (from != 0 && !(Bold(from) && !Bold(to)) && !(Blinks(from) && !Blinks(to))) {
    std::string change;
    auto add = [&change](const std::string& p) {
      change += (change.empty() ? "" : ";") + p;
    };
    if (Bold(to) && !Bold(from)) add("1");
    if (Blinks(to) && !Blinks(from)) add("5");
    if (Fg(to) != Fg(from)) add("3" + std::to_string(Fg(to)));
    if (Bg(to) != Bg(from)) add("4" + std::to_string(Bg(to)));
    if (change.size() < best.size()) best = change;
  }
  return "\x1b[" + best + "m";
}

}  // namespace

void CompactEncoder::Forget() {
  std::memset(screen_, 0, sizeof screen_);
  std::memset(pending_, 0, sizeof pending_);
  anyPending_ = false;
  want_ = have_ = saved_ = Cursor{};
  wantColour_ = haveColour_ = savedColour_ = 0;
  tokens_.Reset();
}

void CompactEncoder::Put(std::string_view full) {
  for (size_t at = 0; at < full.size(); ++at) {
    // Text, a run at a time, straight to the cells.
    const size_t run = tokens_.TextRun(full.substr(at));
    for (size_t end = at + run; at < end; ++at) Glyph(static_cast<unsigned char>(full[at]));
    if (at < full.size()) Byte(static_cast<unsigned char>(full[at]));
  }
}

std::string CompactEncoder::Take() {
  FlushCells();
  SettleCursor();
  out_ += bells_;
  bells_.clear();
  std::string taken;
  taken.swap(out_);
  return taken;
}

std::string CompactEncoder::TakeReady() {
  std::string taken;
  taken.swap(out_);
  return taken;
}

// ---- reading the full stream -------------------------------------------------

void CompactEncoder::Byte(unsigned char b) {
  constexpr int kLoseAll = kLoseCursor | kLoseColour | kLoseScreen;
  Token token = tokens_.Step(b);
  if (token == Token::kCut) {
    PassThrough(std::string(tokens_.Sequence()), kLoseAll);
    token = tokens_.Step(b);
  }
  switch (token) {
    case Token::kHeld:
      // Longer than any sequence the encoder models: passed on as it is.
      if (tokens_.Length() > kMaxSequence) {
        PassThrough(std::string(tokens_.Sequence()), kLoseAll);
        tokens_.Reset();
      }
      return;
    case Token::kText:
      return Glyph(b);
    case Token::kControl:
      if (tokens_.InSequence()) {
        // A control inside a sequence: where a terminal would act on it
        // differs, so both go on as they are, and the sequence is over.
        PassThrough(std::string(tokens_.Sequence()) + static_cast<char>(b), kLoseAll);
        tokens_.Reset();
        return;
      }
      return Control(b);
    case Token::kCsi:
      return Sequence(std::string(tokens_.Sequence()));
    case Token::kEscape:
    case Token::kSs3:
    case Token::kStringStart:
      return PassThrough(std::string(tokens_.Sequence()), kLoseAll);
    case Token::kStringByte:
    case Token::kStringEnd:
      out_ += static_cast<char>(b);  // the terminal's state is given up already
      return;
    case Token::kCut:
      return;
  }
}

void CompactEncoder::Control(unsigned char b) {
  switch (b) {
    case 0:
      return;  // shows nothing on any terminal
    case '\a':
      bells_ += '\a';
      return;
    case '\r':
      if (want_.kind == At::Cell) {
        want_.col = 1;
      } else {
        PassThrough("\r", kLoseCursor);
      }
      return;
    case '\n':
      // Down a row where no screen scrolls; at the bottom it may scroll.
      if (want_.kind == At::Cell && want_.row < kRows) {
        ++want_.row;
      } else {
        PassThrough("\n", kLoseCursor | kLoseScreen);
      }
      return;
    case '\b':
      if (want_.kind == At::Cell && want_.col > 1) {
        --want_.col;
      } else {
        PassThrough("\b", kLoseCursor);
      }
      return;
    default:
      PassThrough(std::string(1, static_cast<char>(b)), kLoseCursor | kLoseScreen);
      return;
  }
}

void CompactEncoder::Sequence(const std::string& seq) {
  const char final = seq.back();
  const std::string params = seq.substr(2, seq.size() - 3);
  if (params.find_first_not_of("0123456789;") != std::string::npos) {
    PassThrough(seq, kLoseCursor | kLoseColour | kLoseScreen);
    return;
  }
  // The numbers, an empty one 0; one too long to be a real value -1.
  std::vector<int> v;
  for (size_t start = 0;;) {
    const size_t semi = params.find(';', start);
    const std::string p = params.substr(start, semi == std::string::npos
                                                   ? std::string::npos
                                                   : semi - start);
    v.push_back(p.empty() ? 0 : p.size() > 3 ? -1 : std::stoi(p));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  for (int value : v) {
    if (value < 0) {
      PassThrough(seq, kLoseCursor | kLoseColour | kLoseScreen);
      return;
    }
  }
  const int count = static_cast<int>(v.size());
  const int n[2] = {v[0], count > 1 ? v[1] : 0};
  const int first = n[0] == 0 ? 1 : n[0];
  switch (final) {
    case 'm':
      Sgr(v, seq);
      return;
    case 'H':
    case 'f': {
      const int col = n[1] == 0 ? 1 : n[1];
      if (count <= 2 && first <= kRows && col <= kCols) {
        MoveWanted(first, col);
      } else {
        PassThrough(seq, kLoseCursor);
      }
      return;
    }
    case 'A': case 'B': case 'C': case 'D':
      if (count == 1 && want_.kind == At::Cell) {
        int row = want_.row, col = want_.col;
        if (final == 'A') row = std::max(1, row - first);
        if (final == 'B') row += first;
        if (final == 'C') col = std::min(kCols, col + first);
        if (final == 'D') col = std::max(1, col - first);
        if (row <= kRows) {
          MoveWanted(row, col);
          return;
        }
      }
      PassThrough(seq, kLoseCursor);
      return;
    case 'J':
      if (count == 1 && n[0] == 2) {
        EraseScreen(seq);
      } else {
        PassThrough(seq, kLoseCursor | kLoseScreen);
      }
      return;
    case 'K':
      if (count == 1 && n[0] == 0) {
        EraseLine(seq);
      } else {
        PassThrough(seq, kLoseScreen);
      }
      return;
    case 's':
      if (params.empty()) {
        SettleCursor();
        SettleColour(wantColour_);
        out_ += seq;
        saved_ = want_.kind == At::Cell ? want_ : Cursor{};
        savedColour_ = wantColour_;
        return;
      }
      break;
    case 'u':
      if (params.empty()) {
        // Some terminals bring the saved colour back, others keep the
        // current one: with both the same, the colour stays known. What
        // was drawn before goes first, and the cursor is settled: with
        // nothing saved, a terminal may leave it where it is.
        SettleAll();
        out_ += seq;
        want_ = have_ = saved_;
        if (savedColour_ != wantColour_) wantColour_ = haveColour_ = 0;
        return;
      }
      break;
    default:
      break;
  }
  PassThrough(seq, kLoseCursor | kLoseColour | kLoseScreen);
}

void CompactEncoder::Sgr(const std::vector<int>& params, const std::string& seq) {
  uint16_t colour = wantColour_;
  for (int v : params) {
    if (v == 0) {
      colour = kDefaultColour;
    } else if (colour != 0 && v == 1) {
      colour |= 0x40;
    } else if (colour != 0 && v == 5) {
      colour |= 0x80;
    } else if (colour != 0 && v >= 30 && v <= 37) {
      colour = static_cast<uint16_t>((colour & ~7) | (v - 30));
    } else if (colour != 0 && v >= 40 && v <= 47) {
      colour = static_cast<uint16_t>((colour & ~(7 << 3)) | ((v - 40) << 3));
    } else {
      PassThrough(seq, kLoseColour);
      return;
    }
  }
  wantColour_ = colour;
}

void CompactEncoder::MoveWanted(int row, int col) {
  want_ = Cursor{At::Cell, row, col};
}

void CompactEncoder::Glyph(unsigned char b) {
  if (want_.kind == At::Wrap) {
    if (want_.row < kRows) {
      // Every terminal puts the next character at the start of the next row.
      want_ = Cursor{At::Cell, want_.row + 1, 1};
    } else {
      PassThrough(std::string(1, static_cast<char>(b)), kLoseCursor | kLoseScreen);
      return;
    }
  }
  if (want_.kind == At::Unknown || wantColour_ == 0) {
    const bool placed = want_.kind == At::Cell;
    SettleAll();
    out_ += static_cast<char>(b);
    if (!placed) {
      LoseScreen();
      return;
    }
    screen_[want_.row - 1][want_.col - 1] = 0;
    pending_[want_.row - 1][want_.col - 1] = 0;
    want_ = want_.col < kCols ? Cursor{At::Cell, want_.row, want_.col + 1}
                              : Cursor{At::Wrap, want_.row, kCols};
    have_ = want_;
    return;
  }
  pending_[want_.row - 1][want_.col - 1] = CellOf(b, wantColour_);
  anyPending_ = true;
  want_ = want_.col < kCols ? Cursor{At::Cell, want_.row, want_.col + 1}
                            : Cursor{At::Wrap, want_.row, kCols};
}

void CompactEncoder::PassThrough(const std::string& bytes, int loses) {
  SettleAll();
  out_ += bytes;
  if (loses & kLoseCursor) want_ = have_ = Cursor{};
  if (loses & kLoseColour) wantColour_ = haveColour_ = 0;
  if (loses & kLoseScreen) LoseScreen();
}

void CompactEncoder::EraseScreen(const std::string& seq) {
  if (wantColour_ == 0) {
    PassThrough(seq, kLoseCursor | kLoseScreen);
    return;
  }
  // Whatever was still to be drawn is erased anyway, but for a last
  // column just written: the terminal must be left as that write leaves it.
  const uint32_t last = want_.kind == At::Wrap ? pending_[want_.row - 1][kCols - 1] : 0;
  std::memset(pending_, 0, sizeof pending_);
  anyPending_ = false;
  if (last != 0) {
    pending_[want_.row - 1][kCols - 1] = last;
    anyPending_ = true;
    FlushCells();
  }
  SettleCursor();
  SettleColour(wantColour_);
  out_ += "\x1b[2J";
  const uint32_t erased = CellOf(' ', wantColour_) | kErased;
  for (auto& row : screen_)
    for (uint32_t& cell : row) cell = erased;
  // Some terminals home the cursor, others leave it.
  want_ = have_ = Cursor{};
}

void CompactEncoder::EraseLine(const std::string& seq) {
  if (want_.kind != At::Cell || wantColour_ == 0) {
    PassThrough(seq, kLoseScreen);
    return;
  }
  const int r = want_.row - 1;
  for (int c = want_.col - 1; c < kCols; ++c) pending_[r][c] = 0;
  SettleCursor();
  SettleColour(wantColour_);
  out_ += "\x1b[K";
  const uint32_t erased = CellOf(' ', wantColour_) | kErased;
  for (int c = want_.col - 1; c < kCols; ++c) screen_[r][c] = erased;
}

// ---- writing the compact stream ---------------------------------------------

void CompactEncoder::SettleAll() {
  FlushCells();
  SettleCursor();
  SettleColour(wantColour_);
}

void CompactEncoder::FlushCells() {
  if (!anyPending_) return;
  anyPending_ = false;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const uint32_t cell = pending_[r][c];
      if (cell == 0) continue;
      pending_[r][c] = 0;
      if (ShowsAlike(screen_[r][c], cell)) continue;
      MoveTo(r + 1, c + 1);
      Emit(cell);
    }
  }
}

void CompactEncoder::Emit(uint32_t cell) {
  // A blank goes out in whatever colour the terminal writes in when the
  // background is the same.
  if (IsBlank(cell) && haveColour_ != 0 && Bg(haveColour_) == Bg(ColourOf(cell)))
    cell = CellOf(' ', haveColour_);
  SettleColour(ColourOf(cell));
  out_ += static_cast<char>(cell & 0xFF);
  screen_[have_.row - 1][have_.col - 1] = cell;
  have_ = have_.col < kCols ? Cursor{At::Cell, have_.row, have_.col + 1}
                            : Cursor{At::Wrap, have_.row, kCols};
}

void CompactEncoder::SettleCursor() {
  if (want_ == have_) return;
  if (want_.kind == At::Cell) {
    MoveTo(want_.row, want_.col);
  } else if (want_.kind == At::Wrap) {
    // The last column written again leaves the terminal just as the full
    // stream left it, whatever it does at the end of a row.
    const int r = want_.row - 1;
    const uint32_t cell = screen_[r][kCols - 1];
    MoveTo(want_.row, kCols);
    if (cell & kKnownCell) Emit(cell);
    have_ = want_;
  }
}

void CompactEncoder::SettleColour(uint16_t colour) {
  if (colour == 0 || colour == haveColour_) return;
  out_ += SgrFrom(haveColour_, colour);
  haveColour_ = colour;
}

void CompactEncoder::MoveTo(int row, int col) {
  const Cursor to{At::Cell, row, col};
  if (have_ == to) return;
  std::string best = "\x1b[" +
                     (row == 1 && col == 1 ? std::string()
                      : col == 1          ? std::to_string(row)
                                          : std::to_string(row) + ";" + std::to_string(col)) +
                     "H";
  if (have_.kind == At::Cell) {
    auto consider = [&best](const std::string& s) {
      if (s.size() < best.size()) best = s;
    };
    const int dr = row - have_.row, dc = col - have_.col;
    const std::string vertical = dr == 0 ? "" : dr < 0 ? Csi(-dr, 'A') : Csi(dr, 'B');
    if (dc == 0) consider(vertical);
    if (dc > 0) consider(vertical + Csi(dc, 'C'));
    if (dc < 0) {
      consider(vertical + Csi(-dc, 'D'));
      if (-dc <= 3) consider(vertical + std::string(-dc, '\b'));
    }
    if (col == 1) consider(vertical + "\r");
    if (col > 1) consider(vertical + "\r" + Csi(col - 1, 'C'));
    if (dr > 0) {
      std::string lines;
      for (int i = 0; i < dr; ++i) lines += "\r\n";
      consider(col == 1 ? lines : lines + Csi(col - 1, 'C'));
    }
    // Writing the cells between again, when they already show what they
    // should in the colour the terminal writes in.
    if (dr == 0 && dc > 0 && dc < static_cast<int>(best.size()) && haveColour_ != 0) {
      std::string same;
      for (int c = have_.col; c < col; ++c) {
        const uint32_t cell = screen_[row - 1][c - 1];
        const uint32_t again = CellOf(static_cast<unsigned char>(cell & 0xFF), haveColour_);
        if (!(cell & kKnownCell) || !ShowsAlike(cell, again)) break;
        same += static_cast<char>(cell & 0xFF);
      }
      if (static_cast<int>(same.size()) == dc) best = same;
    }
  }
  out_ += best;
  have_ = to;
}

void CompactEncoder::LoseScreen() {
  std::memset(screen_, 0, sizeof screen_);
}

}  // namespace terminal
