#pragma once

// The calibration chart: overheat across, speed up, four line series named for what they show,
// and the read-out of the axis values under the mouse.
//
// The axes keep their fixed ranges until the chart is shown in the calibration view. There they
// fit the points (a margin, round limits), a rectangle dragged with the left button zooms into
// it, and a double click or the right button returns to the fit.

#include <QPoint>
#include <QSizeF>
#include <array>
#include <memory>

#include "app/calibration/chart_series.h"
#include "calib/chart_axis.h"
#include "calib/points.h"

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QObject;
class QRectF;
class QValueAxis;
class QWidget;

namespace deln {

class CalibrationChart {
  public:
    // Built hidden on `client`; `mouseFilter` receives the mouse moves over the plot.
    CalibrationChart(QWidget* client, QObject* mouseFilter);
    ~CalibrationChart();

    // The series by the number a calibration rule gives it (series::kReference, ...).
    ChartSeries& Of(int series);
    void Clear(int series);
    void Add(const ChartPoint& point);

    // Writes the axis values under `at` (the view's pixels) into the read-out; nothing outside
    // the plot area.
    void ShowReadout(QPoint at);
    // Points an engineer can see at the calibration view's size.
    void LargeMarkers();
    // The read-out's lines with a dash for the value, before the mouse has been over the plot.
    void ReadoutPlaceholders();

    // From now on the axes fit the points, and the mouse zooms.
    void FollowPoints();
    bool FollowsPoints() const { return following_; }
    // Back to the fit of all points (the fixed ranges while there are none).
    void Refit();
    // Zooms into the rectangle `pixels` of the view, its limits rounded outwards.
    void Zoom(const QRectF& pixels);
    bool Zoomed() const { return zoomed_; }

    // A chart of the same points for the printed page, `size` in the page's units: a white
    // back, the axes fitted to the points whatever the view shows.
    std::unique_ptr<QChart> PageChart(QSizeF size) const;

    QChartView* view;
    QLineSeries* reference;   // Series1: the reference points
    QLineSeries* device;      // Series2: the device points, then the comparison points
    QLineSeries* model;       // Series3: the model curve
    QLineSeries* unused;      // Series4: only ever cleared
    QLabel* speedReadout;     // Label28
    QLabel* overheatReadout;  // Label27

  private:
    // Both axes to these ranges, labelled on their steps.
    void SetRanges(const AxisRange& across, const AxisRange& up);

    std::array<std::unique_ptr<ChartSeries>, 4> series_;  // by series number - 1
    QValueAxis* across_;                                  // overheat
    QValueAxis* up_;                                      // speed
    bool following_ = false;
    bool zoomed_ = false;
};

}  // namespace deln
