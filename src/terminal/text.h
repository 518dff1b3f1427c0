// text.h -- small text helpers shared by every layer: trimming, upper case,
// leading numbers and the print form of numbers. Plain standard C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

std::string Trim(const std::string& text);  // blanks at both ends
std::string UpperCase(std::string text);    // a-z only
// The control bytes (0 to 31 and 127) as blanks, every other byte as it is:
// text from outside (a drop file's line, a name in the top ten) shown so
// that none of it acts on a terminal or a page.
std::string ControlsAsBlanks(std::string text);
// The lines of a text file: a line ends at CR LF, at a lone LF or at a lone
// CR; a last line without its end still counts. At most maxLines.
std::vector<std::string> SplitLines(std::string_view bytes, size_t maxLines);
// The numeric value of the leading number of a text: blanks skipped, then
// the longest prefix of sign, digits, decimal point and fraction, exponent.
// 0 when there is none.
double NumberValue(const std::string& text);
// NumberValue rounded to an integer, an exact half to the even neighbour.
int64_t NumberOf(const std::string& text);
// True when the text, blanks skipped, begins with a number.
bool StartsWithNumber(const std::string& text);
// A number in print form: a blank (or minus sign), the digits, a blank.
std::string PrintForm(int64_t value);

}  // namespace terminal
