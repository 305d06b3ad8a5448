#pragma once

// A figure as the table shows it, held as its decimal digits, so that the verdict adds and
// compares what the engineer reads rather than the nearest binary fractions (0,30 + 1,20 is
// exactly 1,50).

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace deln {

class ShownDecimal {
  public:
    // The magnitude of a decimal text with '.' as separator and an optional exponent:
    // "1.20", "-0.5", "1e-07", "3.4e+38". None for any other text (nan, inf, empty).
    static std::optional<ShownDecimal> Parse(std::string_view text);

    ShownDecimal operator+(const ShownDecimal& other) const;
    std::strong_ordering operator<=>(const ShownDecimal& other) const;
    bool operator==(const ShownDecimal& other) const { return (*this <=> other) == 0; }

  private:
    ShownDecimal(std::string digits, int decimals);

    std::string digits_;  // the value times 10^decimals_, no leading zeros ("" is 0)
    int decimals_ = 0;
};

}  // namespace deln
