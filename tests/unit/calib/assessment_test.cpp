/*
 * Checks how a calibration is judged, from the typed permitted error to the verdict on the whole
 * device and the speed coefficient suggested to correct it. Store puts five reference and five
 * device speeds into their slots; AssessCalibration compares them in pairs and derives the
 * verdicts from the deviations in percent. Deviations are judged as shown, with two decimals, so
 * many expected values sit right at a rounding edge. The suggestion is the present coefficient
 * times the factor that best fits the device speeds to the reference, and the corrected figures
 * follow from it.
 */
#include "calib/assessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "calib/captions.h"
#include "link/errors.h"

namespace deln {
namespace {

using Speeds = std::array<float, kPointsPerCalibration>;

// Reference k and device k form a pair. The 99 in the remaining slots would throw a result far off
// if the assessment read a wrong one.
CalPoints Store(const Speeds& reference, const Speeds& device) {
    CalPoints points{};
    points.fill(99.0F);  // other slots must not take part
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        points[static_cast<std::size_t>(cal_slot::RefSpeed(k))] =
            reference[static_cast<std::size_t>(k)];
        points[static_cast<std::size_t>(cal_slot::DevSpeed(k))] =
            device[static_cast<std::size_t>(k)];
    }
    return points;
}

// The worked set: the device reads 4 to 6 % low. Σ ref·dev = 459/8, Σ dev² = 55, so the factor
// is 459/440 and with Kv = 1,25 the suggestion is 459/352 = 1,30397727...
const Speeds kWorkedReference = {1.0625F, 2.125F, 3.125F, 4.1875F, 5.1875F};
// All ten speeds are exact in binary, 1.0625 being 17/16, so the sums 459/8 and 55 carry no
// rounding error.
const Speeds kWorkedDevice = {1, 2, 3, 4, 5};

// An empty or blank field means no limit and is not an error; other text has to be a positive
// number that a float can hold.
TEST(PermittedError, FieldText) {
    struct Case {
        const char* text;
        std::optional<float> limit;  // none: no limit set
    };
    const Case good[] = {
        {"1,5", 1.5F},  {" 2 ", 2.0F},      {"0,7", 0.7F},
        {"1e-1", 0.1F}, {"", std::nullopt}, {"  ", std::nullopt},
    };
    for (const Case& c : good) {
        EXPECT_EQ(ParsePermittedError(c.text, ","), c.limit) << '"' << c.text << '"';
    }
    // "1.5" is refused because the separator is a comma. 1e-50 lies below the smallest float and
    // 1e50 above the largest; both are refused instead of becoming 0 or infinity.
    const char* refused[] = {"abc", "1,5%", "1.5",   "0",    "0,0", "-0",
                             "-1",  "-0,5", "1e-50", "1e50", "нет"};
    for (const char* text : refused) {
        // The message has to be examined, which EXPECT_THROW does not allow; reaching ADD_FAILURE
        // means nothing was thrown.
        try {
            ParsePermittedError(text, ",");
            ADD_FAILURE() << '"' << text << "\" accepted";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), kPermittedErrorMessage) << text;
            EXPECT_NE(std::string(e.what()).find(kPermittedErrorCaption), std::string::npos);
        }
    }
}

