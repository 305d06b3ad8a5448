#pragma once

// A chart line whose points keep ascending x and each keep a colour of their own.
//
// QLineSeries joins points in insertion order, and its per-point colours are kept by index:
// insert() does not shift them and clear() does not remove them. So the points and their colours
// live here, and every change hands the series the whole list and the whole colour map.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

class QValueAxis;
class QXYSeries;

namespace deln {

class ChartSeries {
  public:
    explicit ChartSeries(QXYSeries* series) : series_(series) {}

    // Inserted after every point with x not greater than its own. A point with a non-finite
    // coordinate is left out: the line has a gap rather than a point in a wrong place.
    void add(double x, double y, QColor colour);
    void clear();

    QXYSeries* series() const { return series_; }
    const QList<QPointF>& points() const { return points_; }
    const QList<QColor>& colours() const { return colours_; }

  private:
    void redraw();

    QXYSeries* series_;
    QList<QPointF> points_;
    QList<QColor> colours_;
};

// A value as `axis` writes its labels: the precision of its "%.Nf" label format, the locale's
// decimal separator.
QString AxisText(const QValueAxis* axis, double value);

// A Windows colour value 0x00BBGGRR.
QColor FromColourRef(unsigned value);

}  // namespace deln
