/*
 * Builds the chart with its two axes, four line series and two read-out labels, all hidden until
 * the owner shows them. Points arrive through Add, which picks the ChartSeries wrapper by series
 * number; the wrapper sorts them and redraws its line. ShowReadout runs the other way, from a
 * mouse position back to axis values. The widgets belong to their Qt parents, while the wrappers
 * belong to this object and only point at the line series.
 */
#include "app/calibration_chart.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include "app/form_builders.h"
#include "app/texts.h"

namespace deln {

namespace {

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

// The range is fixed from 0 to `top` and does not follow the data. The label format also sets the
// precision of the read-out, because AxisText takes its decimals from it: one digit here.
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

}  // namespace

CalibrationChart::CalibrationChart(QWidget* client, QObject* mouseFilter) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundVisible(false);  // transparent back wall
    chart->setMargins(QMargins(2, 0, 2, 0));

    unused = NewSeries(chart, "Series4", Qt::black);
    model = NewSeries(chart, "Series3", Qt::black);
    device = NewSeries(chart, "Series2", Qt::blue);
    reference = NewSeries(chart, "Series1", Qt::black);

    QValueAxis* bottom =
        NewAxis(chart, "BottomAxis", 12, Tr(DELN_TR_NOOP("deln", "Перегрев в градусах цельсия")));
    bottom->setMinorTickCount(1);
    QValueAxis* left = NewAxis(chart, "LeftAxis", 100, Tr(DELN_TR_NOOP("deln", "Скорость в м/с")));
    // linePen returns a copy, so the widened pen has to be set back on the axis.
    QPen axisLine = left->linePen();
    axisLine.setWidth(3);
    left->setLinePen(axisLine);
    chart->setLocalizeNumbers(true);  // axis labels with the locale's separator
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    // An axis can be attached to a series only once the chart has it, so this follows both addAxis
    // calls. ShowReadout relies on it too: it finds the axes through the reference series.
    for (QLineSeries* s : {unused, model, device, reference}) {
        s->attachAxis(bottom);
        s->attachAxis(left);
    }

    // The view takes ownership of the chart, and `client` owns the view.
    view = new QChartView(chart, client);
    form::Name(view, "Chart1", Tr(DELN_TR_NOOP("deln", "График калибровки")));
    view->setGeometry(104, 132, 25, 29);
    view->setCursor(Qt::CrossCursor);
    // Without tracking, Qt reports moves only while a button is held. Both calls go to the
    // viewport because a scroll area's mouse events arrive there, not at the view itself.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(mouseFilter);
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
    view->hide();
    // The order here is the series number less one, not the order of creation above: 1 is
    // reference, 2 device, 3 model and 4 unused.
    series_ = {std::make_unique<ChartSeries>(reference), std::make_unique<ChartSeries>(device),
               std::make_unique<ChartSeries>(model), std::make_unique<ChartSeries>(unused)};

    overheatReadout = form::Label(client, "Label27", QPoint{104, 112},
                                  Tr(DELN_TR_NOOP("deln", "Значение скорости :")));
    overheatReadout->hide();
    speedReadout = form::Label(client, "Label28", QPoint{104, 124},
                               Tr(DELN_TR_NOOP("deln", "Значение перегрева :")));
    speedReadout->hide();
}

CalibrationChart::~CalibrationChart() = default;

// Numbers run from 1 to 4. Any other throws std::out_of_range from at(); 0 does too, since -1
// turns into a huge index.
ChartSeries& CalibrationChart::Of(int series) {
    return *series_.at(static_cast<std::size_t>(series - 1));
}

void CalibrationChart::Add(const ChartPoint& point) {
    Of(point.series).add(point.x, point.y, FromColourRef(point.colour));
}

void CalibrationChart::ShowReadout(QPoint at) {
    // The position goes from view pixels to the scene, then to the chart's own coordinates, in
    // which both plotArea and mapToValue work.
    QChart* chart = view->chart();
    // A flat chart: no three-dimensional offsets to take off.
    const QPointF inChart = chart->mapFromScene(view->mapToScene(at));
    // Outside the plot the labels keep their last text.
    if (!chart->plotArea().contains(inChart)) {
        return;
    }
    const QPointF value = chart->mapToValue(inChart, reference);
    const auto* vertical = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical, reference).value(0));
    const auto* horizontal =
        qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal, reference).value(0));
    speedReadout->setText(Tr(DELN_TR_NOOP("deln", "Значение скорости :")) +
                          AxisText(vertical, value.y()));
    // The text's length changes with the value, so the label is resized to show it whole.
    speedReadout->adjustSize();
    overheatReadout->setText(Tr(DELN_TR_NOOP("deln", "Значение перегрева :")) +
                             AxisText(horizontal, value.x()));
    overheatReadout->adjustSize();
}

// Raises the size from the 3 set in NewSeries; calling it again changes nothing.
void CalibrationChart::LargeMarkers() {
    for (QLineSeries* s : {reference, device, model, unused}) {
        s->setMarkerSize(7);
    }
}

}  // namespace deln
