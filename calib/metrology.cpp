/*
 * Reduces repeated readings to a mean and deviation, judges whether the latest readings are
 * steady, combines the uncertainty contributions of a point and picks a verdict. MeanAndDeviation
 * yields the statistics that BudgetOf takes for the reference and the device. The budget is worked
 * out in double but Decide takes ShownDecimal, so the expanded figure has to be put into decimal
 * form between the two. No state is kept between calls.
 */
#include "calib/metrology.h"

#include <algorithm>
#include <cmath>

#include "link/text.h"

namespace deln {

namespace {

bool Finite(double value) {
    return std::isfinite(value);
}

// A standard uncertainty in percent of `of`.
double Relative(double u, double of) {
    return u / std::abs(of) * 100;
}

}  // namespace

std::optional<ReadingStats> MeanAndDeviation(std::span<const double> values) {
    if (values.empty() || !std::all_of(values.begin(), values.end(), Finite)) {
        return std::nullopt;
    }
    const auto n = static_cast<double>(values.size());
    double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    const double mean = sum / n;
    double squares = 0;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    // A single reading would divide by n − 1 = 0. Its deviation is set to 0, so it adds no
    // repeatability in BudgetOf.
    const double deviation = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
    return ReadingStats{mean, deviation, static_cast<int>(values.size())};
}

// Expects the readings oldest first, since it walks back from the last one and stops at the first
// that is old enough. With a window of 10 and readings at 0, 4, 9 and 13 s, the start is 3 s, so
// the walk takes all four and covers 13 s. Without the one at 0 it would cover 9 s and not count
// as settled.
Settling SettlingOf(std::span<const TimedReading> readings, double window, double tolerance) {
    Settling result;
    if (readings.empty()) {
        return result;
    }
    const double now = readings.back().seconds;
    const double from = now - window;
    double low = readings.back().speed;
    double high = low;
    double sum = 0;
    int count = 0;
    double first = now;
    // Back to the reading in force when the window began: readings come at the poll's pace,
    // never exactly a window apart.
    for (auto it = readings.rbegin(); it != readings.rend(); ++it) {
        low = std::min(low, it->speed);
        high = std::max(high, it->speed);
        sum += it->speed;
        ++count;
        first = it->seconds;
        if (it->seconds <= from) {
            break;
        }
    }
    result.covered = now - first;
    const double mean = sum / count;
    // A zero or non-finite mean leaves the spread empty, and then only a window of 0 or less can
    // settle.
    if (mean != 0 && Finite(mean)) {
        result.spread = (high - low) / std::abs(mean) * 100;
    }
    result.settled =
        window <= 0 || (result.spread && result.covered >= window && *result.spread <= tolerance);
    return result;
}

std::optional<UncertaintyBudget> BudgetOf(const BudgetInputs& in) {
    if (in.reference.mean == 0 || in.device.mean == 0 || in.reference.count < 1 ||
        in.device.count < 1) {
        return std::nullopt;
    }
    UncertaintyBudget b;
    // Half a display step taken as the bound of a rectangular distribution: a step of 0.001 gives
    // 0.001 / 3.464, about 0.00029 m/s. The same figure serves both instruments, each relative to
    // its own mean.
    const double resolution = in.resolution / (2 * std::sqrt(3.0));
    b.reference = in.referenceError / std::sqrt(3.0);
    b.referenceRepeatability =
        Relative(in.reference.deviation / std::sqrt(in.reference.count), in.reference.mean);
    b.deviceRepeatability =
        Relative(in.device.deviation / std::sqrt(in.device.count), in.device.mean);
    b.referenceResolution = Relative(resolution, in.reference.mean);
    b.deviceResolution = Relative(resolution, in.device.mean);
    b.combined = std::sqrt(
        b.reference * b.reference + b.referenceRepeatability * b.referenceRepeatability +
        b.deviceRepeatability * b.deviceRepeatability +
        b.referenceResolution * b.referenceResolution + b.deviceResolution * b.deviceResolution);
    b.coverage = kCoverageFactor;
    b.expanded = b.coverage * b.combined;
    // An infinity or NaN in any contribution carries through the sum of squares, so this one check
    // covers them all.
    if (!Finite(b.expanded)) {
        return std::nullopt;
    }
    return b;
}

Decision Decide(DecisionRule rule, const ShownDecimal& size, const ShownDecimal& expanded,
                const ShownDecimal& limit) {
    if (rule == DecisionRule::kSimpleAcceptance) {
        return size <= limit ? Decision::kFit : Decision::kUnfit;
    }
    // With a limit of 1.50 and an expanded uncertainty of 0.30, sizes up to 1.20 are fit, those
    // above 1.80 unfit, and those from 1.21 to 1.80 undecided. The uncertainty is added to the
    // limit rather than subtracted from the size because ShownDecimal holds magnitudes and has no
    // subtraction.
    if (size + expanded <= limit) {
        return Decision::kFit;
    }
    if (size > limit + expanded) {
        return Decision::kUnfit;
    }
    return Decision::kUndecided;
}

std::string_view RuleText(DecisionRule rule) {
    return rule == DecisionRule::kSimpleAcceptance ? DELN_TR_NOOP("deln", "простое принятие")
                                                   : DELN_TR_NOOP("deln", "с защитной полосой");
}

std::string_view DecisionText(Decision decision) {
    switch (decision) {
        case Decision::kFit:
            return DELN_TR_NOOP("deln", "годен");
        case Decision::kUnfit:
            return DELN_TR_NOOP("deln", "не годен");
        case Decision::kUndecided:
            return DELN_TR_NOOP("deln", "не определено");
    }
    return {};
}

}  // namespace deln
