/*
 * Runs one calibration over two meter lines, the device and the reference. Replies enter through
 * AcceptDevicePoint and AcceptReferencePoint, which record them and, while a capture runs, feed it
 * until TakeCapture turns its result into a pair of points. Rows, Assessment and Budgets are
 * worked out afresh on each call from the points, the lines' records and the conditions, so
 * changed() is the cue to read them again. An adjustment goes in a fixed order: ApplyCoefficient,
 * a device reply holding that value, then StartAsLeft.
 */
#include "service/session/calibration_session.h"

#include <QElapsedTimer>
#include <memory>
#include <stdexcept>

#include "link/errors.h"
#include "link/numtext.h"
#include "link/registers.h"
#include "service/session/meter_line.h"

namespace deln {

namespace {

// Thrown by StartAsLeft as long as no reply has confirmed the applied coefficient.
constexpr const char* kNoAdjustment =
    DELN_TR_NOOP("deln",
                 "Калибровка после регулировки: предлагаемый коэффициент ещё не записан "
                 "в прибор");

}  // namespace

CalibrationSession::CalibrationSession(MeterLine& device, MeterLine& reference, QObject* parent)
    : QObject(parent), device_(device), reference_(reference), progress_(ProgressFor(0)) {
    // The lambda shares ownership of the timer, which therefore lives as long as clock_. Times are
    // seconds since construction: 1500 ms reads as 1.5.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    clock_ = [steady] { return static_cast<double>(steady->elapsed()) / 1000.0; };
    connect(&device_, &MeterLine::replied, this,
            [this](const DecodeResult& result) { WatchAdjustment(result.reg); });
}

// Clears what belongs to one run of points. The adjustment state, the permitted error, the
// conditions and the reference history stay, which lets StartAsLeft use this between two runs.
// Signals go out last, so slots find everything already cleared.
void CalibrationSession::Reset() {
    progress_ = ResetCalibration(device_.Record(), reference_.Record());
    modelSpeeds_ = {};
    pointsCoefficient_.reset();
    spreads_ = {};
    capture_.reset();
    captureEnd_ = {};
    for (int series : {series::kReference, series::kDevice, series::kModel, series::kUnused}) {
        Q_EMIT seriesCleared(series);
    }
    Q_EMIT progressChanged(progress_);
    Q_EMIT captureChanged();
    Q_EMIT changed();
}

// Also forgets the as-found run and any adjustment, before Reset() emits, so slots never see them
// beside an empty run.
void CalibrationSession::StartOver() {
    asFound_.reset();
    applied_.reset();
    adjustmentWritten_ = false;
    Reset();
}

void CalibrationSession::SetConditions(const CaptureConditions& conditions) {
    conditions_ = conditions;
    Q_EMIT conditionsChanged();
    Q_EMIT captureChanged();
    Q_EMIT changed();
}

// Returns false when the conditions need no capture or one is already running; the running one is
// not disturbed. The ending text of the previous capture is dropped, or CaptureStatus would show
// it again later.
bool CalibrationSession::BeginCapture() {
    if (conditions_.Immediate() || capture_) {
        return false;
    }
    captureEnd_ = {};
    capture_.emplace(conditions_, Now());
    Q_EMIT captureChanged();
    return true;
}

void CalibrationSession::CaptureTick() {
    if (!capture_) {
        return;
    }
    capture_->Tick(Now());
    if (capture_->CurrentPhase() == PointCapture::Phase::kGaveUp) {
        // The final status has to be read before the capture is destroyed; CaptureStatus shows it
        // from captureEnd_ afterwards.
        captureEnd_ = capture_->Status(Now());
        capture_.reset();
    }
    Q_EMIT captureChanged();
}

void CalibrationSession::CancelCapture() {
    if (!capture_) {
        return;
    }
    capture_.reset();
    captureEnd_ = MarkedText{capture_text::kCancelled, {}};
    Q_EMIT captureChanged();
}

// A running capture speaks first, then the way the last one ended, and only then the settling of
// the reference flow. An ending stays shown until the next BeginCapture or Reset.
MarkedText CalibrationSession::CaptureStatus(std::string_view separator) const {
    if (capture_) {
        return capture_->Status(Now());
    }
    if (!captureEnd_.empty()) {
        return captureEnd_;
    }
    return SettlingText(history_.Over(conditions_.settlingTime, conditions_.settlingTolerance),
                        conditions_.settlingTime, separator);
}

// Called after each reply fed to the capture. Gives nothing while it still waits or when it gave
// up; otherwise ends it and records both points, the reference in `first` and the device in
// `second`.
std::optional<std::pair<PointOutcome, PointOutcome>> CalibrationSession::TakeCapture(
    std::string_view separator) {
    if (!capture_) {
        return std::nullopt;
    }
    if (capture_->CurrentPhase() == PointCapture::Phase::kGaveUp) {
        captureEnd_ = capture_->Status(Now());
        capture_.reset();
        Q_EMIT captureChanged();
        return std::nullopt;
    }
    const std::optional<CapturedPoint> taken = capture_->Taken();
    if (!taken) {
        Q_EMIT captureChanged();
        return std::nullopt;
    }
    // Ended before the outcomes are announced, so slots on those signals see no capture under way.
    capture_.reset();
    // Index of the point being taken, read before the accept calls are handed the record that
    // holds the count.
    const auto k = static_cast<std::size_t>(device_.Record().pointCount);
    deln::MarkCapturePending(device_.Record(), reference_.Record());
    std::pair<PointOutcome, PointOutcome> outcomes;
    outcomes.first = deln::AcceptReferencePoint(points_, reference_.Record(), device_.Record(),
                                                taken->reference, separator);
    TakeOutcome(outcomes.first);
    outcomes.second = deln::AcceptDevicePoint(points_, device_.Record(), taken->device, separator);
    // The spread is stored before the device outcome is announced, so slots that ask for Budgets()
    // find it. A count beyond the table stores none.
    if (k < spreads_.size()) {
        spreads_[k] = std::pair{taken->referenceSpeed, taken->deviceSpeed};
    }
    TakeOutcome(outcomes.second);
    reference_.ShowPoint(outcomes.first.speedText, outcomes.first.overheatText);
    device_.ShowPoint(outcomes.second.speedText, outcomes.second.overheatText);
    Q_EMIT captureChanged();
    Q_EMIT changed();
    return outcomes;
}

// One entry per point. An entry stays empty when no reference error is set or the point is not
// compared on both sides.
PointBudgets CalibrationSession::Budgets() const {
    PointBudgets budgets{};
    if (!conditions_.referenceError) {
        return budgets;
    }
    const DeviceData& device = device_.Record();
    const DeviceData& reference = reference_.Record();
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        if (!PointCompared(k, device.pointCount, reference.pointCount)) {
            continue;
        }
        const auto i = static_cast<std::size_t>(k);
        const auto single = [this](int slot) {
            return ReadingStats{points_[static_cast<std::size_t>(slot)], 0, 1};
        };
        // A point recorded without a capture has no stored spread; its two speeds from points_
        // then stand as single readings.
        const auto [ref, dev] = spreads_[i].value_or(
            std::pair{single(cal_slot::RefSpeed(k)), single(cal_slot::DevSpeed(k))});
        budgets[i] = BudgetOf({*conditions_.referenceError, ref, dev, kSpeedResolution});
    }
    return budgets;
}

