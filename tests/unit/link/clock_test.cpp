/*
 * ClockFromTm turns a std::tm into seven bytes: seconds, minutes, hours, day, month from zero,
 * years since 1900, weekday.
 */
#include "link/clock.h"

#include <gtest/gtest.h>

#include "tests/support/times.h"

namespace deln {
namespace {

TEST(ClockFromTm, WorkedExamples) {
    EXPECT_EQ(ClockFromTm(test::March2004()),
              (ClockBytes{0x09, 0x07, 0x0E, 0x05, 0x02, 0x68, 0x05}));
    EXPECT_EQ(ClockFromTm(test::December2024()),
              (ClockBytes{0x3A, 0x3B, 0x17, 0x1F, 0x0B, 0x7C, 0x02}));
}

TEST(ClockFromTm, EachFieldKeepsItsLowEightBits) {
    std::tm t = test::December2024();
    // 300 is 0x12C, so the low byte 0x2C remains.
    t.tm_year = 256 + 44;  // 2200
    EXPECT_EQ(ClockFromTm(t)[5], 0x2C);
    // 256 is 0x100: its low byte is zero.
    t.tm_year = 256;  // 2156
    EXPECT_EQ(ClockFromTm(t)[5], 0x00);
}

}  // namespace
}  // namespace deln
