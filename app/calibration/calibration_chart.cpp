/*
 * Keeps a Qt chart of four line series on two value axes, first at fixed ranges and, once
 * FollowPoints has run, at ranges fitted to the points. NewChart makes the parts for the view on
 * screen and for the printed page, so both start from the same series and axes. Points go in
 * through the ChartSeries wrappers, and FitRanges reads them back from there. Mouse events arrive
 * in ZoomingView, which passes a drag to Zoom and a double click or right click to Refit. Both set
 * zoomed_, which tells later calls of Add and Clear whether the axes may move.
 */
#include "app/calibration/calibration_chart.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <algorithm>

#include "app/widgets/form_builders.h"
#include "service/text/texts.h"

namespace deln {

namespace {

// The ranges of the chart while it is not shown: overheat 0..12, speed 0..100, five labels each.
constexpr AxisRange kFixedAcross = {0, 12, 3, 4, 1};
// 100 in steps of 25 makes 4 intervals, which SetAxisRange turns into five ticks: 0, 25, 50, 75,
// 100. NewAxis takes just the maximum; QValueAxis starts with five ticks anyway, so the axes look
// the same before the first Refit and after one without points.
constexpr AxisRange kFixedUp = {0, 100, 25, 4, 1};
// A smaller rectangle is taken for a click that moved a little.
constexpr int kZoomPixels = 6;
constexpr const char* kSpeedReadout = DELN_TR_NOOP("deln", "Значение скорости :");
constexpr const char* kOverheatReadout = DELN_TR_NOOP("deln", "Значение перегрева :");

// The chart's view: the rubber band of QChartView, but the zoom rounded and returned to the fit
// by the owner.
class ZoomingView : public QChartView {
  public:
    // The owner is held by reference and called from the mouse handlers, so it has to be alive for
    // as long as the view can receive events.
    ZoomingView(QChart* chart, QWidget* parent, CalibrationChart& owner)
        : QChartView(chart, parent), owner_(owner) {}

  protected:
    // Before FollowPoints each release goes to the base class. Afterwards the two buttons are
    // taken over here, because QChartView would zoom to the exact rectangle on the left one and
    // zoom out by a step on the right one.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (owner_.FollowsPoints()) {
            // QChartView gives no access to its rubber band, so it is looked up among the child
            // widgets. The result is null while no band has been set.
            auto* band = findChild<QRubberBand*>();
            if (event->button() == Qt::LeftButton && band != nullptr && band->isVisible()) {
                // The base class would hide the band, but it does not see this release.
                band->hide();
                const QRect pixels = band->geometry();
                // Both sides must reach the limit: a band of 40 by 5 pixels changes nothing. The
                // event is accepted all the same, so the base class does not zoom to the small
                // band.
                if (pixels.width() >= kZoomPixels && pixels.height() >= kZoomPixels) {
                    owner_.Zoom(pixels);
                }
                event->accept();
                return;
            }
            if (event->button() == Qt::RightButton) {
                owner_.Refit();
                event->accept();
                return;
            }
        }
        QChartView::mouseReleaseEvent(event);
    }

    // Qt delivers the first click of the pair as an ordinary press and release; its tiny band
    // falls under kZoomPixels, so the axes move once, here.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (owner_.FollowsPoints() && event->button() == Qt::LeftButton) {
            owner_.Refit();
            event->accept();
            return;
        }
        QChartView::mouseDoubleClickEvent(event);
    }

  private:
    CalibrationChart& owner_;
};

QLineSeries* NewSeries(QChart* chart, const char* name, QColor colour) {
    auto* s = new QLineSeries(chart);
    s->setObjectName(QLatin1String(name));
    s->setName(QLatin1String(name));
    chart->addSeries(s);  // sets the theme's colour: ours comes after
    s->setColor(colour);
    s->setPointsVisible(true);
    s->setMarkerSize(3);
    s->setPointLabelsVisible(false);
    return s;
}

QValueAxis* NewAxis(QChart* chart, const char* name, double top, const QString& title) {
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSize(8);
    titleFont.setUnderline(true);
    auto* axis = new QValueAxis(chart);
    axis->setObjectName(QLatin1String(name));
    axis->setRange(0, top);
    axis->setLineVisible(false);
    axis->setTitleText(title);
    axis->setTitleFont(titleFont);
    axis->setTitleBrush(QColor(0, 0, 0x80));  // navy
    axis->setLabelFormat(QStringLiteral("%.1f"));
    return axis;
}

// The chart with its four series, back to front, and its two axes at their fixed ranges.
struct ChartParts {
    // Owns the series and axes below, but has no owner itself until the caller gives it to a view
    // or a unique_ptr.
    QChart* chart;
    std::array<QLineSeries*, 4> series;  // by series number - 1
    QValueAxis* across;
    QValueAxis* up;
};

