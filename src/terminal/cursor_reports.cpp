// cursor_reports.cpp -- cursor-position reports taken out of a byte stream:
// the bytes are cut by the escape tokenizer, and a sequence is held only
// while it may still be a report.
#include "terminal/cursor_reports.h"

namespace terminal {
namespace {

// A row or column of more digits than this is no answer of a terminal.
constexpr int kMaxDigits = 4;

}  // namespace

CursorReportMatch MatchCursorReport(std::string_view seq, CursorReport* report) {
  // ESC [ row ; column R, each of 1 to kMaxDigits digits.
  if (seq.empty() || seq[0] != '\x1b') return CursorReportMatch::kNo;
  if (seq.size() == 1) return CursorReportMatch::kMaybe;
  if (seq[1] != '[') return CursorReportMatch::kNo;
  int numbers[2] = {0, 0};
  int digits[2] = {0, 0};
  int at = 0;
  for (size_t i = 2; i < seq.size(); ++i) {
    const char c = seq[i];
    if (c >= '0' && c <= '9') {
      if (++digits[at] > kMaxDigits) return CursorReportMatch::kNo;
      numbers[at] = numbers[at] * 10 + (c - '0');
    } else if (c == ';' && at == 0 && digits[0] > 0) {
      at = 1;
    } else if (c == 'R' && at == 1 && digits[1] > 0 && i + 1 == seq.size()) {
      if (report != nullptr) *report = CursorReport{numbers[0], numbers[1]};
      return CursorReportMatch::kYes;
    } else {
      return CursorReportMatch::kNo;
    }
  }
  return CursorReportMatch::kMaybe;
}

std::string CursorReportFilter::Input(std::string_view received,
                                      std::vector<CursorReport>* reports) {
  std::string data;
  for (char ch : received) {
    const auto b = static_cast<unsigned char>(ch);
    Token token = tokens_.Step(b);
    if (token == Token::kCut) {
      data += tokens_.Sequence();
      token = tokens_.Step(b);
    }
    if (token == Token::kText || token == Token::kControl) {
      data += ch;
      continue;
    }
    // A sequence, whole or begun: kept back only while it may be a report.
    CursorReport report;
    switch (MatchCursorReport(tokens_.Sequence(), &report)) {
      case CursorReportMatch::kYes:
        reports->push_back(report);
        tokens_.Reset();
        break;
      case CursorReportMatch::kMaybe:
        break;
      case CursorReportMatch::kNo:
        data += tokens_.Sequence();
        tokens_.Reset();
        break;
    }
  }
  return data;
}

}  // namespace terminal
