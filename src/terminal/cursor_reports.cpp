// cursor_reports.cpp -- the state machine that takes cursor-position
// reports out of a byte stream.
#include "terminal/cursor_reports.h"

namespace terminal {
namespace {

// A row or column of more digits than this is no answer of a terminal.
constexpr int kMaxDigits = 4;
constexpr unsigned char kEscByte = 27;

}  // namespace

std::string CursorReportFilter::Input(std::string_view received,
                                      std::vector<CursorReport>* reports) {
  std::string data;
  for (char ch : received) Step(ch, &data, reports);
  return data;
}

bool CursorReportFilter::AddDigit(unsigned char digit, int* number) {
  if (digits_ >= kMaxDigits) return false;
  *number = *number * 10 + (digit - '0');
  ++digits_;
  return true;
}

void CursorReportFilter::Step(char ch, std::string* data,
                              std::vector<CursorReport>* reports) {
  const auto b = static_cast<unsigned char>(ch);
  const bool digit = b >= '0' && b <= '9';
  switch (state_) {
    case State::kData:
      if (b == kEscByte) {
        state_ = State::kEsc;
        held_.assign(1, ch);
      } else {
        *data += ch;
      }
      return;
    case State::kEsc:
      if (b == '[') {
        state_ = State::kBracket;
        held_ += ch;
        return;
      }
      break;
    case State::kBracket:
      if (digit) {
        state_ = State::kRow;
        row_ = b - '0';
        digits_ = 1;
        held_ += ch;
        return;
      }
      break;
    case State::kRow:
      if (digit && AddDigit(b, &row_)) {
        held_ += ch;
        return;
      }
      if (b == ';') {
        state_ = State::kCol;
        col_ = 0;
        digits_ = 0;
        held_ += ch;
        return;
      }
      break;
    case State::kCol:
      if (digit && AddDigit(b, &col_)) {
        held_ += ch;
        return;
      }
      if (b == 'R' && digits_ > 0) {
        reports->push_back(CursorReport{row_, col_});
        held_.clear();
        state_ = State::kData;
        return;
      }
      break;
  }
  // No report after all: the held bytes are the caller's, and this byte
  // is looked at afresh (it may begin the next one).
  *data += held_;
  held_.clear();
  state_ = State::kData;
  Step(ch, data, reports);
}

}  // namespace terminal