// The deviation is judged as shown, with two decimals, against the limit as typed.
TEST(PointVerdict, AtAndOverTheLimit) {
    struct Case {
        std::optional<double> deviation;
        // Kept as text so that the limit passes through ParsePermittedError and brings its float
        // error along: 0,7 becomes 0.69999999, and a deviation of 0.7 must still fit.
        const char* limit;
        Verdict verdict;
    };
    // The deviation must not be narrowed to float on the way, as -1e300 would not fit. A missing
    // deviation or limit gives kNone, which is not the same as fit.
    const Case cases[] = {
        {1.5, "1,5", Verdict::kFit},       // exactly at the limit
        {-1.5, "1,5", Verdict::kFit},      //
        {1.51, "1,5", Verdict::kUnfit},    // the next shown value over it
        {-1.51, "1,5", Verdict::kUnfit},   //
        {1.5049, "1,5", Verdict::kFit},    // shown as 1,50
        {1.5051, "1,5", Verdict::kUnfit},  // shown as 1,51
        {0.7, "0,7", Verdict::kFit},       // 0,7 has no exact float: still at the limit
        {-0.71, "0,7", Verdict::kUnfit},   //
        {0.0, "0,01", Verdict::kFit},
        {-1e300, "1000", Verdict::kUnfit},  // beyond any float
        {std::nullopt, "1,5", Verdict::kNone},
        {1.0, "", Verdict::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointVerdict(c.deviation, ParsePermittedError(c.limit, ",")), c.verdict)
            << c.deviation.value_or(NAN) << " / " << c.limit;
    }
    EXPECT_EQ(VerdictText(Verdict::kFit), "годен");
    EXPECT_EQ(VerdictText(Verdict::kUnfit), "не годен");
    EXPECT_EQ(VerdictText(Verdict::kNone), "");
}

// The guard band judges the deviation and U as shown: 1,5 + 0,5 is at the limit of 2.
TEST(PointVerdict, UnderTheGuardBand) {
    struct Case {
        std::optional<double> deviation;
        std::optional<double> expanded;
        Verdict verdict;
    };
    // Unrounded, 1.5049 + 0.5049 is 2.0098 and over the limit; as shown it is 1,50 + 0,50 and
    // fits. From 1,51 up to and including 2,50 the verdict is undecided.
    const Case cases[] = {
        {1.5, 0.5, Verdict::kFit},
        {-1.5, 0.5, Verdict::kFit},
        {1.5049, 0.5049, Verdict::kFit},  // both shown as at the limit
        {1.51, 0.5, Verdict::kUndecided},
        {2.5, 0.5, Verdict::kUndecided},
        {2.51, 0.5, Verdict::kUnfit},
        {-2.51, 0.5, Verdict::kUnfit},
        {1.0, std::nullopt, Verdict::kUndecided},  // no U: nothing can be decided
        {std::nullopt, 0.5, Verdict::kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeDeviation(c.deviation, c.expanded, 2.0F, DecisionRule::kGuardBand),
                  c.verdict)
            << c.deviation.value_or(NAN) << " ± " << c.expanded.value_or(NAN);
    }
    // Simple acceptance looks at the deviation alone.
    EXPECT_EQ(JudgeDeviation(1.9, 0.5, 2.0F, DecisionRule::kSimpleAcceptance), Verdict::kFit);
    // Without a limit there is nothing to judge against, so the answer is kNone; a missing U with
    // a limit set gives kUndecided instead.
    EXPECT_EQ(JudgeDeviation(1.0, 0.5, std::nullopt, DecisionRule::kGuardBand), Verdict::kNone);
    EXPECT_EQ(VerdictText(Verdict::kUndecided), "не определено");
}

