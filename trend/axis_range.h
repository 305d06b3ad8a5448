#pragma once

// A value axis' range in round steps an engineer reads at a glance: 1, 2 or 5 times a power of
// ten, the ends on whole steps.

namespace deln {

struct AxisRange {
    double min = 0;
    double max = 1;
    int ticks = 6;  // lines across the plot, both ends included

    bool operator==(const AxisRange&) const = default;
};

// The range over [low, high] with a little room either side, and about `ticks` lines. The room
// does not carry values of one sign across zero (a speed from 0.5 m/s starts at 0, not at -10);
// a flat line gets room of its own; no values at all (low > high, or not numbers) give 0 to 1.
AxisRange RoundAxisRange(double low, double high, int ticks = 5);

}  // namespace deln
