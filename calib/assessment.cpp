/*
 * Judges a calibration by the deviation of the device's speed from the reference at each point,
 * then tries one corrected speed coefficient and judges the same points again as if it were in
 * use. AssessCalibration drives this: each point goes through Deviation and JudgeDeviation, and
 * OverVerdicts folds the point verdicts into one for the device. The remaining functions read the
 * permitted error from text and turn the results into captions and table rows. Nothing is kept
 * between calls.
 */
#include "calib/assessment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "calib/captions.h"
#include "calib/decimal.h"
#include "calib/numbers.h"
#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

namespace {

float Stored(const CalPoints& points, int index) {
    return points[static_cast<std::size_t>(index)];
}

// The order of the tests sets the priority: one unfit point condemns the device even if other
// points are missing, and a missing point outweighs an undecided one. Fit needs a fit verdict at
// each of the points.
DeviceVerdict OverVerdicts(std::optional<float> limit,
                           const std::array<Verdict, kPointsPerCalibration>& verdicts) {
    if (!limit) {
        return DeviceVerdict::kNone;
    }
    if (std::ranges::find(verdicts, Verdict::kUnfit) != verdicts.end()) {
        return DeviceVerdict::kUnfit;
    }
    if (std::ranges::find(verdicts, Verdict::kNone) != verdicts.end()) {
        return DeviceVerdict::kIncomplete;
    }
    return std::ranges::all_of(verdicts, [](Verdict v) { return v == Verdict::kFit; })
               ? DeviceVerdict::kFit
               : DeviceVerdict::kUndecided;
}

// Kv′ / Kv, or why there is none. Kv′ must be a float the meter can store.
NoSuggestion SuggestFactor(const CalPoints& points, float speedCoefficient, float& suggested) {
    // The coefficient is scaled by a factor below and later divides the suggestion, so zero or a
    // non-finite value cannot be used.
    if (speedCoefficient == 0 || !std::isfinite(speedCoefficient)) {
        return NoSuggestion::kNoCoefficient;
    }
    // Least squares through the origin: the factor f that minimises the sum of (ref - f * dev)^2
    // is sum(ref * dev) / sum(dev * dev). With ref 10 and dev 8 at all five points that is 400 /
    // 320 = 1.25, so a coefficient of 2 becomes 2.5. Faster points weigh more.
    double refDev = 0;
    double devDev = 0;
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const double ref = Stored(points, cal_slot::RefSpeed(k));
        const double dev = Stored(points, cal_slot::DevSpeed(k));
        refDev += ref * dev;
        devDev += dev * dev;
    }
    if (devDev == 0) {
        return NoSuggestion::kZeroSpeeds;
    }
    // A NaN speed gets past the zero test above and makes the factor NaN; the negated comparison
    // below rejects it together with zero and negative factors.
    const double factor = refDev / devDev;
    const double coefficient = static_cast<double>(speedCoefficient) * factor;
    // Checked before the cast: a double beyond the float range does not convert.
    if (!(factor > 0) || !std::isfinite(coefficient) ||
        std::fabs(coefficient) > std::numeric_limits<float>::max()) {
        return NoSuggestion::kNoFit;
    }
    suggested = static_cast<float>(coefficient);
    // A tiny coefficient can round to zero in the cast, which would be no usable suggestion. In
    // that case `suggested` has been written, so callers must go by the returned reason.
    return suggested == 0 ? NoSuggestion::kNoFit : NoSuggestion::kNone;
}

// A figure as the table shows it (kDeviationDecimals), as its decimal digits.
std::optional<ShownDecimal> AsShown(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return ShownDecimal::Parse(FixedText(value, kDeviationDecimals, "."));
}

// The limit as typed: the shortest decimal that reads back as the stored float ("1.5").
std::optional<ShownDecimal> LimitAsTyped(float limit) {
    return ShownDecimal::Parse(FloatToShortestText(limit, "."));
}

}  // namespace

