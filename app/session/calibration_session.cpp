/*
 * Keeps the state of one calibration and passes it to free functions that do the calculating.
 * Replies come in through AcceptDevicePoint and AcceptReferencePoint, and both end in TakeOutcome,
 * which stores the progress and tells the views. Analyse leaves the model speeds that Rows shows;
 * Assessment judges the points, and ApplyCoefficient turns its suggestion into a pending edit. The
 * point counts live in the two meters' records, not here, so Rows and Assessment follow whatever
 * those records hold when called.
 */
#include "app/session/calibration_session.h"

#include <stdexcept>

#include "app/session/meter_line.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "link/registers.h"

namespace deln {

CalibrationSession::CalibrationSession(MeterLine& device, MeterLine& reference, QObject* parent)
    : QObject(parent), device_(device), reference_(reference), progress_(ProgressFor(0)) {}

void CalibrationSession::Reset() {
    // All the state is reset before the first signal goes out, so a slot that asks for Rows or
    // Assessment already sees the fresh start. The permitted error is not part of it and outlives
    // the reset.
    progress_ = ResetCalibration(device_.Record(), reference_.Record());
    modelSpeeds_ = {};
    pointsCoefficient_.reset();
    for (int series : {series::kReference, series::kDevice, series::kModel, series::kUnused}) {
        Q_EMIT seriesCleared(series);
    }
    Q_EMIT progressChanged(progress_);
    Q_EMIT changed();
}

void CalibrationSession::TakeOutcome(const PointOutcome& outcome) {
    // Keeps the first non-zero coefficient seen once the device has a point. If 0 was held and the
    // record now says 1.02, 1.02 is taken; a later 1.05 is ignored until Reset. Reference points
    // pass here too, but cannot set it while the device's count is 0.
    if (device_.Record().pointCount != 0 && pointsCoefficient_.value_or(0) == 0) {
        pointsCoefficient_ = device_.Record().speedCoefficient;
    }
    if (outcome.added) {
        Q_EMIT pointAdded(*outcome.added);
        Q_EMIT changed();
    }
    if (outcome.progress) {
        progress_ = *outcome.progress;
        Q_EMIT progressChanged(progress_);
    }
}

PointOutcome CalibrationSession::AcceptDevicePoint(const LastPoint& reply,
                                                   std::string_view separator) {
    // The deln:: prefix is needed: inside the class the bare name finds this method, which hides
    // the free function.
    PointOutcome outcome = deln::AcceptDevicePoint(points_, device_.Record(), reply, separator);
    TakeOutcome(outcome);
    return outcome;
}

PointOutcome CalibrationSession::AcceptReferencePoint(const LastPoint& reply,
                                                      std::string_view separator) {
    PointOutcome outcome = deln::AcceptReferencePoint(points_, reference_.Record(),
                                                      device_.Record(), reply, separator);
    TakeOutcome(outcome);
    return outcome;
}

std::optional<std::string> CalibrationSession::CaptureRefusal() const {
    return deln::CaptureRefusal(device_.Record());
}

void CalibrationSession::MarkCapturePending() {
    deln::MarkCapturePending(device_.Record(), reference_.Record());
}

AnalysisResult CalibrationSession::Analyse(std::string_view separator) {
    AnalysisIo io;
    io.compositionCell = [this](int row) { return device_.ValueText({Grid::Composition, row}); };
    io.parameterCell = [this](int row) { return device_.ValueText({Grid::Parameters, row}); };
    io.clearSeries = [this](int series) { Q_EMIT seriesCleared(series); };
    io.addPoint = [this](const ChartPoint& point) { Q_EMIT pointAdded(point); };
    AnalysisResult result = RunComparativeAnalysis(io, points_, model_, device_.Record(),
                                                   reference_.Record(), separator);
    // When no model was drawn, the speeds of an earlier analysis stay in the table.
    if (result.modelDrawn) {
        modelSpeeds_ = result.modelSpeeds;
        Q_EMIT changed();
    }
    return result;
}

void CalibrationSession::SetPermittedError(const std::string& text, std::string_view separator) {
    try {
        limit_ = ParsePermittedError(text, separator);
    } catch (...) {
        // A text that sets no limit leaves none behind; the error goes on to be shown.
        limit_.reset();
        // Sent before the rethrow, as nothing after the throw runs and the table would keep
        // showing verdicts for the old limit.
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

std::array<PointRow, kPointsPerCalibration> CalibrationSession::Rows(
    std::string_view separator) const {
    return PointTable(points_, device_.Record().pointCount, reference_.Record().pointCount,
                      modelSpeeds_, limit_, std::string(separator));
}

float CalibrationSession::PointsCoefficient() const {
    // A held 0 counts as unknown, just like nothing held; both fall back to the coefficient the
    // device has now.
    return pointsCoefficient_.value_or(0) != 0 ? *pointsCoefficient_
                                               : device_.Record().speedCoefficient;
}

CalibrationAssessment CalibrationSession::Assessment() const {
    return AssessCalibration(points_, device_.Record().pointCount, reference_.Record().pointCount,
                             PointsCoefficient(), limit_);
}

void CalibrationSession::ApplyCoefficient(std::string_view separator) {
    const CalibrationAssessment a = Assessment();
    // The text thrown is built from the same assessment, so it gives the reason that this very
    // check found.
    if (!a.suggestedCoefficient) {
        throw TextError(SuggestionText(a, separator));
    }
    device_.SetEdit({Grid::Parameters, param_row::kSpeedCoefficient},
                    FloatToShortestText(*a.suggestedCoefficient, separator), EditOrigin::Applied);
    // Emitted only after SetEdit has returned; a refusal above throws first and emits nothing.
    Q_EMIT coefficientApplied();
}

}  // namespace deln