Judgement CalibrationSession::CurrentJudgement() const {
    Judgement judgement{conditions_.rule, {}};
    const PointBudgets budgets = Budgets();
    for (std::size_t k = 0; k < budgets.size(); ++k) {
        if (budgets[k]) {
            judgement.expanded[k] = budgets[k]->expanded;
        }
    }
    return judgement;
}

// Confirms an adjustment from the device's own reply. The comparison is exact, so a value the
// device rounded does not count. Clearing applied_ makes the confirmation happen once per
// ApplyCoefficient.
void CalibrationSession::WatchAdjustment(std::uint8_t reg) {
    if (reg != reg::kSpeedCoefficient || !applied_ ||
        device_.Record().speedCoefficient != *applied_) {
        return;
    }
    applied_.reset();
    adjustmentWritten_ = true;
    Q_EMIT changed();
}

void CalibrationSession::StartAsLeft(std::string_view separator) {
    if (!adjustmentWritten_) {
        throw TextError(MarkedText{kNoAdjustment, {}});
    }
    // Only the first run is kept as found: after a second adjustment, asFound_ still holds the
    // points from before the first. It must be built before Reset(), which clears the spreads and
    // model speeds it is made from.
    if (!asFound_) {
        asFound_ = ReportRunOf(Rows(separator), Assessment(), Budgets(), separator);
    }
    adjustmentWritten_ = false;
    Reset();
}

