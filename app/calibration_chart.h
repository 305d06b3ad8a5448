#pragma once

// The calibration chart: overheat across, speed up, four line series named for what they show,
// fixed axis ranges, and the read-out of the axis values under the mouse.

#include <QPoint>
#include <array>
#include <memory>

#include "app/chart_series.h"
#include "calib/points.h"

class QChartView;
class QLabel;
class QLineSeries;
class QObject;
class QWidget;

namespace deln {

class CalibrationChart {
  public:
    // Built hidden on `client`; `mouseFilter` receives the mouse moves over the plot.
    CalibrationChart(QWidget* client, QObject* mouseFilter);
    ~CalibrationChart();

    // The series by the number a calibration rule gives it (series::kReference, ...).
    ChartSeries& Of(int series);
    void Clear(int series) { Of(series).clear(); }
    void Add(const ChartPoint& point);

    // Writes the axis values under `at` (the view's pixels) into the read-out; nothing outside
    // the plot area.
    void ShowReadout(QPoint at);
    // Points an engineer can see at the calibration view's size.
    void LargeMarkers();

    QChartView* view;
    QLineSeries* reference;   // Series1: the reference points
    QLineSeries* device;      // Series2: the device points, then the comparison points
    QLineSeries* model;       // Series3: the model curve
    QLineSeries* unused;      // Series4: only ever cleared
    QLabel* speedReadout;     // Label28
    QLabel* overheatReadout;  // Label27

  private:
    std::array<std::unique_ptr<ChartSeries>, 4> series_;  // by series number - 1
};

}  // namespace deln
