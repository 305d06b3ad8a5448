#pragma once

// The calibration: the chart and the table of captured points, the verdict against the permitted
// error, the suggested speed coefficient, the comparative analysis, and starting over. It works on
// the window's point store and both meters' records; the captures themselves are requests on the
// two lines and stay with the window. It also gathers the calibration's report.
//
// The chart and the table cost start-up time and are only shown in the calibration view, so
// they are built when first needed: when the view is shown or a point is drawn. A series that
// was never built has no points, so clearing it needs nothing built.

#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calib/analysis.h"
#include "calib/assessment.h"
#include "calib/model.h"
#include "calib/points.h"
#include "calib/report.h"
#include "calib/table.h"
#include "link/device_data.h"

class QDateTime;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace deln {

class CalibrationChart;
class StringGrid;

class CalibrationView {
  public:
    // `parameters` is the device's parameter grid, where a suggested coefficient goes.
    CalibrationView(QWidget* client, QObject* chartMouseFilter, CalPoints& points,
                    DeviceData& device, DeviceData& reference, StringGrid& parameters);
    ~CalibrationView();

    // The chart and table, built on the first call.
    CalibrationChart& Chart();
    StringGrid& Table();
    bool Built() const { return chart_ != nullptr; }
    // Called once the widgets exist, so the window can name them.
    void SetOnBuilt(std::function<void()> onBuilt) { onBuilt_ = std::move(onBuilt); }
    // The window's error display, for what the engineer does in the view.
    void SetGuard(std::function<void(const std::function<void()>&)> guard) {
        guard_ = std::move(guard);
    }

    void ClearSeries(int series);
    void AddPoint(const ChartPoint& point);
    // The model speeds of the last analysis are dropped with the points they belonged to.
    void ForgetModel();
    // The point table as the captures, the last analysis and the permitted error leave it.
    std::array<PointRow, kPointsPerCalibration> Rows() const;
    // The captured points judged against the permitted error, with the suggested coefficient.
    CalibrationAssessment Assessment() const;
    // The table, the verdicts and the suggestion, afresh.
    void ShowTable();
    // The calibration's report at `when`: both meters, the device's parameters and `composition`
    // as their grids show them, the points, verdicts and suggestion. The reference is named as
    // the standard once its identity has been read (`referenceKnown`).
    CalibrationReport Report(const QDateTime& when, const StringGrid& composition,
                             bool referenceKnown) const;

    // The permitted error as typed; an empty text sets none. Anything else that is not a number
    // above 0 sets none and throws with a text that names the field.
    void SetPermittedError(const std::string& text);
    std::optional<float> PermittedError() const { return limit_; }
    // Puts the suggested coefficient into the "Коеф скорости" cell as an edit; nothing is sent.
    // Throws, saying why, when there is no suggestion.
    void ApplyCoefficient();

    // The comparative analysis on the composition and parameter cells; the chart and the table
    // show its result.
    AnalysisResult Analyse(const std::function<std::string(int)>& compositionCell,
                           const std::function<std::string(int)>& parameterCell,
                           ModelInputs& model);

    // Shows the chart with its read-out, the table, the verdicts and the suggestion under the
    // meters, `width` × `height` from `top`. Returns the place left for the composition grid.
    QRect Place(int top, int width, int height);

    QLineEdit* permittedError = nullptr;
    QPushButton* apply = nullptr;
    StringGrid* correction = nullptr;  // the deviations the suggestion would leave

  private:
    void Build();
    void ShowAssessment();
    // Runs an action of the engineer's through the window's error display.
    void Guarded(const std::function<void()>& action);
    // The coefficient the points were taken with (see ShowTable).
    float PointsCoefficient() const;

    QWidget* client_;
    QObject* mouseFilter_;
    CalPoints& points_;
    DeviceData& device_;
    DeviceData& reference_;
    StringGrid& parameters_;
    std::unique_ptr<CalibrationChart> chart_;
    StringGrid* table_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* suggestion_ = nullptr;
    QLabel* correctedVerdict_ = nullptr;
    std::function<void()> onBuilt_;
    std::function<void(const std::function<void()>&)> guard_;
    // The model speed of each point from the last analysis that drew the model.
    std::array<std::optional<double>, kPointsPerCalibration> modelSpeeds_{};
    // Kept for the run.
    std::optional<float> limit_;
    // The device's coefficient when its first point came in; a coefficient written later does
    // not apply to points already taken.
    std::optional<float> pointsCoefficient_;
};

}  // namespace deln
