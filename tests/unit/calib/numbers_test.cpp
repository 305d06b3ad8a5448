/*
 * Checks how numbers turn into display text and back: fixed decimals, the shortest text that still
 * names a float, and decimal values parsed from shown text. Each test runs a table of cases and
 * streams the input into the failure message, so one bad row is named while the others still run.
 * The shortest-text rows also go back through TextToDecimal with the same separator, which holds
 * the two conversions together.
 */
#include "calib/numbers.h"

#include <gtest/gtest.h>

#include <limits>

#include "calib/decimal.h"
#include "link/numtext.h"

namespace deln {
namespace {

TEST(FixedText, DecimalsSeparatorAndSign) {
    struct Case {
        double value;
        int decimals;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {0.33000001311302185, 3, ",", "0,330"},
        {25.739999771118164, 2, ",", "25,74"},
        {1.5, 3, ".", "1.500"},
        {-5.882352941176471, 2, ",", "-5,88"},
        {-0.004, 2, ",", "0,00"},    // rounds to nothing: no sign
        {-0.0, 3, ",", "0,000"},     //
        {-0.0051, 2, ",", "-0,01"},  //
        {2.675, 2, ",", "2,67"},     // 2.67499999... in binary
        {12345.6789, 0, ",", "12346"},
        {std::numeric_limits<double>::quiet_NaN(), 2, ",", "nan"},
        {-std::numeric_limits<double>::infinity(), 2, ",", "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedText(c.value, c.decimals, c.separator), c.text) << c.value;
    }
    // The largest double still fits, in full.
    const std::string max = FixedText(std::numeric_limits<double>::max(), 3, ",");
    // The largest double is about 1.8e308, so 309 digits stand before the separator; the comma and
    // three zeros make up the other 4.
    EXPECT_EQ(max.size(), 309U + 4U);
    EXPECT_EQ(max.substr(max.size() - 4), ",000");
}

// The shortest text reads back through the decimal-number conversion as the very same float.
// The report prints a meter's float this way.
TEST(ShortestFloatText, ShortestAndReadsBack) {
    struct Case {
        float value;
        const char* separator;
        const char* text;
    };
    const Case cases[] = {
        {1.013F, ",", "1,013"},
        {0.1F, ",", "0,1"},
        {1.3039773F, ",", "1,3039773"},
        {100.0F, ",", "100"},
        {16777216.0F, ",", "16777216"},
        {-2.5F, ".", "-2.5"},
        {1e20F, ",", "1e+20"},
        {1e-7F, ",", "1e-07"},
        {std::numeric_limits<float>::max(), ",", "3,4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), ",", "1e-45"},
    };
    for (const Case& c : cases) {
        const std::string text = FloatToShortestText(c.value, c.separator);
        EXPECT_EQ(text, c.text) << c.text;
        EXPECT_EQ(TextToDecimal(text, c.separator), c.value) << c.text;
    }
    // NaN never equals itself, so the read-back comparison in the loop could not hold for it; the
    // text alone is checked here.
    EXPECT_EQ(FloatToShortestText(-0.0F, ","), "0");
    EXPECT_EQ(FloatToShortestText(std::numeric_limits<float>::quiet_NaN(), ","), "nan");
    EXPECT_EQ(FloatToShortestText(std::numeric_limits<float>::infinity(), ","), "inf");
}

// Sums and comparisons on the decimal digits, whatever the scale or notation.
TEST(ShownDecimal, SumsAndOrder) {
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
    };
    const Case cases[] = {
        {"1.20", "0.30", "1.5"},     {"0.1", "0.2", "0.30"},  {"-0.60", "0.10", "0.7"},
        {"99.99", "0.01", "100"},    {"0", "0.00", "0"},      {"1e-07", "0", "0.0000001"},
        {"1.5e+3", "0.5", "1500.5"}, {"007.50", "2.5", "10"},
    };
    const auto at = [](const char* text) {
        const auto d = ShownDecimal::Parse(text);
        EXPECT_TRUE(d) << text;
        // A failed parse is already reported above; falling back to zero keeps an empty optional
        // from being read, so later rows still run.
        return d.value_or(*ShownDecimal::Parse("0"));
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(c.a) + at(c.b), at(c.sum)) << c.a << " + " << c.b;
        // A small nudge must tip the order: for 0.1 and 0.2 the sum is below 0.300001, and with
        // 1e-9 added it is above 0.30.
        EXPECT_LT(at(c.a) + at(c.b), at(c.sum) + at("0.000001")) << c.a << " + " << c.b;
        EXPECT_GT(at(c.a) + at(c.b) + at("1e-9"), at(c.sum)) << c.a << " + " << c.b;
    }
    // As whole numbers 505 is larger than 51, so the digits have to be compared at a common scale.
    EXPECT_LT(at("0.505"), at("0.51"));
    EXPECT_GT(at("10"), at("9.999"));
    for (const char* text : {"", "-", ".", "nan", "inf", "1,5", "1.5x", "1e", "1e999"}) {
        EXPECT_EQ(ShownDecimal::Parse(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace deln
