// text.h -- small text helpers shared by every layer: trimming, upper case,
// leading numbers and the print form of numbers. Plain standard C++.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

std::string Trim(const std::string& text);  // blanks at both ends
std::string UpperCase(std::string text);    // a-z only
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
