/*
 * Prints a double with a set number of decimals through std::to_chars, then swaps its '.' for the
 * caller's separator. Non-finite values and results that overflow the buffer go to RealToText
 * instead.
 */
#include "calib/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "link/numtext.h"

namespace deln {

namespace {

std::string WithSeparator(std::string text, std::string_view separator) {
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        text.replace(dot, 1, separator);
    }
    return text;
}

}  // namespace

std::string FixedText(double value, int decimals, std::string_view separator) {
    if (!std::isfinite(value)) {
        return RealToText(value, separator);
    }
    // Wide enough for the largest double in fixed notation.
    char buf[400];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        return RealToText(value, separator);
    }
    std::string text(buf, end);
    // Has to precede the separator swap, because the search knows '.' alone: -0.004 at 2 decimals
    // becomes 0.00, -0.006 stays -0.01.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);  // "-0.00": rounded to nothing, no sign left
    }
    return WithSeparator(std::move(text), separator);
}

}  // namespace deln
