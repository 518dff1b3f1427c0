// screen_model.cpp -- the screen model on top of libvterm's screen layer.
#include "platform/screen_model.h"

#include <vterm.h>

#include "platform/platform.h"

namespace platform {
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

// libvterm wants somewhere to put its answers to terminal queries; nothing
// reads them.
void DiscardOutput(const char*, size_t, void*) {}

}  // namespace

namespace {

// Two faults of libvterm that a display file may reach: it overruns its
// table of CSI parameters on a sequence with many sub-parameters (ESC [
// followed by many ':'), and loops for ever on REP (CSI n b) where there
// is no character to repeat. So each CSI is held until its final byte:
// separators past the 15th are left out, and REP is dropped whole (the
// door never sends it, and such a sequence means nothing to the model).
// Everything else passes as it is. A sequence may run on from one Feed
// into the next.
class CsiGuard {
 public:
  std::string Filter(std::string_view in) {
    std::string out;
    out.reserve(in.size() + pending_.size());
    for (char ch : in) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (pending_ == "\x1b") {
        if (c == '[') {
          pending_ += ch;
          separators_ = 0;
          continue;
        }
        out += pending_;  // another escape sequence: not held
        pending_.clear();
      } else if (!pending_.empty()) {
        if (c == ';' || c == ':') {
          if (++separators_ <= kMaxSeparators) pending_ += ch;
          continue;
        }
        if (c >= 0x40 && c <= 0x7E) {  // the final byte
          pending_ += ch;
          if (c != 'b') out += pending_;
          pending_.clear();
          continue;
        }
        if (c >= 0x20 && c <= 0x3F) {  // parameters and intermediates
          pending_ += ch;
          continue;
        }
        out += pending_;  // anything else breaks the sequence off
        pending_.clear();
      }
      if (c == 0x1B) {
        pending_ = "\x1b";
        continue;
      }
      out.push_back(ch);
    }
    return out;
  }

 private:
  static constexpr int kMaxSeparators = 15;
  std::string pending_;  // an ESC, or a CSI, not yet ended
  int separators_ = 0;   // ';' and ':' of the pending CSI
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

}  // namespace platform
