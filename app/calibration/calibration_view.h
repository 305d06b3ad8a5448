#pragma once

// The calibration's view: the chart and the table of captured points, the verdict against the
// permitted error and the suggested speed coefficient, all shown from the session's calibration,
// which it observes. The captures themselves are requests on the two lines and stay with the
// window.
//
// The chart and the table cost start-up time and are only shown in the calibration view, so
// they are built when first needed: when the view is shown or a point is drawn. A series that
// was never built has no points, so clearing it needs nothing built.

#include <QRect>
#include <functional>
#include <memory>
#include <string>

#include "calib/points.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace deln {

class CalibrationChart;
class CalibrationSession;
class MeterLine;
class StringGrid;

class CalibrationView {
  public:
    // `device` is the device's line, whose pending coefficient the suggestion's line mentions.
    CalibrationView(QWidget* client, QObject* chartMouseFilter, CalibrationSession& calibration,
                    const MeterLine& device);
    ~CalibrationView();

    // The chart and table, built on the first call.
    CalibrationChart& Chart();
    const CalibrationChart& Chart() const;
    StringGrid& Table();
    bool Built() const { return chart_ != nullptr; }
    // Called once the widgets exist, so the window can name them.
    void SetOnBuilt(std::function<void()> onBuilt) { onBuilt_ = std::move(onBuilt); }
    // The window's error display, for what the engineer does in the view.
    void SetGuard(std::function<void(const std::function<void()>&)> guard) {
        guard_ = std::move(guard);
    }

    // The table, the verdicts and the suggestion, afresh.
    void ShowTable();

    // Shows the chart with its read-out, the table, the verdicts and the suggestion under the
    // meters, `width` × `height` from `top`. Returns the place left for the composition grid.
    QRect Place(int top, int width, int height);

    QLineEdit* permittedError = nullptr;
    QPushButton* apply = nullptr;
    StringGrid* correction = nullptr;  // the deviations the suggestion would leave
    QComboBox* rule = nullptr;         // the decision rule
    StringGrid* asFound = nullptr;     // the run before the adjustment, in the correction's place

  private:
    void Build();
    // Place's left column: the run, the rule, the capture's status, the chart and its read-out.
    void PlaceChart(int top, int height);
    // Place's right column: the table, the verdicts, the suggestion and the deviations after
    // the change. Returns the place left for the composition grid.
    QRect PlaceResults(int top, int width, int height);
    void ClearSeries(int series);
    void AddPoint(const ChartPoint& point);
    void ShowAssessment();
    // The run's caption and, after an adjustment, the run before it.
    void ShowAsFound();
    // How the flow or the capture under way goes, and the rule.
    void ShowCapture();
    // Runs an action of the engineer's through the window's error display.
    void Guarded(const std::function<void()>& action);

    QWidget* client_;
    QObject* mouseFilter_;
    CalibrationSession& calibration_;
    const MeterLine& device_;
    std::unique_ptr<CalibrationChart> chart_;
    StringGrid* table_ = nullptr;
    QLabel* limitLabel_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* suggestion_ = nullptr;
    QLabel* correctedVerdict_ = nullptr;
    QLabel* runCaption_ = nullptr;
    QLabel* captureStatus_ = nullptr;
    QLabel* ruleLabel_ = nullptr;
    bool placed_ = false;  // shown in the calibration view
    std::function<void()> onBuilt_;
    std::function<void(const std::function<void()>&)> guard_;
};

}  // namespace deln