ChartParts NewChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundVisible(false);  // transparent back wall
    chart->setMargins(QMargins(2, 0, 2, 0));

    // Series are drawn in the order they are added, so the reference series, added last, lies on
    // top. The returned array runs the other way, by series number.
    QLineSeries* unused = NewSeries(chart, "Series4", Qt::black);
    QLineSeries* model = NewSeries(chart, "Series3", Qt::black);
    QLineSeries* device = NewSeries(chart, "Series2", Qt::blue);
    QLineSeries* reference = NewSeries(chart, "Series1", Qt::black);

    QValueAxis* bottom = NewAxis(chart, "BottomAxis", kFixedAcross.max,
                                 Tr(DELN_TR_NOOP("deln", "Перегрев в градусах цельсия")));
    bottom->setMinorTickCount(1);
    QValueAxis* left =
        NewAxis(chart, "LeftAxis", kFixedUp.max, Tr(DELN_TR_NOOP("deln", "Скорость в м/с")));
    QPen axisLine = left->linePen();
    axisLine.setWidth(3);
    left->setLinePen(axisLine);
    chart->setLocalizeNumbers(true);  // axis labels with the locale's separator
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    // attachAxis needs the series and the axis to be in the same chart already, so this follows
    // both addSeries and addAxis.
    for (QLineSeries* s : {unused, model, device, reference}) {
        s->attachAxis(bottom);
        s->attachAxis(left);
    }
    return {chart, {reference, device, model, unused}, bottom, left};
}

// Ticks include both ends, hence one more than the intervals. Two decimals give the format "%.2f",
// while zero decimals still give "%.1f".
void SetAxisRange(QValueAxis* axis, const AxisRange& range) {
    axis->setRange(range.min, range.max);
    axis->setTickCount(range.intervals + 1);
    // One decimal at least: the read-out writes as the labels do.
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(std::max(1, range.decimals)));
}

// The ranges that fit every point of the series, or the fixed ones while there are none.
std::pair<AxisRange, AxisRange> FitRanges(
    const std::array<std::unique_ptr<ChartSeries>, 4>& series) {
    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;
    // The first point sets all four limits. Starting from the zeros instead would pull the origin
    // into the fit: points (5, 40) and (8, 90) must give 5..8 and 40..90, not 0..8 and 0..90.
    bool any = false;
    for (const auto& s : series) {
        for (const QPointF& p : s->points()) {
            left = any ? std::min(left, p.x()) : p.x();
            right = any ? std::max(right, p.x()) : p.x();
            bottom = any ? std::min(bottom, p.y()) : p.y();
            top = any ? std::max(top, p.y()) : p.y();
            any = true;
        }
    }
    const auto across = any ? FitAxis(left, right) : std::nullopt;
    const auto up = any ? FitAxis(bottom, top) : std::nullopt;
    // Both axes fit or neither does: if FitAxis yields nothing for one of them, the other's result
    // is dropped too and the fixed pair is used.
    if (across && up) {
        return {*across, *up};
    }
    return {kFixedAcross, kFixedUp};
}

}  // namespace

CalibrationChart::CalibrationChart(QWidget* client, QObject* mouseFilter) {
    const ChartParts parts = NewChart();
    QChart* chart = parts.chart;
    reference = parts.series[0];
    device = parts.series[1];
    model = parts.series[2];
    unused = parts.series[3];
    across_ = parts.across;
    up_ = parts.up;

    // The view takes ownership of the chart, with its series and axes, and belongs to `client`
    // itself. The raw pointers kept in this class are therefore not deleted by it.
    view = new ZoomingView(chart, client, *this);
    form::Name(view, "Chart1", Tr(DELN_TR_NOOP("deln", "График калибровки")));
    view->setGeometry(104, 132, 25, 29);
    // The series' markers reach past what the chart's items report as their bounds, so a
    // partial update leaves the old markers' pixels behind when points go or the axes move.
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view->setCursor(Qt::CrossCursor);
    // Without tracking, moves would arrive only while a button is held. The filter sits on the
    // viewport because that widget, not the view around it, receives the mouse events.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(mouseFilter);
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
    view->hide();
    series_ = {std::make_unique<ChartSeries>(reference), std::make_unique<ChartSeries>(device),
               std::make_unique<ChartSeries>(model), std::make_unique<ChartSeries>(unused)};

    // The form starts each read-out with the other's caption; the first mouse move sets both.
    overheatReadout = form::Label(client, "Label27", QPoint{104, 112}, Tr(kSpeedReadout));
    overheatReadout->hide();
    speedReadout = form::Label(client, "Label28", QPoint{104, 124}, Tr(kOverheatReadout));
    speedReadout->hide();
}

