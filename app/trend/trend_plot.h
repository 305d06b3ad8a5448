#pragma once

// The trend's lines, painted straight onto the chart's plot area. Qt Charts' own line series
// rebuilds a stroked outline of every line for hit-testing each time its points change, which
// at a redraw a second costs ten times what drawing does; these lines are only ever looked at,
// so they are kept as decimated points and painted as plain polylines.

#include <QColor>
#include <QGraphicsItem>
#include <QPolygon>
#include <vector>

#include "trend/decimate.h"

class QChart;
class QValueAxis;

namespace deln {

class TrendPlot final : public QGraphicsItem {
  public:
    // Lines for `count` series over `chart`'s plot area; the item is the chart's child.
    TrendPlot(QChart* chart, std::size_t count);

    // Series `s` is drawn in `colour` against `axis` (its range is read at each paint).
    void SetSeries(std::size_t s, QColor colour, const QValueAxis* axis);
    // The points of series `s`: x in the pixel columns of the width decimated to, y its value
    // (NaN a break). Fill it, then call Decimated.
    std::vector<TrendPoint>& Points(std::size_t s) { return lines_[s].points; }
    const std::vector<TrendPoint>& Points(std::size_t s) const { return lines_[s].points; }
    // The lines were decimated to `width` columns; repaint them.
    void Decimated(int width);
    int Width() const { return width_; }
    // The chart's plot area moved or changed its size.
    void SetArea(const QRectF& area);
    const QRectF& Area() const { return area_; }

    QRectF boundingRect() const override { return area_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    struct Line {
        std::vector<TrendPoint> points;
        QColor colour;
        const QValueAxis* axis = nullptr;
    };

    std::vector<Line> lines_;
    int width_ = 1;
    QRectF area_;
    QPolygon run_;  // the stretch being painted, kept for its memory
};

}  // namespace deln
