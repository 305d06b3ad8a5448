/*
 * Keeps points and colours as two parallel lists in order of x and hands both to the Qt series in
 * full after each change, alongside helpers for axis text and packed colours.
 */
#include "app/calibration/chart_series.h"

#include <QLocale>
#include <QRegularExpression>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>

namespace deln {

void ChartSeries::add(double x, double y, QColor colour) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    // Equal x values keep their order of arrival: adding 2 to 1, 2, 2, 3 gives index 3.
    const auto at = std::upper_bound(points_.begin(), points_.end(), x,
                                     [](double value, const QPointF& p) { return value < p.x(); });
    // Taken as a number before inserting, which invalidates the iterator; the colour needs the
    // same index.
    const auto index = at - points_.begin();
    points_.insert(index, QPointF(x, y));
    colours_.insert(index, colour);
    redraw();
}

void ChartSeries::clear() {
    points_.clear();
    colours_.clear();
    redraw();
}

void ChartSeries::redraw() {
    series_->clearPointsConfiguration();
    series_->replace(points_);
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> configuration;
    for (int i = 0; i < colours_.size(); ++i) {
        configuration[i][QXYSeries::PointConfiguration::Color] = colours_[i];
    }
    series_->setPointsConfiguration(configuration);
}

QString AxisText(const QValueAxis* axis, double value) {
    // "%.1f" gives one decimal; a format without this pattern gives two.
    static const QRegularExpression fixed(QStringLiteral("%\\.(\\d+)f"));
    const QRegularExpressionMatch m = fixed.match(axis->labelFormat());
    const int precision = m.hasMatch() ? m.captured(1).toInt() : 2;
    return QLocale().toString(value, 'f', precision);
}

// Red is the lowest byte: 0x00FF8000 becomes red 0, green 128, blue 255.
QColor FromColourRef(unsigned value) {
    return QColor(static_cast<int>(value & 0xFFU), static_cast<int>((value >> 8) & 0xFFU),
                  static_cast<int>((value >> 16) & 0xFFU));
}

}  // namespace deln
