#pragma once

// Numbers as the calibration view and its report print them: a fixed number of decimals for
// the point table, the shortest text for a meter's single-precision value.

#include <string>
#include <string_view>

namespace deln {

// `decimals` digits after the separator, rounded half to even on the exact binary value; a
// value that rounds to zero has no sign. Not-a-number and infinities are written as the
// float-to-text conversion writes them.
std::string FixedText(double value, int decimals, std::string_view separator);

// The shortest decimal that the decimal-number conversion reads back as the same float
// ("1,013" for 1.013f, not "1,01300001144409"); 0 for -0. Not-a-number and infinities as the
// float-to-text conversion writes them.
std::string ShortestFloatText(float value, std::string_view separator);

}  // namespace deln