// Blank text means no limit and gives an empty result; text that does not convert and a limit that
// is not above zero both throw the same message.
std::optional<float> ParsePermittedError(std::string_view text, std::string_view separator) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        return std::nullopt;
    }
    float limit = 0;
    try {
        limit = TextToDecimal(text, separator);
    } catch (const ConversionError&) {
        throw ConversionError(MarkedText{kPermittedErrorMessage, {}});
    }
    // Written as a negation so that NaN is refused too.
    if (!(limit > 0)) {
        throw ConversionError(MarkedText{kPermittedErrorMessage, {}});
    }
    return limit;
}

// Both sides must have captured the point. With a device count of 5 and a reference count of 3,
// only k = 0, 1 and 2 are compared.
bool PointCompared(int k, std::int32_t devicePointCount, std::int32_t referencePointCount) {
    return HasPointSlot(k) && devicePointCount > k && referencePointCount > k;
}

// Signed percentage of the reference: 10.2 against 10 gives about +2, 9.8 about -2. A zero
// reference or a non-finite result gives no deviation, which is later judged as kNone, not as
// unfit.
std::optional<double> Deviation(double referenceSpeed, double deviceSpeed) {
    if (referenceSpeed == 0) {
        return std::nullopt;
    }
    const double deviation = (deviceSpeed - referenceSpeed) / referenceSpeed * 100;
    if (!std::isfinite(deviation)) {
        return std::nullopt;
    }
    return deviation;
}

Verdict PointVerdict(std::optional<double> deviation, std::optional<float> limit) {
    return JudgeDeviation(deviation, std::nullopt, limit, DecisionRule::kSimpleAcceptance);
}

// Compares decimal digits instead of binary floats, so the verdict agrees with the rounded figure
// in the table and the limit as it was typed. The sign of the deviation is dropped first. A
// missing deviation or limit is settled before the rule is looked at.
Verdict JudgeDeviation(std::optional<double> deviation, std::optional<double> expanded,
                       std::optional<float> limit, DecisionRule rule) {
    if (!deviation || !limit) {
        return Verdict::kNone;
    }
    const auto size = AsShown(std::fabs(*deviation));
    const auto allowed = LimitAsTyped(*limit);
    if (!size || !allowed) {
        return Verdict::kUnfit;  // not finite: beyond any limit
    }
    // Simple acceptance ignores the expanded value and uses zero. The other rules need it, and a
    // missing or non-finite one leaves the point undecided.
    const auto u = rule == DecisionRule::kSimpleAcceptance ? ShownDecimal::Parse("0")
                   : expanded                              ? AsShown(*expanded)
                                                           : std::nullopt;
    if (!u) {
        return Verdict::kUndecided;
    }
    switch (Decide(rule, *size, *u, *allowed)) {
        case Decision::kFit:
            return Verdict::kFit;
        case Decision::kUnfit:
            return Verdict::kUnfit;
        case Decision::kUndecided:
            break;
    }
    return Verdict::kUndecided;
}

std::string_view VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::kFit:
            return kPointFit;
        case Verdict::kUnfit:
            return kPointUnfit;
        case Verdict::kUndecided:
            return kPointUndecided;
        case Verdict::kNone:
            break;
    }
    return {};
}

