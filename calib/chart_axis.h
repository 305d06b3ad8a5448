#pragma once

// The range of a chart axis that shows a set of values whole: a margin on either side and
// limits on round numbers, so that the labels read 0, 5, 10 rather than 0,33, 6,41.

#include <optional>

namespace deln {

struct AxisRange {
    double min = 0;
    double max = 0;
    double step = 0;    // between labels: 1, 2 or 5 times a power of ten
    int intervals = 0;  // (max − min) / step
    int decimals = 0;   // that a label needs to show a multiple of the step

    bool operator==(const AxisRange&) const = default;
};

// A twentieth of the values' span on either side.
inline constexpr double kAxisMargin = 0.05;
// Labels an axis of the calibration chart has room for, less one.
inline constexpr int kAxisIntervals = 8;

// The range over `low`..`high` (either order), widened by `margin` of their span on either side,
// its limits multiples of the smallest round step that needs at most `maxIntervals` intervals.
// Where the values are all equal, the span is a tenth of the value (1 for 0). Values that are
// all at or above 0 do not get a range below 0, nor values at or below 0 one above it. None for
// a value that is not finite, a negative or non-finite margin, or fewer than one interval.
std::optional<AxisRange> FitAxis(double low, double high, double margin = kAxisMargin,
                                 int maxIntervals = kAxisIntervals);

}  // namespace deln
