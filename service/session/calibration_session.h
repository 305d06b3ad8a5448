#pragma once

// The calibration as the session holds it, with no widgets: the captured points of both meters,
// what the last analysis fed the model and what it computed, the permitted error, and the
// coefficient the points were taken with; the conditions of a capture, the capture under way
// and the spread of each point's readings; and, once an adjustment has been written, the run
// before it. The calibration view observes it; its one reset starts everything over.

#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calib/analysis.h"
#include "calib/assessment.h"
#include "calib/capture.h"
#include "calib/model.h"
#include "calib/points.h"
#include "calib/report.h"
#include "calib/table.h"

namespace deln {

class MeterLine;

class CalibrationSession : public QObject {
    Q_OBJECT

  public:
    CalibrationSession(MeterLine& device, MeterLine& reference, QObject* parent = nullptr);

    CalPoints& Points() { return points_; }
    const CalPoints& Points() const { return points_; }
    ModelInputs& Model() { return model_; }

    // Starts the points over: both point counts 0, both captures closed, every series of the
    // chart emptied and the model's speeds dropped. The stored values stay, and so do the run
    // before an adjustment and a written adjustment: reading the meter again (F1) after writing
    // the coefficient is part of adjusting it.
    void Reset();
    // Reset, and the run before an adjustment and the adjustment forgotten: the calibration
    // starts afresh, perhaps on another meter.
    void StartOver();

    // --- How points are taken and judged
    void SetConditions(const CaptureConditions& conditions);
    const CaptureConditions& Conditions() const { return conditions_; }
    // Seconds on a steady clock; tests set their own.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Starts a capture under conditions that are not Immediate(); false when they are (the
    // window then sends its requests as always) or a capture is under way.
    bool BeginCapture();
    bool Capturing() const { return capture_.has_value(); }
    // A second of the capture passed without a reply: it may give up.
    void CaptureTick();
    // Esc: the capture under way ends with no point.
    void CancelCapture();
    // What the view says of the flow or of the capture under way; empty when nothing.
    MarkedText CaptureStatus(std::string_view separator) const;
    // Each compared point's budget; none without a stated reference error.
    PointBudgets Budgets() const;

    // --- Before and after an adjustment
    // The suggested coefficient has been written and the meter holds it: a run after the
    // adjustment may start.
    bool AsLeftAvailable() const { return adjustmentWritten_; }
    // The points so far become the run before the adjustment (the first such run stays) and
    // five new points are taken. Throws when no adjustment has been written.
    void StartAsLeft(std::string_view separator);
    // Whether the points are taken after an adjustment, and the run before it.
    bool AsLeft() const { return asFound_.has_value(); }
    const std::optional<ReportRun>& AsFound() const { return asFound_; }

    // A register-52 reply of each meter; returns the texts of its last-point edits.
    PointOutcome AcceptDevicePoint(const LastPoint& reply, std::string_view separator);
    PointOutcome AcceptReferencePoint(const LastPoint& reply, std::string_view separator);
    // Nothing when a capture may start; else the caption to show instead.
    std::optional<std::string> CaptureRefusal() const;
    void MarkCapturePending();
    const Progress& CurrentProgress() const { return progress_; }

    // The comparative analysis on the device's values (held, overlaid with pending edits).
    AnalysisResult Analyse(std::string_view separator);

    // The permitted error as typed; an empty text sets none. Anything else that is not a number
    // above 0 sets none and throws with a text that names the field.
    void SetPermittedError(const std::string& text, std::string_view separator);
    std::optional<float> PermittedError() const { return limit_; }

    // The point table as the captures, the last analysis and the permitted error leave it.
    std::array<PointRow, kPointsPerCalibration> Rows(std::string_view separator) const;
    // The captured points judged against the permitted error, with the suggested coefficient.
    CalibrationAssessment Assessment() const;
    // The suggested coefficient becomes a pending edit of the device's "Коеф скорости"; nothing
    // is sent. Throws, saying why, when there is no suggestion.
    void ApplyCoefficient(std::string_view separator);

  Q_SIGNALS:
    void seriesCleared(int series);
    void pointAdded(const deln::ChartPoint& point);
    void progressChanged(const deln::Progress& progress);
    // The points, the model's speeds or the permitted error changed: the table and the verdicts
    // are to be shown afresh.
    void changed();
    // The suggested coefficient went into the device's cell.
    void coefficientApplied();
    // A capture began, moved on or ended; or the flow's settling changed.
    void captureChanged();
    void conditionsChanged();

  private:
    void TakeOutcome(const PointOutcome& outcome);
    // A capture that is done becomes the point; returns the outcomes of the reference and the
    // device, shown on their lines.
    std::optional<std::pair<PointOutcome, PointOutcome>> TakeCapture(std::string_view separator);
    double Now() const { return clock_(); }
    Judgement CurrentJudgement() const;
    void WatchAdjustment(std::uint8_t reg);
    // The coefficient the points were taken with: the device's when its first point came, as a
    // coefficient written later does not apply to points already taken.
    float PointsCoefficient() const;

    MeterLine& device_;
    MeterLine& reference_;
    CalPoints points_{};
    ModelInputs model_;
    std::array<std::optional<double>, kPointsPerCalibration> modelSpeeds_{};
    std::optional<float> limit_;
    std::optional<float> pointsCoefficient_;
    Progress progress_;
    CaptureConditions conditions_;
    std::function<double()> clock_;
    SpeedHistory history_;
    std::optional<PointCapture> capture_;
    MarkedText captureEnd_;  // why the last capture ended with no point
    // The spread of each point's readings; none for a point of one reply of each meter.
    std::array<std::optional<std::pair<ReadingStats, ReadingStats>>, kPointsPerCalibration>
        spreads_{};
    std::optional<float> applied_;  // the suggestion put into the cell, until written
    bool adjustmentWritten_ = false;
    std::optional<ReportRun> asFound_;
};

}  // namespace deln