// Points that are not compared are skipped and keep their initial entries. The device verdict is
// taken before any correction is tried, so it does not depend on whether a suggestion exists.
CalibrationAssessment AssessCalibration(const CalPoints& points, std::int32_t devicePointCount,
                                        std::int32_t referencePointCount, float speedCoefficient,
                                        std::optional<float> limit, const Judgement& judgement) {
    CalibrationAssessment a;
    a.limit = limit;
    std::array<Verdict, kPointsPerCalibration> verdicts{};
    bool allCompared = true;
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        if (!PointCompared(k, devicePointCount, referencePointCount)) {
            allCompared = false;
            continue;
        }
        PointAssessment& p = a.points[static_cast<std::size_t>(k)];
        p.deviation =
            Deviation(Stored(points, cal_slot::RefSpeed(k)), Stored(points, cal_slot::DevSpeed(k)));
        p.expanded = judgement.expanded[static_cast<std::size_t>(k)];
        p.verdict = JudgeDeviation(p.deviation, p.expanded, limit, judgement.rule);
        verdicts[static_cast<std::size_t>(k)] = p.verdict;
    }
    a.verdict = OverVerdicts(limit, verdicts);

    float suggested = 0;
    // SuggestFactor sums over all five slots without looking at the counts, so it may run only
    // when each of them was compared.
    a.noSuggestion = allCompared ? SuggestFactor(points, speedCoefficient, suggested)
                                 : NoSuggestion::kTooFewPoints;
    if (a.noSuggestion != NoSuggestion::kNone) {
        return a;
    }
    a.suggestedCoefficient = suggested;
    // Taken from the float that would be stored, not from the unrounded factor, so the corrected
    // figures include the rounding. For 2 corrected to 2.5 the ratio is 1.25, and a device speed
    // of 8 becomes 10.
    const double ratio = static_cast<double>(suggested) / static_cast<double>(speedCoefficient);
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        PointAssessment& p = a.points[static_cast<std::size_t>(k)];
        p.correctedDeviation = Deviation(Stored(points, cal_slot::RefSpeed(k)),
                                         Stored(points, cal_slot::DevSpeed(k)) * ratio);
        // The expanded value is reused unchanged from the first pass; only the deviation is
        // recomputed.
        p.correctedVerdict =
            JudgeDeviation(p.correctedDeviation, p.expanded, limit, judgement.rule);
        // The array can be reused because the first device verdict is already taken and this loop
        // overwrites every entry.
        verdicts[static_cast<std::size_t>(k)] = p.correctedVerdict;
    }
    a.correctedVerdict = OverVerdicts(limit, verdicts);
    return a;
}

// kNone gives an empty text. The switch has no default, so a new enumerator can be reported by the
// compiler's switch warning.
std::string_view DeviceVerdictText(DeviceVerdict verdict) {
    switch (verdict) {
        case DeviceVerdict::kFit:
            return kDeviceFit;
        case DeviceVerdict::kUnfit:
            return kDeviceUnfit;
        case DeviceVerdict::kIncomplete:
            return kDeviceIncomplete;
        case DeviceVerdict::kUndecided:
            return kDeviceUndecided;
        case DeviceVerdict::kNone:
            break;
    }
    return {};
}

std::string_view CorrectedVerdictText(DeviceVerdict verdict) {
    switch (verdict) {
        case DeviceVerdict::kFit:
            return kCorrectedFit;
        case DeviceVerdict::kUnfit:
            return kCorrectedUnfit;
        case DeviceVerdict::kIncomplete:
            return kCorrectedIncomplete;
        case DeviceVerdict::kUndecided:
            return kCorrectedUndecided;
        case DeviceVerdict::kNone:
            break;
    }
    return {};
}

std::string_view NoSuggestionText(NoSuggestion reason) {
    switch (reason) {
        case NoSuggestion::kTooFewPoints:
            return kNoSuggestionTooFewPoints;
        case NoSuggestion::kNoCoefficient:
            return kNoSuggestionNoCoefficient;
        case NoSuggestion::kZeroSpeeds:
            return kNoSuggestionZeroSpeeds;
        case NoSuggestion::kNoFit:
            return kNoSuggestionNoFit;
        case NoSuggestion::kNone:
            break;
    }
    return {};
}

// With no suggestion, the reason goes in as an argument that is itself marked text, unlike the
// plain number in the other case.
MarkedText SuggestionText(const CalibrationAssessment& assessment, std::string_view separator) {
    if (assessment.suggestedCoefficient) {
        return {kSuggestionText,
                {FloatToShortestText(*assessment.suggestedCoefficient, separator)}};
    }
    return {kNoSuggestionText, {TextArg::Marked(NoSuggestionText(assessment.noSuggestion))}};
}

// Returns one row for each point, numbered from 1, even when nothing was corrected; the deviation
// text is then empty, so the table keeps its shape.
std::array<CorrectionRow, kPointsPerCalibration> CorrectionRows(
    const CalibrationAssessment& assessment, std::string_view separator) {
    std::array<CorrectionRow, kPointsPerCalibration> rows{};
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const PointAssessment& p = assessment.points[static_cast<std::size_t>(k)];
        rows[static_cast<std::size_t>(k)] = {
            WholeToText(k + 1),
            p.correctedDeviation ? FixedText(*p.correctedDeviation, kDeviationDecimals, separator)
                                 : std::string(),
            std::string(VerdictText(p.correctedVerdict))};
    }
    return rows;
}

}  // namespace deln