// Each edge worked by hand in decimal on the figures as shown: fit when |d| + U ≤ limit, unfit
// when |d| > limit + U. Binary sums misjudge 1,20 + 0,30 against 1,5 and 0,60 − 0,10 against
// 0,5, and others here; a limit with more decimals than the table is taken as typed.
TEST(PointVerdict, EdgesOnTheShownDigits) {
    struct Case {
        double deviation;
        double expanded;
        const char* limit;
        // Simple acceptance ignores U, so the two columns differ: 1,21 ± 0,30 against 1,5 is
        // undecided under the guard band and fit without it.
        Verdict guarded;
        Verdict simple;
    };
    const Verdict fit = Verdict::kFit;
    const Verdict unfit = Verdict::kUnfit;
    const Verdict undecided = Verdict::kUndecided;
    // Traced for the limit 0,505 with U = 0,10: up to 0,405 is fit, so 0,40 passes and 0,41 does
    // not; over 0,605 is unfit, so 0,60 is still undecided and 0,61 is unfit.
    const Case cases[] = {
        {1.20, 0.30, "1,5", fit, fit},          // 1,50 ≤ 1,5
        {1.21, 0.30, "1,5", undecided, fit},    // 1,51 > 1,5; 1,21 ≤ 1,8
        {0.60, 0.10, "0,5", undecided, unfit},  // 0,60 is not over 0,60
        {0.61, 0.10, "0,5", unfit, unfit},      // 0,61 > 0,60
        {2.90, 0.10, "3", fit, fit},            // 3,00 ≤ 3
        {1.10, 0.20, "1,3", fit, fit},          // 1,30 ≤ 1,3
        {1.40, 0.10, "1,3", undecided, unfit},  // 1,40 is not over 1,40
        {3.70, 0.70, "3", undecided, unfit},    // 3,70 is not over 3,70
        {3.71, 0.70, "3", unfit, unfit},        //
        {0.10, 0.20, "0,3", fit, fit},          // 0,30 ≤ 0,3
        {0.70, 0.10, "0,6", undecided, unfit},  //
        {0.71, 0.10, "0,6", unfit, unfit},      //
        {0.40, 0.10, "0,505", fit, fit},        // 0,50 ≤ 0,505
        {0.41, 0.10, "0,505", undecided, fit},  // 0,51 > 0,505
        {0.60, 0.10, "0,505", undecided, unfit},
        {0.61, 0.10, "0,505", unfit, unfit},   // 0,61 > 0,605
        {0.505, 0.0, "0,505", unfit, unfit},   // shown as 0,51 (0,505 is just over in binary)
        {1.5049, 1.0, "2,5", fit, fit},        // 1,50 + 1,00 ≤ 2,5
        {1.5051, 1.0, "2,5", undecided, fit},  // 1,51 + 1,00 > 2,5
        {5.99, 0.01, "6", fit, fit},           //
        {6.01, 0.01, "6", undecided, unfit},   //
        {6.02, 0.01, "6", unfit, unfit},       //
    };
    for (const Case& c : cases) {
        const auto limit = ParsePermittedError(c.limit, ",");
        // Only the size of the deviation may count, so rounding has to treat both signs alike:
        // 0.505 is shown as 0,51 and -0.505 as -0,51.
        for (const double sign : {1.0, -1.0}) {
            const double d = sign * c.deviation;
            EXPECT_EQ(JudgeDeviation(d, c.expanded, limit, DecisionRule::kGuardBand), c.guarded)
                << d << " ± " << c.expanded << " / " << c.limit;
            EXPECT_EQ(JudgeDeviation(d, c.expanded, limit, DecisionRule::kSimpleAcceptance),
                      c.simple)
                << d << " / " << c.limit;
        }
    }
}

