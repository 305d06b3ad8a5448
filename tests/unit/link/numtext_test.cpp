/*
 * Pins how numbers become text and how text becomes numbers, with the decimal separator of real
 * numbers passed in by the caller. Writing has a fifteen-digit form for doubles, a plain form for
 * whole numbers and a shortest form for floats. Reading either returns the value or throws a
 * ConversionError that quotes the text. One test joins the two sides by reading back what the
 * float writer made.
 */
#include "link/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "link/errors.h"

namespace deln {
namespace {

TEST(RealToText, FifteenSignificantDigitsTrimmed) {
    // Widening 1.2f gives the double 1.2000000476837158, which fifteen digits write as
    // 1,20000004768372, so the error of the float stays visible. Zeros at the end go, together
    // with a separator left bare, and negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {25.5, "25,5"},
        {2.0, "2"},
        {0.0, "0"},
        {-0.0, "0"},
        {-1.5, "-1,5"},
        {static_cast<double>(0.1f), "0,100000001490116"},
        {static_cast<double>(1.2f), "1,20000004768372"},
        {1201 * 0.001, "1,201"},
        {310.0, "310"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"},
        {1e20, "1e+20"},
        {1.5e-7, "1,5e-07"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(RealToText(value, ","), text) << value;
    }
    EXPECT_EQ(RealToText(25.5, "."), "25.5");
}

TEST(WholeToText, PlainDecimal) {
    EXPECT_EQ(WholeToText(5), "5");
    EXPECT_EQ(WholeToText(-1), "-1");
    EXPECT_EQ(WholeToText(65535), "65535");
}

// The awkward floats of a configuration file and the edges of the notation: positional from
// 1e-4 to below 1e15, as the display, exponent form beyond.
TEST(FloatToShortestText, ShortestDecimalInTheGivenSeparator) {
    // The text needs only enough digits to pick out the float. Around 123456792 floats lie 8
    // apart, so 123456790 still rounds to it; the smallest subnormal is about 1.4e-45, and 1e-45
    // is nearer to it than to zero or to the next float.
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0,1"},
        {1.2f, "1,2"},
        {98.2f, "98,2"},
        {-98.2f, "-98,2"},
        {1e-7f, "1e-07"},
        {1.5e-7f, "1,5e-07"},
        {0.0001f, "0,0001"},
        {0.00012f, "0,00012"},
        {0.00001f, "1e-05"},
        {200.0f, "200"},
        {100000.0f, "100000"},
        {16777216.0f, "16777216"},
        // The float is 123456792; nine digits already tell it from its neighbours.
        {123456792.0f, "123456790"},
        {1e14f, "100000000000000"},
        {1e15f, "1e+15"},
        {std::numeric_limits<float>::max(), "3,4028235e+38"},
        {std::numeric_limits<float>::min(), "1,1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FloatToShortestText(value, ","), text) << value;
    }
    EXPECT_EQ(FloatToShortestText(98.2f, "."), "98.2");
    EXPECT_EQ(FloatToShortestText(1.5e-7f, "."), "1.5e-07");
    EXPECT_EQ(FloatToShortestText(std::numeric_limits<float>::quiet_NaN(), ","), "nan");
}

// Every text reads back through the cell conversion as the very same float (-0 as 0), over a
// spread of bit patterns that covers every exponent, subnormals included.
TEST(FloatToShortestText, ReadsBackAsTheSameFloat) {
    int checked = 0;
    // 0x7F800000 is the pattern of infinity, so the loop stays with finite values; TextToDecimal
    // refuses "inf" and "nan". The step is 53465 + 1 = 53466, which gives 40009 patterns and, with
    // both signs, 80018 checks.
    for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 0x7F800000u / 40009u + 1u) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits) | sign);
            const std::string text = FloatToShortestText(value, ",");
            EXPECT_EQ(TextToDecimal(text, ","), value) << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 80000);
}

// Leading zeros do not make a number octal: "007" is 7. Spaces around the number are allowed, and
// both ends of the 32-bit range are included.
TEST(TextToWhole, AcceptsSignedThirtyTwoBitDecimals) {
    const std::pair<const char*, std::int32_t> cases[] = {{"150", 150},
                                                          {"-1", -1},
                                                          {"+7", 7},
                                                          {" 42 ", 42},
                                                          {"0", 0},
                                                          {"007", 7},
                                                          {"2147483647", INT32_MAX},
                                                          {"-2147483648", INT32_MIN}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(TextToWhole(text), value) << text;
    }
}

TEST(TextToWhole, RefusesEverythingElseNamingTheText) {
    for (const char* text :
         {"", " ", "12,5", "1e3", "abc", "2147483648", "-2147483649", "0x10", "$10", "1 2", "-",
          "+", "Неизвестно", " Неизвестно", "99999999999999999999"}) {
        try {
            TextToWhole(text);
            // Reached only when the call returns. The failure does not stop the loop, so the other
            // texts are still tried.
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const ConversionError& e) {
            // The message must quote the text as it was passed in, outer spaces included, not a
            // trimmed copy.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""),
                      std::string::npos);
        }
    }
}

// "10,0000001" gives 10 because floats just above 10 lie about 0.00000095 apart. Digits may be
// missing on one side of the separator, as in ",5" and "5,".
TEST(TextToDecimal, ReadsWithTheGivenSeparatorRoundedToFloat) {
    const std::pair<const char*, float> cases[] = {
        {"0,5", 0.5f},
        {"10", 10.0f},
        {"-1", -1.0f},
        {"+2,25", 2.25f},
        {"10,0000001", 10.0f},
        {"5,01", 5.01f},
        {"1,5e3", 1500.0f},
        {"1E-2", 0.01f},
        {",5", 0.5f},
        {"5,", 5.0f},
        {" 3,5 ", 3.5f},
        {"0,1", 0.1f},
        {"3,4028234e38", std::numeric_limits<float>::max()}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(TextToDecimal(text, ","), value) << text;
    }
    EXPECT_EQ(TextToDecimal("0.5", "."), 0.5f);
}

// A point is refused while the separator is a comma, and a value beyond the float range, such as
// "1e39", is an error rather than infinity.
TEST(TextToDecimal, RefusesOtherTextsNamingThem) {
    for (const char* text : {"0.5", "", ",", "abc", "1,2,3", "1e", "e5", "--1", "1,5x", "1e39",
                             "-1e39", "inf", "nan", "Неизвестно", " Неизвестно", "1 000"}) {
        try {
            TextToDecimal(text, ",");
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace deln
