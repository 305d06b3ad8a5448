/*
 * Packs a broken-down time into clock bytes; month and year need no adjustment, as std::tm counts
 * them alike.
 */
#include "link/clock.h"

namespace deln {

ClockBytes ClockFromTm(const std::tm& t) {
    const auto low8 = [](int field) {
        return static_cast<std::uint8_t>(static_cast<unsigned>(field) & 0xFFU);
    };
    return {low8(t.tm_sec), low8(t.tm_min),  low8(t.tm_hour), low8(t.tm_mday),
            low8(t.tm_mon), low8(t.tm_year), low8(t.tm_wday)};
}

}  // namespace deln
