// cursor_reports.h -- the answers of a terminal asked where its cursor is
// (DSR, ESC [ 6 n; its answer CPR, ESC [ row ; column R: ECMA-48 8.3.14 and
// 8.3.35), found in the caller's bytes and taken out of them, so that they
// are never read as his keys, whenever they come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/escape_tokenizer.h"

namespace terminal {

struct CursorReport {
  int row = 0;
  int col = 0;
};

// Whether the bytes of a sequence (as the escape tokenizer holds it) are a
// whole cursor-position report (its row and column into `report`), may
// still become one, or can not.
enum class CursorReportMatch { kNo, kMaybe, kYes };
CursorReportMatch MatchCursorReport(std::string_view seq, CursorReport* report);

class CursorReportFilter {
 public:
  // The caller's bytes among `received`, every cursor-position report taken
  // out and appended to `reports` in the order they came. State carries
  // over between calls: the bytes that may begin a report (ESC, ESC [,
  // ESC [ 2 4 ; 8 ...) are held until a later byte shows what they are;
  // anything that is no report comes out as it was, in order.
  std::string Input(std::string_view received, std::vector<CursorReport>* reports);
  // Bytes held back that may yet be the start of a report.
  bool Holding() const { return tokens_.InSequence(); }

 private:
  EscapeTokenizer tokens_{Dialect::kKeyboard};
};

}  // namespace terminal
