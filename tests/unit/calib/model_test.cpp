/*
 * Runs the gas-speed model on fixed inputs and compares the outcome with worked or separately
 * computed figures. Inputs and Air build the input; TraceModel returns the intermediates with the
 * result, ModelSpeed the result alone, and MixGas and LawsAtPressure are also called directly to
 * check the mixture sums and the pressure step. Printed allows half a unit of a quoted figure's
 * last digit, while Same demands the exact value, so that a change in the order of float
 * operations shows up. A MathErrors log passed by pointer collects failures of math functions
 * while the run goes on.
 */
#include "calib/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "calib/gas_tables.h"

namespace deln {
namespace {

// Expected results that are not a number are written with this and must be compared through Same,
// because NaN is unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows count from 1 and index the composition directly, while the gas tables count from 0: air is
// row 1 here and kVolumeTable[0] there.
struct Share {
    int row;
    float percent;
};

// Rows not listed keep the default share of a fresh ModelInputs, and a row listed twice takes the
// later share. Most parameters are plain floats in a row, so swapped arguments compile without
// complaint: gas and sensor temperature, thermal resistance, drop, correction, then diameter,
// pressure and Kv.
ModelInputs Inputs(std::initializer_list<Share> shares, float gas, float sensor, float rth,
                   float drop, float correction, std::uint16_t mm, float bar, float kv) {
    ModelInputs in;
    for (const Share& s : shares) {
        in.composition[static_cast<std::size_t>(s.row)] = s.percent;
    }
    in.gasTemp = gas;
    in.sensorTemp = sensor;
    in.thermalResistance = rth;
    in.tempDrop = drop;
    in.tempCorrection = correction;
    in.diameterMm = mm;
    in.pressure = bar;
    in.speedCoefficient = kv;
    return in;
}

// The pure-air example: thermal resistance 100, no drop or correction, 200 mm, 1 bar, Kv 1.
ModelInputs Air(float sensor) {
    // Only the sensor temperature varies, so the overheat is sensor − 20: 5.74 K for the first
    // worked point at 25.74.
    return Inputs({{1, 100.0F}}, 20.0F, sensor, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F);
}

// Seventeen significant digits identify a double uniquely, so two values that differ in the last
// bit also print differently in a failure message.
std::string Digits(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Bit-for-bit equality of two doubles, NaN equal to NaN.
::testing::AssertionResult Same(const char* actualExpr, const char* expectedExpr, double actual,
                                double expected) {
    // Float fields of the trace can be passed too: widening a float to double is exact, so equal
    // floats stay equal. The NaN test is needed since == alone would reject two NaNs. The two
    // leading text parameters are what EXPECT_PRED_FORMAT2 supplies.
    if ((std::isnan(actual) && std::isnan(expected)) || actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actualExpr << " is " << Digits(actual) << ", "
                                         << expectedExpr << " is " << Digits(expected);
}

// The value agrees with a printed figure to the figure's last digit: "1.789277e-5" allows
// half a unit of 1e-11.
::testing::AssertionResult Printed(const char* valueExpr, const char* printedExpr, double value,
                                   const char* printed) {
    // The allowance comes from the text, not from the number, so trailing zeros count. "0.2426000"
    // has seven decimals and allows 5e-8; "38449.21" has two and allows 0.005. For "1.789277e-5"
    // there are six decimals and an exponent of −5, hence 0.5·10^(−5 − 6).
    const std::string text = printed;
    const auto e = text.find_first_of("eE");
    // Without an exponent e is npos, and substr then returns the whole text.
    const std::string mantissa = text.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    const auto dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const double halfUnit = 0.5 * std::pow(10.0, exponent - decimals);
    const double target = std::strtod(printed, nullptr);
    if (std::fabs(value - target) <= halfUnit) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << valueExpr << " is " << Digits(value) << ", printed " << printedExpr << " " << printed;
}

TEST(ModelWorkedExample, IntermediatesOfTheFirstPointToThePrintedDigits) {
    MathErrors errors;
    // The point at 25.74 is the one of the five worked points that needs a second Reynolds pass,
    // so its trace covers the change of constants as well.
    const ModelTrace t = TraceModel(Air(25.74F), &errors);

    EXPECT_PRED_FORMAT2(Printed, t.sums.gasConstant, "0.00287");
    EXPECT_PRED_FORMAT2(Printed, t.lambdaF, "0.0254722");
    EXPECT_PRED_FORMAT2(Printed, t.muF, "1.789277e-5");
    EXPECT_PRED_FORMAT2(Printed, t.cpF, "1008.510");
    EXPECT_PRED_FORMAT2(Printed, t.density, "1.189188");
    EXPECT_PRED_FORMAT2(Printed, t.prandtlF, "0.7084208");
    EXPECT_PRED_FORMAT2(Printed, t.prandtlW, "0.7071216");
    EXPECT_PRED_FORMAT2(Printed, t.heatFlow, "0.2426000");
    EXPECT_PRED_FORMAT2(Printed, t.alpha, "48.02907");
    EXPECT_PRED_FORMAT2(Printed, t.rayleigh, "38449.21");
    // The constants are picked from fixed sets rather than computed, so they are compared exactly
    // and not to printed digits.
    EXPECT_EQ(t.naturalC, 0.76F);
    EXPECT_EQ(t.naturalN, 0.25F);
    EXPECT_PRED_FORMAT2(Printed, t.alphaNatural, "6.780180");
    EXPECT_PRED_FORMAT2(Printed, t.nusselt, "11.33558");

    // The first pass uses C 0.25 and m 0.6 and gives Re 716.7. That is below 1000, so a second
    // pass with C 0.5 and m 0.5 follows and gives 667.3; its constants are the ones carried on as
    // final. The size is asserted first because both passes are indexed below.
    ASSERT_EQ(t.passes.size(), 2U);
    EXPECT_EQ(t.passes[0].c, 0.25F);
    EXPECT_EQ(t.passes[0].m, 0.6F);
    EXPECT_EQ(t.passes[0].n, 0.38F);
    EXPECT_PRED_FORMAT2(Same, t.passes[0].re, 716.6762084960938);
    EXPECT_EQ(t.passes[1].c, 0.5F);
    EXPECT_EQ(t.passes[1].m, 0.5F);
    EXPECT_EQ(t.passes[1].n, 0.38F);
    EXPECT_PRED_FORMAT2(Printed, t.passes[1].re, "667.3102");
    EXPECT_EQ(t.finalC, 0.5F);
    EXPECT_EQ(t.finalM, 0.5F);

    // mL is below 10, so the full end corrections apply. The simple form 1/(2·mL) would give
    // 0.11937 for E1 and not 0.11944, which the printed digits tell apart.
    EXPECT_PRED_FORMAT2(Printed, t.mL, "4.188659");
    EXPECT_PRED_FORMAT2(Printed, t.e1, "0.1194389");
    EXPECT_PRED_FORMAT2(Printed, t.e2, "0.04308593");
    EXPECT_PRED_FORMAT2(Printed, t.alpha2, "40.54558");
    EXPECT_PRED_FORMAT2(Printed, t.nusselt2, "9.279051");
    EXPECT_PRED_FORMAT2(Printed, t.reynolds2, "447.1437");
    EXPECT_PRED_FORMAT2(Printed, t.localSpeed, "0.9611169");
    EXPECT_PRED_FORMAT2(Printed, t.profile, "0.9454520");
    EXPECT_PRED_FORMAT2(Printed, t.result, "0.8559508");
    EXPECT_TRUE(errors.empty()) << errors.Message();
}

TEST(ModelWorkedExample, FiveSensorTemperaturesGiveTheExactFloats) {
    struct Case {
        float sensor;
        double speed;  // the float result, widened
        std::size_t passes;
    };
    // With the heating unchanged, a faster flow leaves the sensor cooler: 25.74 means 0.86 and
    // 23.13 means 4.12. Only the slowest point starts below Re 1000 and takes two passes.
    const Case cases[] = {
        {25.74F, 0.8559507727622986, 2}, {24.84F, 1.5295276641845703, 1},
        {23.7F, 2.868755578994751, 1},   {23.31F, 3.6600606441497803, 1},
        {23.13F, 4.1239705085754395, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensor);
        MathErrors errors;
        const ModelTrace t = TraceModel(Air(c.sensor), &errors);
        EXPECT_PRED_FORMAT2(Same, t.result, c.speed);
        // The short call must give the very same float as the trace, as both are meant to be one
        // calculation.
        EXPECT_PRED_FORMAT2(Same, ModelSpeed(Air(c.sensor)), c.speed);
        EXPECT_EQ(t.passes.size(), c.passes);
        EXPECT_TRUE(errors.empty()) << errors.Message();
    }
}

// Expected values below come from model_reference.py, an implementation of its own.

TEST(ModelMixture, NaturalGasAtSeveralPressuresAgreesWithTheReference) {
    struct Case {
        float bar, gas, sensor;
        double speed;
    };
    // Methane 92.5, ethane 3.2, propane 1.1, nitrogen 1.9, CO2 1.3; Rth 100, dTd 0.12,
    // kT 0.015, 150 mm, Kv 1.02.
    const Case cases[] = {
        {1.0F, 20.0F, 23.7F, 1.9448967212341017},    {1.0F, 15.5F, 17.25F, 9.82403181779091},
        {1.0F, 20.0F, 21.1F, 25.048346890312132},    {1.0F, -10.0F, -9.2F, 49.67328001595888},
        {4.5F, 20.0F, 23.7F, 0.3339023038891753},    {4.5F, 15.5F, 17.25F, 1.9979471023793849},
        {4.5F, 20.0F, 21.1F, 5.284156137837499},     {4.5F, -10.0F, -9.2F, 10.580548470056783},
        {10.5F, 20.0F, 23.7F, 0.09123724453905524},  {10.5F, 15.5F, 17.25F, 0.7698493765877856},
        {10.5F, 20.0F, 21.1F, 2.1211816009599715},   {10.5F, -10.0F, -9.2F, 4.280017295911875},
        {20.0F, 20.0F, 23.7F, 0.02730164089410181},  {20.0F, 15.5F, 17.25F, 0.3514687913498449},
        {20.0F, 20.0F, 21.1F, 1.0199712848668696},   {20.0F, -10.0F, -9.2F, 2.0724282115594406},
        {30.0F, 20.0F, 23.7F, 0.009632282505369627}, {30.0F, 15.5F, 17.25F, 0.2050827283060741},
        {30.0F, 20.0F, 21.1F, 0.6252183785350951},   {30.0F, -10.0F, -9.2F, 1.276993501149093},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << " bar, " << c.gas << " -> " << c.sensor);
        // The rows do not follow the order of the gases in the comment above: propane is row 3 and
        // ethane row 4, nitrogen row 8 and CO2 row 6. The shares add up to 100. The pressures run
        // from the lower table pressure, 1 bar, past the upper one, 20 bar, so both interpolation
        // and extrapolation reach the speed.
        const ModelInputs in = Inputs({{2, 92.5F}, {4, 3.2F}, {3, 1.1F}, {8, 1.9F}, {6, 1.3F}},
                                      c.gas, c.sensor, 100.0F, 0.12F, 0.015F, 150, c.bar, 1.02F);
        MathErrors errors;
        EXPECT_PRED_FORMAT2(Same, ModelSpeed(in, &errors), c.speed);
        EXPECT_TRUE(errors.empty()) << errors.Message();
    }
}

TEST(ModelMixture, EveryRowAtOnceAgreesWithTheReference) {
    struct Case {
        float bar, sensor;
        double speed;
    };
    const Case cases[] = {
        {1.0F, 25.74F, 1.0159530639648438},    {1.0F, 23.13F, 5.004439353942871},
        {7.0F, 25.74F, 0.058800097554922104},  {7.0F, 23.13F, 0.546903133392334},
        {20.0F, 25.74F, 0.002321869134902954}, {20.0F, 23.13F, 0.12625612318515778},
    };
    // One share per row, starting with row 1. They add up to 99.5, and the expected speeds hold
    // for just these shares, so changing one calls for new reference figures. The array must have
    // an entry for each of the kGasComponents rows, as the loop below reads it by row − 1.
    const float shares[] = {20, 30,  4,    5,    2,   3,   1.5, 6, 7, 2.5,
                            1,  0.5, 0.25, 0.25, 0.5, 0.5, 1,   2, 3, 9.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << " bar, sensor " << c.sensor);
        ModelInputs in = Inputs({}, 20.0F, c.sensor, 80.0F, 0.0F, 0.0F, 200, c.bar, 1.0F);
        for (int row = 1; row <= kGasComponents; ++row) {
            in.composition[static_cast<std::size_t>(row)] = shares[row - 1];
        }
        EXPECT_PRED_FORMAT2(Same, ModelSpeed(in), c.speed);
    }
}

// Mixtures picked because forming the sums another way (the last two rows visited the other way
// round, or x·(a·(1/r)) for (x·a)·(1/r)) moves their result by a bit.
TEST(ModelMixture, RoundingOrderOfTheSumsAgreesWithTheReference) {
    struct Case {
        float bar;
        std::vector<Share> shares;
        double speed;
    };
    const Case cases[] = {
        {3.0F,
         {{11, 15.38F}, {10, 20.51F}, {14, 19.23F}, {17, 2.56F}, {6, 15.38F}, {9, 26.92F}},
         0.32756245136260986},
        {12.0F,
         {{7, 9.76F}, {10, 18.9F}, {3, 9.15F}, {12, 23.17F}, {17, 19.51F}, {15, 19.51F}},
         0.020014019683003426},
        {3.0F,
         {{9, 10.24F}, {10, 22.83F}, {5, 9.45F}, {20, 26.77F}, {12, 9.45F}, {13, 21.26F}},
         3.0765209197998047},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        ModelInputs in = Inputs({}, 20.0F, 24.5F, 100.0F, 0.0F, 0.0F, 200, c.bar, 1.0F);
        // Each share lands in the slot of its row, so the order in which a case lists them has no
        // effect. The order of summation is decided by the model alone, which is what these cases
        // pin down.
        for (const Share& s : c.shares) {
            in.composition[static_cast<std::size_t>(s.row)] = s.percent;
        }
        EXPECT_PRED_FORMAT2(Same, ModelSpeed(in), c.speed);
    }
}

// Half air, half one other component, at both table pressures: every coefficient of the other
// row reaches the result.
TEST(ModelMixture, EachComponentWithAirAgreesWithTheReference) {
    struct Case {
        int row;
        float bar;
        double speed;
    };
    // At 1 and 20 bar the table values apply without interpolation, so a wrong coefficient shows
    // up in the row and at the pressure it belongs to. Row 20 at a half share yields NaN at both
    // pressures, and that is the expected result, not a gap in the table.
    const Case cases[] = {
        {2, 1.0F, 1.3819797039031982},
        {2, 20.0F, 0.013113359920680523},
        {3, 1.0F, 1.239059329032898},
        {3, 20.0F, 0.005650394596159458},
        {4, 1.0F, 1.4330495595932007},
        {4, 20.0F, 0.010952281765639782},
        {5, 1.0F, 0.40768900513648987},
        {5, 20.0F, 6.687717541353777e-05},
        {6, 1.0F, 1.8945616483688354},
        {6, 20.0F, 0.023378895595669746},
        {7, 1.0F, 1.8625811338424683},
        {7, 20.0F, 0.23680925369262695},
        {8, 1.0F, 1.8043837547302246},
        {8, 20.0F, 0.022555004805326462},
        {9, 1.0F, 1.841538667678833},
        {9, 20.0F, 0.022524628788232803},
        {10, 1.0F, 2.1632373332977295},
        {10, 20.0F, 0.024956971406936646},
        {11, 1.0F, 1.0633131265640259},
        {11, 20.0F, 0.011033212766051292},
        {12, 1.0F, 0.9175001978874207},
        {12, 20.0F, 0.007697117514908314},
        {13, 1.0F, 0.8874195218086243},
        {13, 20.0F, 0.006621305365115404},
        {14, 1.0F, 0.8282690048217773},
        {14, 20.0F, 0.01637924648821354},
        {15, 1.0F, 0.7701694965362549},
        {15, 20.0F, 0.0011715448927134275},
        {16, 1.0F, 0.6625120639801025},
        {16, 20.0F, 0.0029130587354302406},
        {17, 1.0F, 0.6634170413017273},
        {17, 20.0F, 0.002917300211265683},
        {18, 1.0F, 1.696498990058899},
        {18, 20.0F, 0.016510087996721268},
        {19, 1.0F, 1.4367719888687134},
        {19, 20.0F, 0.010881043039262295},
        {20, 1.0F, kNaN},
        {20, 20.0F, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", " << c.bar << " bar");
        const ModelInputs in = Inputs({{1, 50.0F}, {c.row, 50.0F}}, 20.0F, 24.5F, 100.0F, 0.0F,
                                      0.0F, 200, c.bar, 1.0F);
        EXPECT_PRED_FORMAT2(Same, ModelSpeed(in), c.speed);
    }
}

// The air row counts with its share like every other row: 60 % air and 40 % vapour make one
// whole gas, not 1.4 of one.
TEST(ModelMixture, AirRowWeighsItsShare) {
    const MixtureSums pureAir = MixGas(Air(25.0F).composition);
    const MixtureSums mixed =
        MixGas(Inputs({{1, 60.0F}, {9, 40.0F}}, 0, 0, 0, 0, 0, 0, 0, 0).composition);
    // Shares are not scaled up to 100 %: 60 % of air alone gives 0.6 · 0.00287 = 0.001722.
    const MixtureSums partAir = MixGas(Inputs({{1, 60.0F}}, 0, 0, 0, 0, 0, 0, 0, 0).composition);

    EXPECT_EQ(pureAir.gasConstant, static_cast<float>(kVolumeTable[0].gasConstant));
    // This comes to 0.002882. Were air counted whole, the sum would be 0.00287 + 0.00116 =
    // 0.00403, far outside the tolerance.
    EXPECT_NEAR(mixed.gasConstant, 0.6 * 0.00287 + 0.4 * 0.0029, 1e-9);
    EXPECT_NEAR(partAir.gasConstant, 0.6 * 0.00287, 1e-9);
}

TEST(ModelMixture, NoGasAtAllGivesNoSpeed) {
    // With no gas the sums stay at 0. The test asks only that the speed is not finite, so either
    // NaN or an infinity will do.
    const ModelInputs in = Inputs({}, 20.0F, 25.74F, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F);
    EXPECT_EQ(MixGas(in.composition).gasConstant, 0.0F);
    EXPECT_FALSE(std::isfinite(ModelSpeed(in)));
}

TEST(ModelPressure, TableValuesAtOneAndTwentyBarLinearBetweenAndBeyond) {
    const MixtureSums sums = MixGas(
        Inputs({{2, 92.5F}, {4, 3.2F}, {3, 1.1F}, {8, 1.9F}, {6, 1.3F}}, 0, 0, 0, 0, 0, 0, 0, 0)
            .composition);
    // Were the two sets of values equal, any way of interpolating would pass the checks below.
    ASSERT_NE(sums.at1, sums.at20);

    struct Case {
        float bar;
        double towards20;  // share of the way from the 1-bar to the 20-bar value
        bool exact;
    };
    // The share of the way is (bar − 1) / 19: 10.5 bar lies halfway, and 30 bar gives 29/19, about
    // 1.53, on the same line continued past the table.
    const Case cases[] = {
        {1.0F, 0.0, true}, {10.5F, 0.5, false}, {20.0F, 1.0, true}, {30.0F, 29.0 / 19.0, false}};
    using Field = float GasLaws::*;
    // Pointers to members let one loop put the same check to each coefficient and not stop at a
    // first few.
    const Field fields[] = {&GasLaws::lambda1, &GasLaws::lambda0, &GasLaws::mu1, &GasLaws::mu0,
                            &GasLaws::c1,      &GasLaws::c0,      &GasLaws::c2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const GasLaws laws = LawsAtPressure(sums, c.bar);
        if (c.bar == 1.0F) {
            EXPECT_EQ(laws, sums.at1);
        }
        if (c.bar == 20.0F) {
            EXPECT_EQ(laws, sums.at20);
        }
        for (const Field f : fields) {
            const double a = sums.at1.*f;
            const double b = sums.at20.*f;
            const double want = a + (b - a) * c.towards20;
            // Only the final rounding to float may differ from the straight line.
            const double ulp = std::fabs(want) * std::numeric_limits<float>::epsilon();
            EXPECT_NEAR(laws.*f, want, c.exact ? 0.0 : ulp);
        }
    }
}

// An empty passC means that no Reynolds pass ran, and the final constants are then expected to be
// NaN.
struct EdgeCase {
    const char* name;
    ModelInputs in;
    double speed;  // from model_reference.py
    bool guard;
    float naturalC;
    std::vector<float> passC;  // C of each Reynolds pass
    float finalC, finalM;
};

const float kNaNf = std::numeric_limits<float>::quiet_NaN();

// The table is built on the first call and then kept, so the returned reference stays valid for
// the whole run.
const std::vector<EdgeCase>& EdgeCases() {
    static const std::vector<EdgeCase> cases = {
        {"air, one pass in range",
         Air(24.84F),
         1.5295276641845703,
         false,
         0.76F,
         {0.25F},
         0.25F,
         0.6F},
        {"air, below 1000 then the slow range",
         Air(25.74F),
         0.8559507727622986,
         false,
         0.76F,
         {0.25F, 0.5F},
         0.5F,
         0.5F},
        {"propane, above 200000 then in range",
         Inputs({{3, 100.0F}}, 20.0F, 20.38F, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F),
         100.98365020751953,
         false,
         0.76F,
         {0.25F, 0.023F},
         0.023F,
         0.8F},
        {"propane, above 200000 twice",
         Inputs({{3, 100.0F}}, 20.0F, 20.35F, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F),
         112.29806518554688,
         false,
         0.76F,
         {0.25F, 0.023F},
         0.023F,
         0.8F},
        {"hydrogen, Ra below 1000",
         Inputs({{5, 100.0F}}, 20.0F, 25.74F, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F),
         0.1345939040184021,
         false,
         0.15F,
         {0.25F, 0.5F},
         0.5F,
         0.5F},
        {"air at 0.1 bar, Ra below 1000",
         Inputs({{1, 100.0F}}, 20.0F, 25.74F, 100.0F, 0.0F, 0.0F, 200, 0.1F, 1.0F),
         11.98827075958252,
         false,
         0.15F,
         {0.25F, 0.5F},
         0.5F,
         0.5F},
        {"air, mL above 10", Air(21.0F), 36.84968948364258, false, 0.76F, {0.25F}, 0.25F, 0.6F},
        {"air, guard lifts", Air(20.3F), 85.96056365966797, true, 0.76F, {0.25F}, 0.25F, 0.6F},
        {"air, guard with correction lifts",
         Inputs({{1, 100.0F}}, 20.0F, 20.5F, 100.0F, 0.1F, 0.5F, 200, 1.0F, 1.0F),
         25.310997009277344,
         true,
         0.76F,
         {0.25F},
         0.25F,
         0.6F},
        {"air, guard with correction holds",
         Inputs({{1, 100.0F}}, 20.0F, 21.5F, 100.0F, 1.0F, 0.35F, 200, 1.0F, 1.0F),
         74.04110717773438,
         false,
         0.76F,
         {0.25F},
         0.25F,
         0.6F},
        {"air, sensor below gas",
         Inputs({{1, 100.0F}}, 20.0F, 10.0F, 100.0F, 0, 0, 200, 1, 1),
         kNaN,
         true,
         0.15F,
         {},
         kNaNf,
         kNaNf},
        {"air, no forced convection left",
         Inputs({{1, 100.0F}}, 5.0F, 30.0F, 100.0F, 0, 0, 200, 1, 1),
         kNaN,
         false,
         0.76F,
         {},
         kNaNf,
         kNaNf},
        {"air and vapour",
         Inputs({{1, 60.0F}, {9, 40.0F}}, 20.0F, 24.84F, 100.0F, 0, 0, 200, 1, 1),
         1.5396746397018433,
         false,
         0.76F,
         {0.25F},
         0.25F,
         0.6F},
    };
    return cases;
}

TEST(ModelEdgeCases, RangesGuardAndResultAgreeWithTheReference) {
    // The rows cover both sides of each switch: C of natural convection is 0.76, or 0.15 once Ra
    // is below 1000, and a first Re outside 1000..200000 brings a second pass. A sensor colder
    // than the gas has a negative Ra, so it also shows 0.15 before the result turns into NaN.
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        const ModelTrace t = TraceModel(c.in);
        EXPECT_PRED_FORMAT2(Same, t.result, c.speed);
        EXPECT_EQ(t.guardApplied, c.guard);
        EXPECT_EQ(t.naturalC, c.naturalC);
        std::vector<float> passC;
        // The list of C values gives away the path taken: 0.25 alone for a first Re in range, then
        // 0.5 if it was too low or 0.023 if too high. Comparing whole lists also catches a pass
        // too many, as in the propane case that is still above 200000 after its second pass.
        for (const ReynoldsPass& p : t.passes) {
            passC.push_back(p.c);
        }
        EXPECT_EQ(passC, c.passC);
        EXPECT_PRED_FORMAT2(Same, t.finalC, c.finalC);
        EXPECT_PRED_FORMAT2(Same, t.finalM, c.finalM);
    }
}

TEST(ModelEdgeCases, AboveTwoHundredThousandSwitchesToTheTurbulentConstants) {
    const ModelTrace t =
        TraceModel(Inputs({{3, 100.0F}}, 20.0F, 20.38F, 100.0F, 0.0F, 0.0F, 200, 1.0F, 1.0F));
    ASSERT_EQ(t.passes.size(), 2U);
    EXPECT_GT(t.passes[0].re, 200000.0F);
    // The last two fields are copied from the actual pass, so this line tests only the three
    // constants; Re is checked by its range below.
    EXPECT_EQ(t.passes[1], (ReynoldsPass{0.023F, 0.8F, 0.37F, t.passes[1].pn, t.passes[1].re}));
    EXPECT_GE(t.passes[1].re, 1000.0F);
    EXPECT_LE(t.passes[1].re, 200000.0F);
}

TEST(ModelEdgeCases, LongWallKeepsTheSimpleEndCorrections) {
    const ModelTrace t = TraceModel(Air(21.0F));
    ASSERT_GE(t.mL, 10.0F);
    // The expected value is worked out in double and rounded to float once at the end. Doing it in
    // float throughout could differ in the last bit and fail the exact comparison.
    EXPECT_EQ(t.e1, static_cast<float>(1 / (2 * static_cast<double>(t.mL))));
    EXPECT_EQ(t.e2, static_cast<float>(0.007F / (4 * static_cast<double>(0.04F))));
    EXPECT_PRED_FORMAT2(Printed, t.e2, "0.04375");

    // Below 10 the full correction gives another E2.
    const ModelTrace shortWall = TraceModel(Air(25.74F));
    // This wall has an mL of about 4.19. The assertion makes sure that the comparison really sets
    // one branch against the other.
    ASSERT_LT(shortWall.mL, 10.0F);
    EXPECT_NE(shortWall.e2, t.e2);
}

TEST(ModelEdgeCases, GuardRaisesTheWallTemperatureBy032) {
    struct Case {
        const char* name;
        ModelInputs in;
        bool guard;
        float wall;  // from model_reference.py
    };
    // The float nearest to 20.3 lies slightly under it, so the overheat falls short of 0.3 and the
    // wall is lifted to 20.3 + 0.32 = 20.62. In the second case the lift starts from the sensor's
    // 20.5, not from 20.4 after the drop. Without the guard the wall is sensor minus drop, 21.5 −
    // 1 = 20.5.
    const Case cases[] = {
        {"overheat just below 0.3", Air(20.3F), true, 20.619998931884766F},
        {"0.5 K with drop 0.1 and half correction",
         Inputs({{1, 100.0F}}, 20.0F, 20.5F, 100.0F, 0.1F, 0.5F, 200, 1.0F, 1.0F), true,
         20.81999969482422F},
        {"1.5 K with drop 1 and correction 0.35",
         Inputs({{1, 100.0F}}, 20.0F, 21.5F, 100.0F, 1.0F, 0.35F, 200, 1.0F, 1.0F), false, 20.5F},
        {"clear overheat", Air(24.84F), false, 24.84F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelTrace t = TraceModel(c.in);
        EXPECT_EQ(t.guardApplied, c.guard);
        EXPECT_EQ(t.wallTemp, c.wall);
    }
}

TEST(ModelEdgeCases, DiameterAtOrBelow108Millimetres) {
    struct Case {
        std::uint16_t mm;
        double speed;  // from model_reference.py
        double profile;
        std::vector<MathError> errors;
    };
    const MathError logDomain{MathFunction::Log, MathErrorKind::Domain};
    const MathError logZero{MathFunction::Log, MathErrorKind::Singularity};
    // The logarithm's argument reaches zero at 108 mm and is negative below. At 108 the
    // singularity is recorded, yet the profile factor comes out as 1 and the speed stays finite;
    // below it the domain error turns both into NaN. A recorded error therefore does not by itself
    // mean that there is no result.
    const Case cases[] = {
        {109, 0.8093671202659607, 0.9998681403154028, {}},
        {108, 0.809260368347168, 1.0, {logZero}},
        {100, kNaN, kNaN, {logDomain}},
        {0, kNaN, kNaN, {logDomain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        ModelInputs in = Air(25.74F);
        in.diameterMm = c.mm;
        MathErrors errors;
        const ModelTrace t = TraceModel(in, &errors);
        EXPECT_PRED_FORMAT2(Same, t.result, c.speed);
        EXPECT_PRED_FORMAT2(Same, t.profile, c.profile);
        EXPECT_EQ(errors.seen, c.errors);
    }
}

TEST(ModelMathErrors, NoPositiveNusseltIsNaNWithoutAMathError) {
    MathErrors errors;
    const ModelTrace t =
        TraceModel(Inputs({{1, 100.0F}}, 5.0F, 30.0F, 100.0F, 0, 0, 200, 1, 1), &errors);
    // An overheat of 25 K over gas at 5 °C leaves nothing for forced convection, so the Nusselt
    // number is not positive. The result is NaN while the log stays empty, which means that a
    // caller cannot take an empty log as proof of a usable speed.
    EXPECT_LE(t.nusselt, 0.0F);
    EXPECT_TRUE(std::isnan(t.result));
    EXPECT_TRUE(errors.empty()) << errors.Message();
}

TEST(ModelMathErrors, ErrorsAreRecordedOnceEachAndTheRunGoesOn) {
    // The sensor below the gas: Ra < 0, so ln Ra fails; later steps run on with NaN.
    MathErrors errors;
    const ModelTrace t =
        TraceModel(Inputs({{1, 100.0F}}, 20.0F, 10.0F, 100.0F, 0, 0, 200, 1, 1), &errors);
    EXPECT_LT(t.rayleigh, 0.0F);
    EXPECT_TRUE(std::isnan(t.alphaNatural));
    EXPECT_TRUE(std::isnan(t.result));
    EXPECT_EQ(errors.seen, (std::vector<MathError>{{MathFunction::Log, MathErrorKind::Domain}}));

    // A second run into the same log keeps one entry; another function adds a line.
    ModelInputs wall = Air(25.74F);
    // A diameter of 0 fails in the logarithm again, with an error that is already in the log.
    wall.diameterMm = 0;
    ModelSpeed(wall, &errors);
    errors.Record(MathError{MathFunction::Sqrt, MathErrorKind::Domain});
    errors.Record(MathError{MathFunction::Log, MathErrorKind::Domain});
    // The lines stand in the order in which the errors were first seen, joined by a line break
    // with none after the last. The repeated log error adds nothing, since function and kind both
    // match an entry.
    EXPECT_EQ(errors.Message(), "log: domain error\nsqrt: domain error");

    // Without a log to write to, the same run simply returns.
    EXPECT_TRUE(std::isnan(ModelSpeed(wall)));
}

TEST(ModelMathErrors, TextsNameTheFunctionAndTheKind) {
    struct Case {
        MathError error;
        const char* text;
    };
    // The two log cases differ only in kind, so the text must carry both parts to tell them apart.
    const Case cases[] = {
        {{MathFunction::Log, MathErrorKind::Domain}, "log: domain error"},
        {{MathFunction::Log, MathErrorKind::Singularity}, "log: singularity error"},
        {{MathFunction::Sqrt, MathErrorKind::Domain}, "sqrt: domain error"},
        {{MathFunction::Exp, MathErrorKind::Overflow}, "exp: overflow error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathErrorText(c.error), c.text);
    }
}

}  // namespace
}  // namespace deln