CalibrationChart::~CalibrationChart() = default;

ChartSeries& CalibrationChart::Of(int series) {
    // A number outside 1..4 throws std::out_of_range: 5 becomes index 4, and 0 wraps to a huge
    // index that `at` rejects as well.
    return *series_.at(static_cast<std::size_t>(series - 1));
}

void CalibrationChart::Clear(int series) {
    Of(series).clear();
    if (following_ && !zoomed_) {
        Refit();
    }
}

void CalibrationChart::Add(const ChartPoint& point) {
    Of(point.series).add(point.x, point.y, FromColourRef(point.colour));
    // A refit walks the points of all four series. While zoomed, the new point is stored but the
    // axes stay where the engineer put them.
    if (following_ && !zoomed_) {
        Refit();
    }
}

void CalibrationChart::ShowReadout(QPoint at) {
    QChart* chart = view->chart();
    // A flat chart: no three-dimensional offsets to take off.
    const QPointF inChart = chart->mapFromScene(view->mapToScene(at));
    if (!chart->plotArea().contains(inChart)) {
        return;
    }
    // All four series share the two axes, so any of them would give the same values; the reference
    // series stands for all.
    const QPointF value = chart->mapToValue(inChart, reference);
    const auto* vertical = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical, reference).value(0));
    const auto* horizontal =
        qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal, reference).value(0));
    speedReadout->setText(Tr(kSpeedReadout) + AxisText(vertical, value.y()));
    // The labels are placed by position alone, so each must grow to its new text or the value
    // would be cut off.
    speedReadout->adjustSize();
    overheatReadout->setText(Tr(kOverheatReadout) + AxisText(horizontal, value.x()));
    overheatReadout->adjustSize();
}

void CalibrationChart::LargeMarkers() {
    for (QLineSeries* s : {reference, device, model, unused}) {
        s->setMarkerSize(7);
    }
}

void CalibrationChart::ReadoutPlaceholders() {
    speedReadout->setText(Tr(kSpeedReadout) + QStringLiteral(" —"));
    speedReadout->adjustSize();
    overheatReadout->setText(Tr(kOverheatReadout) + QStringLiteral(" —"));
    overheatReadout->adjustSize();
}

void CalibrationChart::FollowPoints() {
    following_ = true;
    // Creates the band that ZoomingView looks up. Calling this method again is allowed and drops a
    // zoom, since it ends in Refit.
    view->setRubberBand(QChartView::RectangleRubberBand);
    Refit();
}

void CalibrationChart::Refit() {
    zoomed_ = false;
    const auto [across, up] = FitRanges(series_);
    SetRanges(across, up);
}

void CalibrationChart::Zoom(const QRectF& pixels) {
    QChart* chart = view->chart();
    const auto value = [&](QPointF at) {
        return chart->mapToValue(chart->mapFromScene(view->mapToScene(at.toPoint())), reference);
    };
    // Pixel rows grow downwards and speed grows upwards, so `a` has the smaller overheat but the
    // larger speed.
    const QPointF a = value(pixels.topLeft());
    const QPointF b = value(pixels.bottomRight());
    // The zero stands where FitRanges leaves the default: a dragged rectangle gets rounded limits
    // but not the margin of a fit.
    const auto across = FitAxis(a.x(), b.x(), 0);
    const auto up = FitAxis(a.y(), b.y(), 0);
    // Checked before anything is set, so a rectangle that cannot be fitted leaves the axes and
    // zoomed_ as they were.
    if (!across || !up) {
        return;
    }
    zoomed_ = true;
    SetRanges(*across, *up);
}

void CalibrationChart::SetRanges(const AxisRange& across, const AxisRange& up) {
    SetAxisRange(across_, across);
    SetAxisRange(up_, up);
}

std::unique_ptr<QChart> CalibrationChart::PageChart(QSizeF size) const {
    const ChartParts parts = NewChart();
    std::unique_ptr<QChart> chart(parts.chart);
    chart->setBackgroundVisible(true);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    for (std::size_t i = 0; i < series_.size(); ++i) {
        // The wrapper lasts for one pass of the loop; the points have to stay in the line series,
        // which the chart owns. Points and colours are parallel lists, read with the same index.
        ChartSeries page(parts.series[i]);
        for (qsizetype p = 0; p < series_[i]->points().size(); ++p) {
            page.add(series_[i]->points()[p].x(), series_[i]->points()[p].y(),
                     series_[i]->colours()[p]);
        }
        parts.series[i]->setMarkerSize(6);
    }
    const auto [across, up] = FitRanges(series_);
    SetAxisRange(parts.across, across);
    SetAxisRange(parts.up, up);
    // No view lays this chart out, so its size has to be set here.
    chart->resize(size);
    return chart;
}

}  // namespace deln
