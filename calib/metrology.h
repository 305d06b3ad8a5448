#pragma once

// The arithmetic of a calibration a laboratory signs: a point as the mean of repeated readings
// with their spread, whether the flow has settled, the uncertainty budget of a point's
// deviation, and the rule that turns a deviation, its uncertainty and the permitted error into
// a verdict. Plain numbers in, plain numbers out.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "calib/decimal.h"

namespace deln {

// The mean of `values` and their experimental standard deviation (n − 1 in the denominator;
// 0 for a single value). Nothing for no values or a value that is not finite.
struct ReadingStats {
    double mean = 0;
    double deviation = 0;
    int count = 0;

    bool operator==(const ReadingStats&) const = default;
};
std::optional<ReadingStats> MeanAndDeviation(std::span<const double> values);

// A reading of the reference's speed at a moment, in seconds on any steady clock.
struct TimedReading {
    double seconds = 0;
    double speed = 0;
};

// Whether the speed has settled: over the last `window` seconds the readings, which must
// reach back the whole window (the last one at or before its start counts), spread by at most
// `tolerance` percent of their mean
// ((max − min) / |mean| · 100). `spread` is that figure over what there is; none while no
// reading has come or the mean is 0. A window of 0 s is always settled.
struct Settling {
    bool settled = false;
    std::optional<double> spread;  // %, over the readings of the window
    double covered = 0;            // seconds the readings of the window span

    bool operator==(const Settling&) const = default;
};
Settling SettlingOf(std::span<const TimedReading> readings, double window, double tolerance);

// The inputs of a point's uncertainty budget, all for the deviation in percent.
struct BudgetInputs {
    double referenceError = 0;  // the reference's stated error a, %, rectangular
    ReadingStats reference;     // the reference's readings of the point
    ReadingStats device;        // the device's
    double resolution = 0;      // the step of the speeds as shown, m/s (0.001)
};

// Each contribution as a standard uncertainty in percent of the reading, then the combined
// standard uncertainty, the coverage factor and the expanded uncertainty U = k · u.
struct UncertaintyBudget {
    double reference = 0;               // a / √3
    double referenceRepeatability = 0;  // s / √n, relative to the reference's mean
    double deviceRepeatability = 0;     // s / √n, relative to the device's mean
    double referenceResolution = 0;     // q / (2√3), relative to the reference's mean
    double deviceResolution = 0;        // q / (2√3), relative to the device's mean
    double combined = 0;                // root sum of squares
    double coverage = 2;                // k
    double expanded = 0;                // U = k · combined

    bool operator==(const UncertaintyBudget&) const = default;
};
inline constexpr double kCoverageFactor = 2;
// Nothing when a mean is 0 or a figure is not finite.
std::optional<UncertaintyBudget> BudgetOf(const BudgetInputs& inputs);

enum class DecisionRule {
    kSimpleAcceptance,  // "простое принятие": fit when |deviation| ≤ the limit
    kGuardBand,  // "с защитной полосой": fit when |deviation| + U ≤ the limit
};
enum class Decision { kFit, kUnfit, kUndecided };

// The verdict of |deviation| with its expanded uncertainty against the limit, all in percent
// and as shown: the sums are exact in decimal.
Decision Decide(DecisionRule rule, const ShownDecimal& deviation, const ShownDecimal& expanded,
                const ShownDecimal& limit);

// "простое принятие", "с защитной полосой"; "годен", "не годен", "не определено".
std::string_view RuleText(DecisionRule rule);
std::string_view DecisionText(Decision decision);

}  // namespace deln
