// screen_model.cpp -- the screen model on top of libvterm's screen layer.
#include "terminal/screen_model.h"

#include <vterm.h>

#include "terminal/cp437.h"
#include "terminal/escape_tokenizer.h"

namespace terminal {
namespace {

// ANSI colour numbers (30..37, 40..47) to the PC's: the two orders differ
// in where blue and red, cyan and yellow sit.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC colour (0..15) of a libvterm colour; `fallback` for the default
// colour and for colours the PC has no number for.
int PcColour(const VTermColor& c, int fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    return fallback;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return fallback;
  int idx = c.indexed.idx;
  if (idx < 8) return kAnsiToPc[idx];
  if (idx < 16) return kAnsiToPc[idx - 8] + 8;
  return fallback;
}

// The SGR sequence of a PC attribute.
std::string Sgr(int attr) {
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  if (fg > 7) s += "1;";
  if (attr & 0x80) s += "5;";
  s += '3';
  s += static_cast<char>('0' + kPcToAnsi[fg & 7]);
  s += ";4";
  s += static_cast<char>('0' + kPcToAnsi[bg]);
  s += 'm';
  return s;
}

// libvterm wants somewhere to put its answers to terminal queries; nothing
// reads them.
void DiscardOutput(const char*, size_t, void*) {}

}  // namespace

namespace {

// Two faults of libvterm that a display file may reach: it overruns its
// table of CSI parameters on a sequence with many sub-parameters (ESC [
// followed by many ':'), and loops for ever on REP (CSI n b) where there
// is no character to repeat. So each CSI (ESC, any intermediates, '[' --
// libvterm starts one there too -- or the C1 CSI, U+009B) is held, as the
// escape tokenizer reads a UTF-8 screen's stream, until its final byte:
// separators past the 15th are left out, and REP is dropped whole (the
// door never sends it, and such a sequence means nothing to the model), as
// is a CSI longer than the tokenizer keeps. A sequence cut off by ESC, CAN,
// SUB or text is dropped, as a terminal drops it. Everything else passes
// as it is. A sequence may run on from one Feed into the next.
class CsiGuard {
 public:
  std::string Filter(std::string_view in) {
    std::string out;
    out.reserve(in.size() + tokens_.Sequence().size());
    for (size_t at = 0; at < in.size(); ++at) {
      // Text and controls pass as they are, a run at a time.
      if (const size_t run = tokens_.TextRun(in.substr(at), true); run > 0) {
        out.append(in.substr(at, run));
        at += run;
        if (at == in.size()) break;
      }
      const char ch = in[at];
      const auto c = static_cast<unsigned char>(ch);
      Token token = tokens_.Step(c);
      if (token == Token::kCut) {
        // C2 followed by anything but 9B was the lead of a character.
        if (tokens_.Sequence() == "\xC2") out += tokens_.Sequence();
        token = tokens_.Step(c);
      }
      switch (token) {
        case Token::kHeld:
        case Token::kCut:
          break;
        case Token::kText:
        case Token::kControl:  // controls act within a sequence, as on a terminal
        case Token::kStringByte:
        case Token::kStringEnd:
          out.push_back(ch);
          break;
        case Token::kEscape:
        case Token::kStringStart:
        case Token::kSs3:
          out += tokens_.Sequence();
          break;
        case Token::kCsi:
          Csi(&out);
          break;
      }
    }
    return out;
  }

 private:
  void Csi(std::string* out) const {
    const std::string_view seq = tokens_.Sequence();
    if (tokens_.Length() > seq.size() || seq.back() == 'b') return;
    int separators = 0;
    for (char ch : seq)
      if ((ch != ';' && ch != ':') || ++separators <= kMaxSeparators) out->push_back(ch);
  }

  static constexpr int kMaxSeparators = 15;
  EscapeTokenizer tokens_{Dialect::kScreenUtf8};
};

}  // namespace

struct ScreenModel::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  CsiGuard csi;
};

ScreenModel::ScreenModel() : impl_(std::make_unique<Impl>()) {
  impl_->vt = vterm_new(kRows, kCols);
  vterm_set_utf8(impl_->vt, 1);
  vterm_output_set_callback(impl_->vt, DiscardOutput, nullptr);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->state = vterm_obtain_state(impl_->vt);
  vterm_screen_reset(impl_->screen, 1);
}

ScreenModel::~ScreenModel() { vterm_free(impl_->vt); }

void ScreenModel::Feed(std::string_view utf8) {
  const std::string safe = impl_->csi.Filter(utf8);
  if (!safe.empty()) vterm_input_write(impl_->vt, safe.data(), safe.size());
}

void ScreenModel::FeedCp437(std::string_view cp437) {
  Feed(Cp437ToUtf8(cp437));
}

uint16_t ScreenModel::Cell(int row, int col) const {
  constexpr uint16_t kBlank = 0x0720;
  if (row < 1 || row > kRows || col < 1 || col > kCols) return kBlank;
  VTermScreenCell cell;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(impl_->screen, pos, &cell)) return kBlank;
  uint32_t ch = cell.chars[0];
  unsigned char byte = ch == 0 ? ' ' : Utf8ToCp437(static_cast<char32_t>(ch));
  int fg = PcColour(cell.fg, 7);
  int bg = PcColour(cell.bg, 0) & 7;
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) {
    int f = fg;
    fg = bg;
    bg = f & 7;
  }
  int attr = fg | (bg << 4) | (cell.attrs.blink ? 0x80 : 0);
  return static_cast<uint16_t>(byte | (attr << 8));
}

std::pair<int, int> ScreenModel::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(impl_->state, &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kCols; ++col)
    text.push_back(static_cast<char>(Cell(row, col) & 0xFF));
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string ScreenModel::Redraw(int regionTop, int regionBottom,
                                bool cursorVisible) const {
  std::string out = "\x1b[r";
  int attr = -1;
  for (int row = 1; row <= kRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int col = 1; col <= kCols; ++col) {
      uint16_t cell = Cell(row, col);
      if ((cell >> 8) != attr) {
        attr = cell >> 8;
        out += Sgr(attr);
      }
      out += Cp437Glyph(static_cast<unsigned char>(cell & 0xFF));
    }
  }
  out += "\x1b[0m\x1b[" + std::to_string(regionTop) + ";" +
         std::to_string(regionBottom) + "r";
  std::pair<int, int> cursor = Cursor();
  out += "\x1b[" + std::to_string(cursor.first) + ";" +
         std::to_string(cursor.second) + "H";
  out += cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  return out;
}

}  // namespace terminal
