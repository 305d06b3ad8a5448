#pragma once

// Numbers as the calibration view and its report print them: a fixed number of decimals for
// the point table. A meter's single-precision value is printed with FloatToShortestText
// (link/numtext.h).

#include <string>
#include <string_view>

namespace deln {

// `decimals` digits after the separator, rounded half to even on the exact binary value; a
// value that rounds to zero has no sign. Not-a-number and infinities are written as the
// float-to-text conversion writes them.
std::string FixedText(double value, int decimals, std::string_view separator);

}  // namespace deln