// Stored speeds of ±1,46484375 % (shown ±1,46) and their verdicts against limits at and just
// under them.
TEST(AssessCalibration, DeviceVerdict) {
    struct Case {
        const char* name;
        Speeds device;
        std::int32_t count;
        std::optional<float> limit;
        DeviceVerdict verdict;
        const char* text;
    };
    // A reference of 8 keeps the deviations exact: 15/128 over 8 is 1,46484375 % and 1/16 over 8
    // is 0,78125 %.
    const Speeds reference = {8, 8, 8, 8, 8};
    const Speeds within = {8.1171875F, 7.8828125F, 8, 8.0625F, 7.9375F};  // ±15/128, 0, ±1/16
    // A point over the limit outranks a missing point: four points are unfit at a limit of 1 but
    // incomplete at 2. In the negative case 7.875 against 8 is -1,5625 %, shown as -1,56 and so
    // over 1,5.
    const Case cases[] = {
        {"all within, limit as shown", within, 5, 1.46F, DeviceVerdict::kFit, "Прибор годен"},
        {"one shown just over", within, 5, 1.45F, DeviceVerdict::kUnfit, "Прибор не годен"},
        {"negative over", {8, 7.875F, 8, 8, 8}, 5, 1.5F, DeviceVerdict::kUnfit, "Прибор не годен"},
        {"four points", within, 4, 2.0F, DeviceVerdict::kIncomplete,
         "Прибор проверен не во всех пяти точках"},
        {"four points, one over", within, 4, 1.0F, DeviceVerdict::kUnfit, "Прибор не годен"},
        {"no limit", within, 5, std::nullopt, DeviceVerdict::kNone, ""},
    };
    for (const Case& c : cases) {
        const auto a = AssessCalibration(Store(reference, c.device), c.count, c.count, 1, c.limit);
        EXPECT_EQ(a.verdict, c.verdict) << c.name;
        EXPECT_EQ(DeviceVerdictText(a.verdict), c.text) << c.name;
    }
    // The same points under the guard band with U = 0,5 % each.
    Judgement guard{DecisionRule::kGuardBand, {0.5, 0.5, 0.5, 0.5, 0.5}};
    const CalPoints stored = Store(reference, within);
    // The largest deviation with its U is 1,46 + 0,50 = 1,96, within 2.
    EXPECT_EQ(AssessCalibration(stored, 5, 5, 1, 2.0F, guard).verdict, DeviceVerdict::kFit);
    // Now 1,96 is over 1,8, but 1,46 is not over 1,8 + 0,5 = 2,3, so the first two points are
    // undecided and the device with them.
    const auto straddling = AssessCalibration(stored, 5, 5, 1, 1.8F, guard);
    EXPECT_EQ(straddling.verdict, DeviceVerdict::kUndecided);
    EXPECT_EQ(DeviceVerdictText(straddling.verdict), "Соответствие прибора не определено");
    EXPECT_EQ(straddling.points[2].verdict, Verdict::kFit);  // 0 + 0,5 within 1,8
    EXPECT_EQ(straddling.points[0].expanded, 0.5);
    // 0,9 + 0,5 = 1,4 is less than 1,46, so even the allowance for U does not save these points.
    EXPECT_EQ(AssessCalibration(stored, 5, 5, 1, 0.9F, guard).verdict, DeviceVerdict::kUnfit);
    // The first two points are undecided here too, but the missing fifth point takes precedence.
    EXPECT_EQ(AssessCalibration(stored, 4, 4, 1, 1.8F, guard).verdict, DeviceVerdict::kIncomplete);
    // A point whose reference speed is 0 has no deviation, so the device is not judged on it.
    const auto zero = AssessCalibration(Store({8, 8, 0, 8, 8}, within), 5, 5, 1, 2.0F);
    EXPECT_EQ(zero.points[2].deviation, std::nullopt);
    EXPECT_EQ(zero.points[2].verdict, Verdict::kNone);
    EXPECT_EQ(zero.verdict, DeviceVerdict::kIncomplete);
}

