/*
 * Checks RoundAxisRange through a table of value ranges, each with the axis range and tick count
 * it must give. The tick count includes both ends: 0 to 30 with 4 ticks means steps of 10.
 */
#include "trend/axis_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deln {
namespace {

TEST(AxisRange, RoundStepsAroundTheValues) {
    struct Case {
        const char* what;
        double low;
        double high;
        AxisRange range;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"speeds from 0.5 m/s: from 0, not below", 0.5, 27, {0, 30, 4}},
        {"flows from 0", 0, 2700, {0, 3000, 4}},
        {"a flat line gets room", 20, 20, {19, 21, 5}},
        {"a flat line at 0", 0, 0, {0, 0.5, 6}},
        {"below zero stays below", -3.2, -1.1, {-3.5, -0.5, 7}},
        {"either side of zero", -1, 9, {-2, 10, 7}},
        {"small values", 0.0012, 0.0031, {0.001, 0.0035, 6}},
        {"nothing drawn", inf, -inf, {0, 1, 6}},
        {"not a number", std::nan(""), 1, {0, 1, 6}},
    };
    for (const Case& c : cases) {
        const AxisRange r = RoundAxisRange(c.low, c.high);
        // Steps such as 0.0005 have no exact binary form, so the ends are compared with a
        // tolerance.
        EXPECT_NEAR(r.min, c.range.min, 1e-12) << c.what;
        EXPECT_NEAR(r.max, c.range.max, 1e-12) << c.what;
        EXPECT_EQ(r.ticks, c.range.ticks) << c.what;
        // Infinite and NaN input falls back to 0 to 1, which cannot enclose it.
        if (std::isfinite(c.low) && c.low <= c.high) {
            EXPECT_LE(r.min, c.low) << c.what;
            EXPECT_GE(r.max, c.high) << c.what;
        }
    }
}

}  // namespace
}  // namespace deln
