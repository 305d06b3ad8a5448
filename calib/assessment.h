#pragma once

// The calibration judged against its permitted error: a verdict per point and on the device,
// and the speed coefficient that maps the device's speeds onto the reference's in the least
// squares, with the deviations it would leave.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calib/captions.h"
#include "calib/metrology.h"
#include "calib/points.h"

namespace deln {

// Decimals of a deviation as shown; the verdict judges the deviation as shown.
inline constexpr int kDeviationDecimals = 2;

// The permitted error typed into its field, in percent. Empty or blank text sets no limit.
// A text that is no number, or a number not above 0, throws ConversionError with
// kPermittedErrorMessage.
std::optional<float> ParsePermittedError(std::string_view text, std::string_view separator);

// Whether point k has both captures closed, so that it has a deviation.
bool PointCompared(int k, std::int32_t devicePointCount, std::int32_t referencePointCount);

// (device − reference) / reference · 100; none for a reference speed of 0 or a result that is
// not finite.
std::optional<double> Deviation(double referenceSpeed, double deviceSpeed);

enum class Verdict { kNone, kFit, kUnfit, kUndecided };

// Fit when |deviation| rounded to kDeviationDecimals is within the limit; none without a
// deviation or a limit.
Verdict PointVerdict(std::optional<double> deviation, std::optional<float> limit);

// How the deviations are judged: the decision rule and each point's expanded uncertainty in
// percent (none where it is not known).
struct Judgement {
    DecisionRule rule = DecisionRule::kSimpleAcceptance;
    std::array<std::optional<double>, kPointsPerCalibration> expanded{};

    bool operator==(const Judgement&) const = default;
};

// The verdict under `rule`, on the deviation and U as shown (kDeviationDecimals). Simple
// acceptance is PointVerdict; the guard band needs U, and is undecided without it.
Verdict JudgeDeviation(std::optional<double> deviation, std::optional<double> expanded,
                       std::optional<float> limit, DecisionRule rule);

// "годен", "не годен", "не определено", or empty.
std::string_view VerdictText(Verdict verdict);

enum class DeviceVerdict {
    kNone,        // no limit set
    kFit,         // all five points within the limit
    kUnfit,       // some point beyond it
    kIncomplete,  // none beyond, but not all five points have a deviation
    kUndecided,   // all five compared, none beyond, some undecided under the guard band
};

enum class NoSuggestion {
    kNone,           // there is a suggestion
    kTooFewPoints,   // not all five points are compared
    kNoCoefficient,  // the device's coefficient is 0 (not read) or not finite
    kZeroSpeeds,     // Σ dev² is 0
    kNoFit,          // the factor is not a positive finite number, or Kv′ is no float
};

struct PointAssessment {
    std::optional<double> deviation;  // %, as computed, none without both captures
    std::optional<double> expanded;   // U of the deviation, %
    Verdict verdict = Verdict::kNone;
    std::optional<double> correctedDeviation;  // with the suggested coefficient
    Verdict correctedVerdict = Verdict::kNone;

    bool operator==(const PointAssessment&) const = default;
};

struct CalibrationAssessment {
    std::optional<float> limit;
    std::array<PointAssessment, kPointsPerCalibration> points{};
    DeviceVerdict verdict = DeviceVerdict::kNone;
    // Kv′ = Kv · Σ(ref·dev) / Σ(dev²) over the five points, rounded to single precision as the
    // meter would store it; the corrected deviations use this rounded value.
    std::optional<float> suggestedCoefficient;
    NoSuggestion noSuggestion = NoSuggestion::kNone;
    DeviceVerdict correctedVerdict = DeviceVerdict::kNone;  // none without a suggestion

    bool operator==(const CalibrationAssessment&) const = default;
};

// Judges the compared points of the store. `speedCoefficient` is Kv as read from the device
// (register 50; 0 while not read). The deviations the suggestion would leave are judged with
// the same U.
CalibrationAssessment AssessCalibration(const CalPoints& points, std::int32_t devicePointCount,
                                        std::int32_t referencePointCount, float speedCoefficient,
                                        std::optional<float> limit,
                                        const Judgement& judgement = {});

// The line under the table: "Прибор годен", "Прибор не годен", "Прибор проверен не во всех
// пяти точках", "Соответствие прибора не определено", or empty without a limit.
std::string_view DeviceVerdictText(DeviceVerdict verdict);

// The same for the deviations after the suggested change: "После коррекции: прибор годен", ...
std::string_view CorrectedVerdictText(DeviceVerdict verdict);

// "Предлагаемый коэффициент скорости: 1,0234", or "Коэффициент скорости не предлагается: "
// and why.
MarkedText SuggestionText(const CalibrationAssessment& assessment, std::string_view separator);

// The reason part of the line without a suggestion; empty when there is one.
std::string_view NoSuggestionText(NoSuggestion reason);

// A row of the deviations the suggested coefficient would leave, in kCorrectionColumns order.
using CorrectionRow = std::array<std::string, kCorrectionColumns.size()>;

// The point number, the corrected deviation with kDeviationDecimals and its verdict; empty but
// for the number where there is none.
std::array<CorrectionRow, kPointsPerCalibration> CorrectionRows(
    const CalibrationAssessment& assessment, std::string_view separator);

}  // namespace deln
