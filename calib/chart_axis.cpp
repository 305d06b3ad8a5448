#include "calib/chart_axis.h"

#include <array>
#include <cmath>
#include <utility>

namespace deln {

namespace {

// Tolerance of a limit that already lies on a multiple of the step, in steps.
constexpr double kOnStep = 1e-9;

// k · mantissa · 10^exponent, with one rounding where the exponent is negative, so that 0,1 · 7
// is the double nearest 0,7.
double Multiple(double k, int mantissa, int exponent) {
    const double whole = k * mantissa;
    return exponent >= 0 ? whole * std::pow(10.0, exponent) : whole / std::pow(10.0, -exponent);
}

}  // namespace

std::optional<AxisRange> FitAxis(double low, double high, double margin, int maxIntervals) {
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(margin) || margin < 0 ||
        maxIntervals < 1) {
        return std::nullopt;
    }
    if (low > high) {
        std::swap(low, high);
    }
    double from = low;
    double to = high;
    if (to - from == 0) {
        const double tenth = std::fabs(low) / 10;  // 0 for 0, and for the smallest values
        const double half = (tenth > 0 ? tenth : 1) / 2;
        from -= half;
        to += half;
    }
    const double pad = (to - from) * margin;
    from -= pad;
    to += pad;
    if (low >= 0 && from < 0) {
        from = 0;
    } else if (high <= 0 && to > 0) {
        to = 0;
    }
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(to - from)) {
        return std::nullopt;
    }

    // From a step somewhat finer than the span needs, coarser until the intervals fit.
    static constexpr std::array<int, 3> kMantissas = {1, 2, 5};
    int exponent = static_cast<int>(std::floor(std::log10((to - from) / maxIntervals))) - 1;
    for (;; ++exponent) {
        for (const int mantissa : kMantissas) {
            const double step = Multiple(1, mantissa, exponent);
            const double first = std::floor(from / step + kOnStep);
            const double last = std::ceil(to / step - kOnStep);
            const double intervals = last - first;
            if (intervals <= maxIntervals) {
                AxisRange range;
                range.min = Multiple(first, mantissa, exponent);
                range.max = Multiple(last, mantissa, exponent);
                range.step = step;
                range.intervals = static_cast<int>(intervals);
                range.decimals = exponent < 0 ? -exponent : 0;
                return range;
            }
        }
    }
}

}  // namespace deln
