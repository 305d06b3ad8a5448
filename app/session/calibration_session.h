#pragma once

// The calibration as the session holds it, with no widgets: the captured points of both meters,
// what the last analysis fed the model and what it computed, the permitted error, and the
// coefficient the points were taken with. The calibration view observes it; its one reset
// starts everything over.

#include <QObject>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calib/analysis.h"
#include "calib/assessment.h"
#include "calib/model.h"
#include "calib/points.h"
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

    // Starts the calibration over: both point counts 0, both captures closed, every series of
    // the chart emptied and the model's speeds dropped. The stored values stay.
    void Reset();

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

  private:
    void TakeOutcome(const PointOutcome& outcome);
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
};

}  // namespace deln
