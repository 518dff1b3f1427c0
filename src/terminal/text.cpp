// text.cpp -- the shared text helpers.
#include "terminal/text.h"

#include <cmath>
#include <cstdlib>

namespace terminal {

std::string Trim(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  // An empty or all-blank text has no first non-blank, so past this point both searches succeed
  // and e is at least b.
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ControlsAsBlanks(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

std::vector<std::string> SplitLines(std::string_view bytes, size_t maxLines) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A line end closing the text adds no empty line after it: "a\n" gives one line, "a\n\nb" gives
  // three.
  while (start < bytes.size() && lines.size() < maxLines) {
    const size_t end = bytes.find_first_of("\r\n", start);
    lines.emplace_back(bytes.substr(start, end - start));  // npos: to the end
    if (end == std::string_view::npos) break;
    start = end + 1;
    // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

namespace {
// Length of the leading number starting at `i`, 0 when there is none.
size_t NumberLength(const std::string& t, size_t i) {
  size_t j = i;
  if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
  size_t digits = 0;
  while (j < t.size() && isdigit(static_cast<unsigned char>(t[j]))) ++j, ++digits;
  if (j < t.size() && t[j] == '.') {
    ++j;
    while (j < t.size() && isdigit(static_cast<unsigned char>(t[j]))) ++j, ++digits;
  }
  // A sign or point alone is no number, while "-.5" has length 3 and "7." length 2.
  if (digits == 0) return 0;
  // An exponent counts only with digits of its own: "12e+" has length 2, "1d3" length 3.
  if (j < t.size() && (t[j] == 'e' || t[j] == 'E' || t[j] == 'd' || t[j] == 'D')) {
    size_t k = j + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    size_t expDigits = 0;
    while (k < t.size() && isdigit(static_cast<unsigned char>(t[k]))) ++k, ++expDigits;
    if (expDigits > 0) j = k;
  }
  return j - i;
}
}  // namespace

// Tells a text such as "0" from one without a number, since NumberValue returns 0 for both.
bool StartsWithNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  return i != std::string::npos && NumberLength(text, i) > 0;
}

double NumberValue(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  size_t n = NumberLength(text, i);
  if (n == 0) return 0;
  // strtod sees only this prefix, so it can't read forms such as "inf" or "0x10", which gives 0
  // here.
  std::string num = text.substr(i, n);
  // strtod doesn't know D as an exponent letter: "1D3" becomes "1e3", or 1000.
  for (char& c : num)
    if (c == 'd' || c == 'D') c = 'e';
  return std::strtod(num.c_str(), nullptr);
}

int64_t NumberOf(const std::string& text) {
  double v = std::nearbyint(NumberValue(text));  // default mode: half to even
  // Converting a double outside int64_t's range is undefined, so huge values and infinity (from
  // "1e999") give 0.
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return static_cast<int64_t>(v);
}

std::string PrintForm(int64_t value) {
  // Built by appending: GCC 12 at -O2 warns wrongly on "-" + to_string().
  std::string out(1, value < 0 ? '-' : ' ');
  // Negating as unsigned keeps the lowest int64_t from overflowing; -5 becomes "-5 ".
  out += std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  out += ' ';
  return out;
}

}  // namespace terminal
