#include "app/trend/trend_plot.h"

#include <QChart>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace deln {

namespace {

// Above the chart's background and grid, as Qt Charts' own series sit.
constexpr qreal kLinesZ = 100;
// Far beyond any screen, and still far inside an int.
constexpr double kFar = 1e6;

}  // namespace

TrendPlot::TrendPlot(QChart* chart, std::size_t count) : QGraphicsItem(chart), lines_(count) {
    setZValue(kLinesZ);
    setAcceptedMouseButtons(Qt::NoButton);  // the view's mouse handling sees every event
    SetArea(chart->plotArea());
}

void TrendPlot::SetSeries(std::size_t s, QColor colour, const QValueAxis* axis) {
    lines_[s].colour = colour;
    lines_[s].axis = axis;
}

void TrendPlot::Decimated(int width) {
    width_ = std::max(1, width);
    update();
}

void TrendPlot::SetArea(const QRectF& area) {
    if (area != area_) {
        prepareGeometryChange();
        area_ = area;
    }
}

void TrendPlot::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (area_.isEmpty()) {
        return;
    }
    painter->save();
    painter->setClipRect(area_);
    const double xScale = area_.width() / width_;
    for (const Line& line : lines_) {
        if (line.points.empty() || line.axis == nullptr || !(line.axis->max() > line.axis->min())) {
            continue;
        }
        QPen pen(line.colour, 1);
        pen.setCosmetic(true);
        painter->setPen(pen);
        const double low = line.axis->min();
        const double yScale = area_.height() / (line.axis->max() - low);
        const auto flush = [this, painter] {
            if (run_.size() > 1) {
                painter->drawPolyline(run_);
            } else if (run_.size() == 1) {  // a sample with gaps both sides is still seen
                QPen dot = painter->pen();
                dot.setWidth(3);
                painter->setPen(dot);
                painter->drawPoint(run_.front());
                dot.setWidth(1);
                painter->setPen(dot);
            }
            run_.clear();
        };
        for (const TrendPoint& p : line.points) {
            if (!std::isfinite(p.y)) {
                flush();
                continue;
            }
            // Whole pixels: the rasteriser's fastest path, and the column's first, lowest,
            // highest and last samples often share one, drawn once.
            const QPoint at(qRound(std::clamp(area_.left() + p.x * xScale, -kFar, kFar)),
                            qRound(std::clamp(area_.bottom() - (p.y - low) * yScale, -kFar, kFar)));
            if (run_.isEmpty() || run_.back() != at) {
                run_.append(at);
            }
        }
        flush();
    }
    painter->restore();
}

}  // namespace deln
