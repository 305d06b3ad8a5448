/*
 * Widens a span of values by some room on each side, picks a round step for it and moves both ends
 * outward to whole steps.
 */
#include "trend/axis_range.h"

#include <algorithm>
#include <cmath>

namespace deln {

namespace {

// The round number (1, 2 or 5 times a power of ten) nearest `x`.
double Round(double x) {
    const double power = std::pow(10, std::floor(std::log10(x)));
    const double q = x / power;
    return (q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10) * power;
}

}  // namespace

AxisRange RoundAxisRange(double low, double high, int ticks) {
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        return {};
    }
    const double room = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 0.5);
    const double from = low >= 0 ? std::max(0.0, low - room) : low - room;
    const double to = high <= 0 && from < 0 ? std::min(0.0, high + room) : high + room;
    // From 0.5 to 10 with 5 ticks, 10.45 / 4 rounds to a step of 2, giving 0 to 12 and 7 lines:
    // the step sets the count, `ticks` only guides it.
    const double step = Round((to - from) / std::max(1, ticks - 1));
    const double first = std::floor(from / step);
    const double last = std::ceil(to / step);
    return {first * step, last * step, static_cast<int>(last - first) + 1};
}

}  // namespace deln
