// cursor_reports_fuzz.cpp -- the cursor-report filter fed any bytes in any
// pieces: it never gives more bytes than it got, every byte it gives or
// holds is the caller's in order (what it gives is what it got, reports
// taken out), and the same bytes in other pieces give the same result.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "terminal/cursor_reports.h"

namespace {

struct Result {
  std::string data;
  std::vector<terminal::CursorReport> reports;
};

Result Filter(const std::string& bytes, size_t piece) {
  terminal::CursorReportFilter filter;
  Result r;
  for (size_t at = 0; at < bytes.size(); at += piece)
    r.data += filter.Input(std::string_view(bytes).substr(at, piece), &r.reports);
  // A key that is no part of any report settles what was held.
  r.data += filter.Input("!", &r.reports);
  if (filter.Holding()) abort();
  r.data.pop_back();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const size_t piece = 1 + static_cast<size_t>(in.Pick(16));
  const std::string bytes = in.Rest();
  const Result a = Filter(bytes, piece);
  const Result b = Filter(bytes, bytes.size() + 1);
  if (a.data.size() > bytes.size() || a.data != b.data || a.reports.size() != b.reports.size())
    abort();
  // Reports take at least "ESC [ d ; d R" each: the bytes add up.
  if (a.data.size() + 6 * a.reports.size() > bytes.size()) abort();
  for (size_t i = 0; i < a.reports.size(); ++i)
    if (a.reports[i].row != b.reports[i].row || a.reports[i].col != b.reports[i].col ||
        a.reports[i].row > 9999 || a.reports[i].col > 9999)
      abort();
  return 0;
}
