#pragma once

// Numbers as the window shows them and as the engineer types them. The decimal separator is
// the caller's (the locale's); nothing here falls back to another one.

#include <cstdint>
#include <string>
#include <string_view>

namespace deln {

// Plain decimal, '-' for negatives, no leading zeros.
std::string WholeToText(std::int64_t value);

// At most 15 significant digits, trailing zeros and a trailing separator removed, exponent form
// only for very large or very small magnitudes. A float is widened exactly by the caller
// (0.1f shows as 0,100000001490116).
std::string RealToText(double value, std::string_view separator);

// The shortest decimal that reads back as the same float, for texts that are read again (a
// configuration file, cells filled from one): 0.1f gives 0,1, 98.2f 98,2. Positional notation
// for decimal exponents from -4 to 14, as RealToText, otherwise the exponent form of
// TextToDecimal (1e-7f gives 1e-07, 1.5e-7f 1,5e-07). -0.0f gives 0, as in RealToText; a NaN
// or an infinity gives nan, inf or -inf, which no conversion reads.
std::string FloatToShortestText(float value, std::string_view separator);

// An optionally signed decimal integer within the signed 32-bit range; blanks around it are
// allowed. Throws ConversionError naming the text otherwise.
std::int32_t TextToWhole(std::string_view text);

// An optionally signed decimal number with the given separator and an optional exponent,
// rounded to the nearest single-precision value; blanks around it are allowed. A value beyond
// the single-precision range or any other text throws ConversionError naming the text.
float TextToDecimal(std::string_view text, std::string_view separator);

}  // namespace deln