void CalibrationSession::TakeOutcome(const PointOutcome& outcome) {
    // Keeps the coefficient the points were measured with. Zero counts as not known yet: if the
    // record holds 0 at the first point and 1.02 at the next, 1.02 is stored and later changes are
    // ignored until Reset().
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

// The reply is handled on its own first, then offered to the capture. When it completes the
// capture, the captured point's outcome is returned in its place.
PointOutcome CalibrationSession::AcceptDevicePoint(const LastPoint& reply,
                                                   std::string_view separator) {
    PointOutcome outcome = deln::AcceptDevicePoint(points_, device_.Record(), reply, separator);
    TakeOutcome(outcome);
    if (capture_) {
        capture_->Device(Now(), reply);
        if (const auto taken = TakeCapture(separator)) {
            return taken->second;
        }
    }
    return outcome;
}

PointOutcome CalibrationSession::AcceptReferencePoint(const LastPoint& reply,
                                                      std::string_view separator) {
    PointOutcome outcome = deln::AcceptReferencePoint(points_, reference_.Record(),
                                                      device_.Record(), reply, separator);
    TakeOutcome(outcome);
    const double now = Now();
    // Added before the capture sees the reply, so the history it judges includes this reading.
    // Replies outside a capture are added too, which gives CaptureStatus a settling text at any
    // time.
    history_.Add(now, static_cast<double>(reply[0]));
    if (capture_) {
        capture_->Reference(now, reply, history_);
        if (const auto taken = TakeCapture(separator)) {
            return taken->first;
        }
    } else if (conditions_.settlingTime > 0) {
        Q_EMIT captureChanged();  // the flow's settling is shown as it goes
    }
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
    // When no model was drawn, the speeds of the last drawn one stay in the table.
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
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

std::array<PointRow, kPointsPerCalibration> CalibrationSession::Rows(
    std::string_view separator) const {
    return PointTable(points_, device_.Record().pointCount, reference_.Record().pointCount,
                      modelSpeeds_, limit_, std::string(separator), CurrentJudgement());
}

// After an adjustment the record already holds the new coefficient while the points were taken
// with the old one, so the stored value wins. The record serves only when none, or 0, was stored.
float CalibrationSession::PointsCoefficient() const {
    return pointsCoefficient_.value_or(0) != 0 ? *pointsCoefficient_
                                               : device_.Record().speedCoefficient;
}

CalibrationAssessment CalibrationSession::Assessment() const {
    return AssessCalibration(points_, device_.Record().pointCount, reference_.Record().pointCount,
                             PointsCoefficient(), limit_, CurrentJudgement());
}

void CalibrationSession::ApplyCoefficient(std::string_view separator) {
    const CalibrationAssessment a = Assessment();
    if (!a.suggestedCoefficient) {
        throw TextError(SuggestionText(a, separator));
    }
    device_.SetEdit({Grid::Parameters, param_row::kSpeedCoefficient},
                    FloatToShortestText(*a.suggestedCoefficient, separator), EditOrigin::Applied);
    // Set only once SetEdit has returned, so a throw there leaves no adjustment to wait for. From
    // here WatchAdjustment looks for this value in the device's replies.
    applied_ = a.suggestedCoefficient;
    Q_EMIT coefficientApplied();
}

}  // namespace deln