// The factor is the least-squares one, Σ ref·dev / Σ dev² = 57.375 / 55 = 1.04318, and 1.25 times
// that gives 1.3039773.
TEST(AssessCalibration, WorkedSuggestion) {
    const auto a = AssessCalibration(Store(kWorkedReference, kWorkedDevice), 5, 5, 1.25F, 2.0F);
    ASSERT_TRUE(a.suggestedCoefficient);
    EXPECT_EQ(*a.suggestedCoefficient, 1.3039773F);
    EXPECT_EQ(SuggestionText(a, ",").Compose(), "Предлагаемый коэффициент скорости: 1,3039773");
    EXPECT_EQ(a.noSuggestion, NoSuggestion::kNone);

    // Before: −1/17, −1/17, −4 %, −3/67, −3/83; after: dev · 459/440 against ref.
    const double before[] = {-5.882352941176471, -5.882352941176471, -4.0, -4.477611940298507,
                             -3.614457831325301};
    // Third point: 3 · 459/440 = 3.12955 against 3.125 is +0.145 %. One common factor cannot
    // remove five different errors, so the first two points stay low and the last ends high.
    const double after[] = {-1.8181818181818181, -1.8181818181818181, 0.14545454545454545,
                            -0.35278154681139756, 0.547645125958379};
    for (std::size_t k = 0; k < kPointsPerCalibration; ++k) {
        const PointAssessment& p = a.points[k];
        ASSERT_TRUE(p.deviation && p.correctedDeviation) << k;
        EXPECT_NEAR(*p.deviation, before[k], 1e-12) << k;
        EXPECT_EQ(p.verdict, Verdict::kUnfit) << k;
        // Kv′ is the float the meter would store, a few 1e-8 off the exact factor.
        EXPECT_NEAR(*p.correctedDeviation, after[k], 1e-5) << k;
        EXPECT_EQ(p.correctedVerdict, Verdict::kFit) << k;
    }
    EXPECT_EQ(a.verdict, DeviceVerdict::kUnfit);
    EXPECT_EQ(a.correctedVerdict, DeviceVerdict::kFit);
    EXPECT_EQ(CorrectedVerdictText(a.correctedVerdict), "После коррекции: прибор годен");

    // A row holds the point number counted from 1, the corrected deviation with two decimals and
    // its verdict; for the third point 0.14545 becomes 0,15.
    const auto rows = CorrectionRows(a, ",");
    EXPECT_EQ(rows[0], (CorrectionRow{"1", "-1,82", "годен"}));
    EXPECT_EQ(rows[2], (CorrectionRow{"3", "0,15", "годен"}));
    EXPECT_EQ(rows[4], (CorrectionRow{"5", "0,55", "годен"}));

    // A tighter limit: the two points at −1,82 % stay out.
    const auto tight = AssessCalibration(Store(kWorkedReference, kWorkedDevice), 5, 5, 1.25F, 1.0F);
    EXPECT_EQ(tight.points[0].correctedVerdict, Verdict::kUnfit);
    EXPECT_EQ(tight.points[3].correctedVerdict, Verdict::kFit);
    EXPECT_EQ(tight.correctedVerdict, DeviceVerdict::kUnfit);
    EXPECT_EQ(CorrectionRows(tight, ",")[1][2], "не годен");
}

// Speeds exactly in proportion: the factor is that proportion and nothing is left over.
TEST(AssessCalibration, ProportionalSpeeds) {
    // The factor is 82.5 / 55 = 1.5, which turns the coefficient 2 into 3. A suggestion needs no
    // limit; only the verdicts do.
    const auto a =
        AssessCalibration(Store({1.5F, 3, 4.5F, 6, 7.5F}, {1, 2, 3, 4, 5}), 5, 5, 2, std::nullopt);
    EXPECT_EQ(a.suggestedCoefficient, 3.0F);
    for (const PointAssessment& p : a.points) {
        EXPECT_EQ(p.correctedDeviation, 0.0);
        EXPECT_EQ(p.correctedVerdict, Verdict::kNone);  // no limit, no verdict
    }
    EXPECT_EQ(a.correctedVerdict, DeviceVerdict::kNone);
}

