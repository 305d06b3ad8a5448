#pragma once

// The calibration: the chart and the table of captured points, the comparative analysis, and
// starting over. It works on the window's point store and both meters' records; the captures
// themselves are requests on the two lines and stay with the window.
//
// The chart and the table cost start-up time and are only shown in the calibration view, so
// they are built when first needed: when the view is shown or a point is drawn. A series that
// was never built has no points, so clearing it needs nothing built.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calib/analysis.h"
#include "calib/model.h"
#include "calib/points.h"
#include "calib/table.h"
#include "link/device_data.h"

class QObject;
class QWidget;

namespace deln {

class CalibrationChart;
class StringGrid;

class CalibrationView {
  public:
    CalibrationView(QWidget* client, QObject* chartMouseFilter, CalPoints& points,
                    DeviceData& device, DeviceData& reference);
    ~CalibrationView();

    // The chart and table, built on the first call.
    CalibrationChart& Chart();
    StringGrid& Table();
    bool Built() const { return chart_ != nullptr; }
    // Called once the widgets exist, so the window can name them.
    void SetOnBuilt(std::function<void()> onBuilt) { onBuilt_ = std::move(onBuilt); }

    void ClearSeries(int series);
    void AddPoint(const ChartPoint& point);
    // The model speeds of the last analysis are dropped with the points they belonged to.
    void ForgetModel();
    // The point table as the captures and the last analysis left it.
    std::array<CalibrationRow, kPointsPerCalibration> Rows() const;
    void ShowTable();

    // The comparative analysis on the composition and parameter cells; the chart and the table
    // show its result.
    AnalysisResult Analyse(const std::function<std::string(int)>& compositionCell,
                           const std::function<std::string(int)>& parameterCell,
                           ModelInputs& model);

    // The chart, the table and the read-out under the meters, `width` × `height` from `top`.
    void Place(int top, int width, int height);

  private:
    void Build();

    QWidget* client_;
    QObject* mouseFilter_;
    CalPoints& points_;
    DeviceData& device_;
    DeviceData& reference_;
    std::unique_ptr<CalibrationChart> chart_;
    StringGrid* table_ = nullptr;
    std::function<void()> onBuilt_;
    // The model speed of each point from the last analysis that drew the model.
    std::array<std::optional<double>, kPointsPerCalibration> modelSpeeds_{};
};

}  // namespace deln
