/*
 * Fits a chart axis to pairs of values and checks the range that comes back: limits, step and
 * number of intervals. A table fixes the exact range for chosen values, then a sweep over many
 * pairs checks the rules that hold whatever the numbers are. The last test covers input that gets
 * an empty result instead of a range, so the other tests assert that there is a range before they
 * read it.
 */
#include "calib/chart_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deln {
namespace {

// The range lists min, max, step and the number of intervals; its fifth figure equals the decimal
// places of the step in each row below, as 1 for 0.5 and 3 for 0.005.
struct FitCase {
    const char* name;
    double low, high, margin;
    int maxIntervals;
    AxisRange range;
};

TEST(FitAxis, RoundLimitsAroundTheValues) {
    // For 7.31..9.02 without a margin, a step of 0.2 would run from 7.2 to 9.2 in ten intervals,
    // too many; 0.5 runs from 7 to 9.5 in five.
    const FitCase cases[] = {
        // The worked example's reference speeds: the margin below 0 is cut off at 0.
        {"speeds", 0.33, 24.39, kAxisMargin, kAxisIntervals, {0, 30, 5, 6, 0}},
        {"overheats", 3.25, 6.08, kAxisMargin, kAxisIntervals, {3, 6.5, 0.5, 7, 1}},
        {"either order", 6.08, 3.25, kAxisMargin, kAxisIntervals, {3, 6.5, 0.5, 7, 1}},
        // Steps of 0.1 and 0.2 would need more than eight intervals.
        {"fine", 0.0123, 0.0456, kAxisMargin, kAxisIntervals, {0.01, 0.05, 0.005, 8, 3}},
        {"across zero", -2, 3, kAxisMargin, kAxisIntervals, {-3, 4, 1, 7, 0}},
        {"negative speeds", -24.39, -0.33, kAxisMargin, kAxisIntervals, {-30, 0, 5, 6, 0}},
        {"below zero", -3.2, -1.1, kAxisMargin, kAxisIntervals, {-3.5, -0.5, 0.5, 6, 1}},
        {"one value", 5, 5, kAxisMargin, kAxisIntervals, {4.7, 5.3, 0.1, 6, 1}},
        {"zero alone", 0, 0, kAxisMargin, kAxisIntervals, {0, 0.6, 0.1, 6, 1}},
        // A zoomed rectangle: no margin; limits already on the step stay.
        {"on the step", 0, 10, 0, kAxisIntervals, {0, 10, 2, 5, 0}},
        {"zoomed", 7.31, 9.02, 0, kAxisIntervals, {7, 9.5, 0.5, 5, 1}},
        {"large", 1200, 98000, kAxisMargin, kAxisIntervals, {0, 120000, 20000, 6, 0}},
        {"one interval", 0.41, 0.59, 0, 1, {0.4, 0.6, 0.2, 1, 1}},
    };
    for (const FitCase& c : cases) {
        const auto range = FitAxis(c.low, c.high, c.margin, c.maxIntervals);
        ASSERT_TRUE(range) << c.name;
        EXPECT_EQ(*range, c.range) << c.name << ": " << range->min << ".." << range->max << " step "
                                   << range->step << " x" << range->intervals;
        // The lower value is picked here because one row passes its values swapped.
        EXPECT_LE(range->min, std::fmin(c.low, c.high)) << c.name;
        EXPECT_GE(range->max, std::fmax(c.low, c.high)) << c.name;
    }
}

// Whatever the values, the range holds them, its limits lie on its step, and it has no more
// intervals than asked for.
TEST(FitAxis, HoldsTheValuesOnItsStep) {
    const double values[] = {0, 1e-7, 0.001, 0.33, 0.999, 1, 3.25, 7.5, 24.39, 99.99, 100, 1234.5};
    for (const double low : values) {
        for (const double high : values) {
            // With the sign flipped the larger magnitude becomes the lower end, so the limits must
            // round outwards on both sides of zero.
            for (const double sign : {1.0, -1.0}) {
                const auto range = FitAxis(sign * low, sign * high);
                ASSERT_TRUE(range) << low << ".." << high;
                EXPECT_LE(range->min, std::fmin(sign * low, sign * high));
                EXPECT_GE(range->max, std::fmax(sign * low, sign * high));
                // The sweep also pairs each value with itself, and even then the axis must have
                // some width.
                EXPECT_GT(range->max, range->min);
                EXPECT_GE(range->intervals, 1);
                EXPECT_LE(range->intervals, kAxisIntervals);
                // The tolerance is a fraction of the step, so it is equally strict for 1e-7 and
                // for 1234.5.
                EXPECT_NEAR(range->max - range->min, range->step * range->intervals,
                            range->step * 1e-9);
                // A limit on the step is a whole multiple of it: 3 with a step of 0.5 gives 6. The
                // division may miss the whole number slightly, as a step like 0.1 has no exact
                // double.
                const double k = range->min / range->step;
                EXPECT_NEAR(k, std::round(k), 1e-6) << low << ".." << high;
            }
        }
    }
}

TEST(FitAxis, NoRangeForWhatCannotBeDrawn) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    EXPECT_FALSE(FitAxis(nan, 1));
    EXPECT_FALSE(FitAxis(0, inf));
    EXPECT_FALSE(FitAxis(-inf, 0));
    EXPECT_FALSE(FitAxis(-max, max)) << "the span itself is beyond the doubles";
    EXPECT_FALSE(FitAxis(-max, max, 0));
    EXPECT_FALSE(FitAxis(0, 1, -0.1));
    EXPECT_FALSE(FitAxis(0, 1, nan));
    EXPECT_FALSE(FitAxis(0, 1, kAxisMargin, 0));
    // The smallest doubles still give a range.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const auto range = FitAxis(tiny, tiny);
    ASSERT_TRUE(range);
    EXPECT_LE(range->min, tiny);
    EXPECT_GE(range->max, tiny);
}

}  // namespace
}  // namespace deln
