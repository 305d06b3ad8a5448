// Repeated readings, settling, a point's uncertainty budget and the decision rules, on worked
// cases.

#include "calib/metrology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace deln {
namespace {

// The readings add up to 40, so the mean is 5, and their squared distances from it add up to 32.
// Dividing by 8 instead of 7 would give a deviation of exactly 2, far outside the tolerance.
TEST(Metrology, MeanAndExperimentalDeviation) {
    const std::vector<double> readings{2, 4, 4, 4, 5, 5, 7, 9};
    const std::optional<ReadingStats> stats = MeanAndDeviation(readings);
    ASSERT_TRUE(stats);
    EXPECT_DOUBLE_EQ(stats->mean, 5);
    EXPECT_NEAR(stats->deviation, 2.138089935299395, 1e-12);  // √(32 / 7): n − 1
    EXPECT_EQ(stats->count, 8);

    // A single reading has a deviation of 0, though n − 1 is 0 there. No readings, or a NaN among
    // them, give no statistics at all.
    const std::vector<double> one{3.25};
    EXPECT_EQ(MeanAndDeviation(one), (ReadingStats{3.25, 0, 1}));
    EXPECT_EQ(MeanAndDeviation({}), std::nullopt);
    const std::vector<double> broken{1, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(MeanAndDeviation(broken), std::nullopt);
}

// The spread is in percent of the mean speed. It is empty where that mean is 0 and no percentage
// can be formed, which differs from a spread of 0.
struct SettlingCase {
    const char* name;
    std::vector<TimedReading> readings;
    double window;
    double tolerance;
    bool settled;
    std::optional<double> spread;
};

TEST(Metrology, SettlingOverTheWindow) {
    // The window runs back from the last reading. With readings at 0, 1.01 and 2.005 s and a
    // window of 2 s it starts at 0.005 s, where the reading of 0 s still holds. Counting it, the
    // spread is (5.01 − 4.99) / 5 = 0.4 %; without it, only about 0.2 %.
    const std::vector<SettlingCase> cases = {
        {"steady for the whole window", {{0, 5}, {5, 5}, {10, 5}}, 10, 1, true, 0.0},
        {"within the tolerance", {{0, 4.99}, {5, 5.01}, {10, 5}}, 10, 1, true, 0.4},
        {"a ramp spreads beyond it", {{0, 4.9}, {5, 5}, {10, 5.1}}, 10, 1, false, 4.0},
        {"older readings fall out of the window",
         {{0, 3}, {2, 4.9}, {4, 5}, {6, 5}, {8, 5}, {9, 5}},
         5,
         1,
         true,
         0.0},
        {"the reading in force at the window's start counts",
         {{0, 4.99}, {1.01, 5.01}, {2.005, 5}},
         2,
         1,
         true,
         0.4},
        {"readings not yet reaching back the whole window", {{0, 5}, {4, 5}}, 10, 1, false, 0.0},
        {"no settling time asked", {{0, 1}, {1, 9}}, 0, 1, true, 0.0},
        {"a line at rest has no spread", {{0, 0}, {10, 0}}, 10, 1, false, std::nullopt},
    };
    for (const SettlingCase& c : cases) {
        const Settling s = SettlingOf(c.readings, c.window, c.tolerance);
        EXPECT_EQ(s.settled, c.settled) << c.name;
        // Both must be present or both empty before the values are compared, since the next step
        // dereferences them.
        ASSERT_EQ(s.spread.has_value(), c.spread.has_value()) << c.name;
        if (c.spread) {
            EXPECT_NEAR(*s.spread, *c.spread, 1e-9) << c.name;
        }
    }
    // Without readings the flow does not count as settled.
    EXPECT_FALSE(SettlingOf({}, 10, 1).settled);
}

// a = 0,5 %; the reference 5 m/s with s = 0,01 over 4 readings; the device 5,1 m/s with
// s = 0,0102 over 4; the speeds shown to 0,001 m/s. By hand:
//   0,5/√3 = 0,288675; 0,01/√4/5 = 0,1 %; 0,0102/√4/5,1 = 0,1 %;
//   0,001/(2√3)/5 = 0,005774 %; 0,001/(2√3)/5,1 = 0,005660 %;
//   u = √(sum of squares) = 0,321557 %; U = 2u = 0,643113 %.
TEST(Metrology, BudgetByHand) {
    // The arguments are the reference's error in percent, the readings of the reference, those of
    // the device, and the step the speeds are shown to.
    const std::optional<UncertaintyBudget> b =
        BudgetOf({0.5, ReadingStats{5, 0.01, 4}, ReadingStats{5.1, 0.0102, 4}, 0.001});
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->reference, 0.288675, 1e-6);
    EXPECT_NEAR(b->referenceRepeatability, 0.1, 1e-9);
    EXPECT_NEAR(b->deviceRepeatability, 0.1, 1e-9);
    EXPECT_NEAR(b->referenceResolution, 0.005774, 1e-6);
    EXPECT_NEAR(b->deviceResolution, 0.005660, 1e-6);
    EXPECT_NEAR(b->combined, 0.321557, 1e-6);
    EXPECT_EQ(b->coverage, 2);
    EXPECT_NEAR(b->expanded, 0.643113, 1e-6);

    // One reading each: no repeatability to speak of, the rest stays.
    const std::optional<UncertaintyBudget> single =
        BudgetOf({0.5, ReadingStats{5, 0, 1}, ReadingStats{5.1, 0, 1}, 0.001});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->referenceRepeatability, 0);
    // The three parts left combine to about 0.2888 %, so U is about 0.5776 % against 0.6431 % with
    // four readings. The tolerance is wider here because the parts are typed in already rounded.
    EXPECT_NEAR(single->expanded, 2 * std::hypot(0.288675, 0.005774, 0.005660), 1e-5);
    // A mean of 0 has no relative figures.
    EXPECT_EQ(BudgetOf({0.5, ReadingStats{0, 0, 1}, ReadingStats{5.1, 0, 1}, 0.001}), std::nullopt);
}

