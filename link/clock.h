#pragma once

// The meter's clock (register 25): seconds, minutes, hours, day of the month, month counted
// from 0, years since 1900, day of the week counted from Sunday; one byte each.

#include <array>
#include <cstdint>
#include <ctime>

namespace deln {

using ClockBytes = std::array<std::uint8_t, 7>;

// The seven bytes of a broken-down time, each field cut to its low 8 bits (2004 gives 104).
ClockBytes ClockFromTm(const std::tm& t);

}  // namespace deln