TEST(AssessCalibration, NoSuggestion) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Speeds reference, device;
        std::int32_t deviceCount, referenceCount;
        float coefficient;
        NoSuggestion reason;
        // nullptr where another case with the same reason already checks the wording.
        const char* line;
    };
    const Speeds zero{};
    // Zero device speeds leave the factor without a divisor and have their own reason, also when
    // the reference is zero too. Zero reference speeds give a factor of 0, opposite signs give -1
    // and a NaN speed gives NaN, none of them positive. In the range case the factor is 2, and 2 ·
    // 3e38 is beyond the largest float, about 3.4e38. Five points are needed on both sides.
    const Case cases[] = {
        {"coefficient not read", kWorkedReference, kWorkedDevice, 5, 5, 0,
         NoSuggestion::kNoCoefficient,
         "Коэффициент скорости не предлагается: коэффициент не считан из прибора"},
        {"coefficient not a number", kWorkedReference, kWorkedDevice, 5, 5, kNaN,
         NoSuggestion::kNoCoefficient, nullptr},
        {"device speeds zero", kWorkedReference, zero, 5, 5, 1, NoSuggestion::kZeroSpeeds,
         "Коэффициент скорости не предлагается: скорости прибора равны нулю"},
        {"all speeds zero", zero, zero, 5, 5, 1, NoSuggestion::kZeroSpeeds, nullptr},
        {"reference speeds zero", zero, kWorkedDevice, 5, 5, 1, NoSuggestion::kNoFit,
         "Коэффициент скорости не предлагается: скорости эталона и прибора не дают "
         "положительного множителя"},
        {"opposite signs",
         {-1, -2, -3, -4, -5},
         kWorkedDevice,
         5,
         5,
         1,
         NoSuggestion::kNoFit,
         nullptr},
        {"a speed not a number",
         kWorkedReference,
         {1, 2, kNaN, 4, 5},
         5,
         5,
         1,
         NoSuggestion::kNoFit,
         nullptr},
        {"beyond the float range",
         {2, 4, 6, 8, 10},
         kWorkedDevice,
         5,
         5,
         3e38F,
         NoSuggestion::kNoFit,
         nullptr},
        {"four device points", kWorkedReference, kWorkedDevice, 4, 5, 1,
         NoSuggestion::kTooFewPoints,
         "Коэффициент скорости не предлагается: сняты не все пять точек"},
        {"four reference points", kWorkedReference, kWorkedDevice, 5, 4, 1,
         NoSuggestion::kTooFewPoints, nullptr},
        {"counts not yet set", kWorkedReference, kWorkedDevice, -1, 0, 1,
         NoSuggestion::kTooFewPoints, nullptr},
    };
    for (const Case& c : cases) {
        // A limit is set, so a corrected verdict of kNone must come from the missing suggestion
        // and not from a missing limit.
        const auto a = AssessCalibration(Store(c.reference, c.device), c.deviceCount,
                                         c.referenceCount, c.coefficient, 2.0F);
        EXPECT_EQ(a.noSuggestion, c.reason) << c.name;
        EXPECT_EQ(a.suggestedCoefficient, std::nullopt) << c.name;
        EXPECT_EQ(a.correctedVerdict, DeviceVerdict::kNone) << c.name;
        for (const PointAssessment& p : a.points) {
            EXPECT_EQ(p.correctedDeviation, std::nullopt) << c.name;
        }
        if (c.line != nullptr) {
            EXPECT_EQ(SuggestionText(a, ",").Compose(), c.line) << c.name;
        }
    }
}

// Counts beyond five reach only the five slots; only compared points have a deviation.
TEST(AssessCalibration, ComparedPoints) {
    // The smaller count decides: 3 device points against a reference count of 9 leave three pairs.
    // The limit of 10 is above the largest deviation, 5,88 %, so all three fit.
    const auto a = AssessCalibration(Store(kWorkedReference, kWorkedDevice), 3, 9, 1.25F, 10.0F);
    for (std::size_t k = 0; k < kPointsPerCalibration; ++k) {
        EXPECT_EQ(a.points[k].deviation.has_value(), k < 3) << k;
        EXPECT_EQ(a.points[k].verdict, k < 3 ? Verdict::kFit : Verdict::kNone) << k;
    }
    // An index outside 0 to 4 is refused even when both counts are 9; index 4 with counts of 5 is
    // the last valid pair.
    EXPECT_FALSE(PointCompared(5, 9, 9));
    EXPECT_FALSE(PointCompared(-1, 9, 9));
    EXPECT_TRUE(PointCompared(4, 5, 5));
}

}  // namespace
}  // namespace deln