struct DecisionCase {
    DecisionRule rule;
    const char* deviation;
    Decision expected;
};

// Limit 2 %, U = 0,5 %: the guard band's edges at 1,5 and 2,5, on the digits as shown.
TEST(Metrology, DecisionRulesAtTheirEdges) {
    // Simple acceptance leaves U out, so 2.0 passes. The guard band accepts up to and including 2
    // − 0.5 = 1.5 and rejects only beyond 2 + 0.5 = 2.5; both edges belong to the milder verdict.
    // The sign of the deviation does not matter.
    const std::vector<DecisionCase> cases = {
        {DecisionRule::kSimpleAcceptance, "2.0", Decision::kFit},
        {DecisionRule::kSimpleAcceptance, "-2.0", Decision::kFit},
        {DecisionRule::kSimpleAcceptance, "2.0001", Decision::kUnfit},
        {DecisionRule::kGuardBand, "1.5", Decision::kFit},
        {DecisionRule::kGuardBand, "-1.5", Decision::kFit},
        {DecisionRule::kGuardBand, "1.5001", Decision::kUndecided},
        {DecisionRule::kGuardBand, "2.0", Decision::kUndecided},
        {DecisionRule::kGuardBand, "2.5", Decision::kUndecided},
        {DecisionRule::kGuardBand, "2.5001", Decision::kUnfit},
        {DecisionRule::kGuardBand, "-2.5001", Decision::kUnfit},
    };
    for (const DecisionCase& c : cases) {
        // The order is deviation, uncertainty, limit.
        EXPECT_EQ(Decide(c.rule, *ShownDecimal::Parse(c.deviation), *ShownDecimal::Parse("0.5"),
                         *ShownDecimal::Parse("2")),
                  c.expected)
            << RuleText(c.rule) << " " << c.deviation;
    }
    EXPECT_EQ(DecisionText(Decision::kUndecided), "не определено");
}

}  // namespace
}  // namespace deln
