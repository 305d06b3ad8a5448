/*
 * Draws a SeriesBuffer, the feed's live ring or a recording's own, as a chart with its controls. A
 * new sample or a change of span goes through Redraw, which works out the span unless paused or
 * zoomed; a zoom, a pan or a series box goes straight to Draw. Draw has Decimate thin the samples
 * to pixel columns, fits the axes to the result and leaves the painting to TrendPlot. t0_ and t1_
 * hold the span shown, from which the mouse's times are computed.
 */
#include "app/trend/trend_view.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/trend/trend_feed.h"
#include "app/trend/trend_mouse.h"
#include "app/trend/trend_plot.h"
#include "app/widgets/form_builders.h"
#include "link/errors.h"
#include "service/text/texts.h"
#include "trend/axis_range.h"

namespace deln {

namespace {

constexpr std::size_t kFirstFlow = 4;  // series from here on go on the flows' axis
constexpr std::size_t kDailyFlow = 5;
constexpr std::size_t kMonthlyFlow = 6;
constexpr std::size_t kReference = 7;
// More than this between two samples is a gap in the polling, drawn as a break.
constexpr double kMaxStep = 5;

constexpr std::array<const char*, TrendView::kSpans.size()> kSpanCaptions = {
    DELN_TR_NOOP("deln", "1 мин"), DELN_TR_NOOP("deln", "10 мин"), DELN_TR_NOOP("deln", "1 ч"),
    DELN_TR_NOOP("deln", "24 ч"), DELN_TR_NOOP("deln", "всё")};

// One per series title; with more titles than colours this still compiles and leaves null pointers
// at the end.
constexpr std::array<const char*, kTrendSeriesTitles.size()> kColours = {
    "#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
    "#e377c2", "#17becf", "#bcbd22", "#7f7f7f", "#000000"};

// The value axis' range over what is drawn. Set only when it changes: each change lays the
// whole chart out again.
void Fit(QValueAxis* axis, double low, double high) {
    // With nothing drawn on an axis, low comes in as +infinity and high as -infinity.
    const AxisRange range = RoundAxisRange(low, high);
    if (range.min != axis->min() || range.max != axis->max()) {
        axis->setRange(range.min, range.max);
    }
    if (range.ticks != axis->tickCount()) {
        axis->setTickCount(range.ticks);
    }
}

}  // namespace

TrendView::TrendView(TrendFeed& feed, QWidget* parent) : QWidget(parent), feed_(&feed) {
    // The widgets must exist before the signals are connected and ShowRecording runs, as the slots
    // write to them. ShowRecording also catches up with a recording already under way. The feed
    // must outlive this view, which reads its ring at each draw.
    Build(true);
    connect(feed_, &TrendFeed::sampled, this, [this] { Redraw(); });
    connect(feed_, &TrendFeed::recordingChanged, this, [this] { ShowRecording(); });
    connect(feed_, &TrendFeed::recordingFailed, this, [this](const QString& message) {
        status->setText(message);
        status->setStyleSheet(QStringLiteral("color: #B00000"));
    });
    ShowRecording();
}

TrendView::TrendView(std::unique_ptr<SeriesBuffer> recorded, const QString& title, QWidget* parent)
    : QWidget(parent), recorded_(std::move(recorded)) {
    // feed_ stays null here, so Build hides the record and mark buttons, whose handlers use it.
    Build(false);
    setWindowTitle(Tr(DELN_TR_NOOP("deln", "Тренд: %1")).arg(title));
    Redraw();
}

TrendView::~TrendView() = default;

const SeriesBuffer& TrendView::Samples() const {
    return recorded_ ? *recorded_ : feed_->Buffer();
}

void TrendView::Build(bool live) {
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("TrendView"));
    setWindowTitle(Tr(DELN_TR_NOOP("deln", "Тренд")));
    BuildChart();
    auto* side = new QVBoxLayout;
    AddSeriesBoxes(side);
    AddSpanChoice(side);
    AddButtons(side, live);
    LayOut(side);
    resize(1000, 600);
}

void TrendView::BuildChart() {
    plot_ = new QChart;
    plot_->legend()->hide();
    plot_->setLocalizeNumbers(true);  // the user's decimal separator on the axes
    time_ = new QDateTimeAxis;
    time_->setFormat(QStringLiteral("HH:mm:ss"));
    values_ = new QValueAxis;
    values_->setTitleText(Tr(DELN_TR_NOOP("deln", "м/с, °C")));
    flows_ = new QValueAxis;
    flows_->setTitleText(Tr(DELN_TR_NOOP("deln", "м³/ч, м³")));
    plot_->addAxis(time_, Qt::AlignBottom);
    plot_->addAxis(values_, Qt::AlignLeft);
    plot_->addAxis(flows_, Qt::AlignRight);
    chart = new QChartView(plot_);
    form::Name(chart, "TrendChart", Tr(DELN_TR_NOOP("deln", "Тренд")));
    // The hooks go by position, in the order Hooks declares them. The viewport owns this object,
    // the chart view owns plot_, and plot_ owns the axes and the lines.
    new TrendMouse(
        chart->viewport(),
        {[this](QPointF at) { return TimeAt(at); }, [this] { return Shown(); },
         [this](double time) { ShowReadout(time); }, [this](double t0, double t1) { Zoom(t0, t1); },
         [this] {
             zoomed_ = false;
             Redraw();
         }});
    lines = new TrendPlot(plot_, kTrendSeriesTitles.size());
    // The plot area changes as the window's size does and as the axes' labels widen; it is
    // emitted from inside the axes' setRange, so a redraw under way decimates again itself.
    connect(plot_, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        lines->SetArea(area);
        if (!drawing_ && Columns() != lines->Width()) {
            Draw(t0_, t1_);
        }
    });
}

void TrendView::AddSeriesBoxes(QVBoxLayout* side) {
    for (std::size_t s = 0; s < kTrendSeriesTitles.size(); ++s) {
        const QColor colour(QLatin1String(kColours[s]));
        // Series 4 to 6 go on the right axis, the rest, the reference's from 7 on included, on the
        // left; Draw sorts them by the same test and must stay in step.
        lines->SetSeries(s, colour, s >= kFirstFlow && s < kReference ? flows_ : values_);
        visible[s] = new QCheckBox(Tr(kTrendSeriesTitles[s]));
        visible[s]->setObjectName(QStringLiteral("Series%1").arg(s + 1));
        visible[s]->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        // The day's and month's totals dwarf the rest; shown when asked for.
        visible[s]->setChecked(s != kDailyFlow && s != kMonthlyFlow);
        // Connected after setChecked, since Draw reads every box and the later ones do not exist
        // yet. Calling Draw with the present span, not Redraw, makes a box work while paused or
        // zoomed too.
        connect(visible[s], &QCheckBox::toggled, this, [this] { Draw(t0_, t1_); });
        side->addWidget(visible[s]);
    }
}

void TrendView::AddSpanChoice(QVBoxLayout* side) {
    auto* spanLabel = new QLabel(Tr(DELN_TR_NOOP("deln", "Показать")));
    span = new QComboBox;
    form::Name(span, "TrendSpan", Tr(DELN_TR_NOOP("deln", "Показать")));
    spanLabel->setBuddy(span);
    for (const char* caption : kSpanCaptions) {
        span->addItem(Tr(caption));
    }
    // Ten minutes, set before connecting so that it does not draw during the build.
    span->setCurrentIndex(1);
    connect(span, &QComboBox::currentIndexChanged, this, [this] {
        zoomed_ = false;
        Redraw();
    });
    side->addSpacing(8);
    side->addWidget(spanLabel);
    side->addWidget(span);
}

void TrendView::AddButtons(QVBoxLayout* side, bool live) {
    pause = new QPushButton(Tr(DELN_TR_NOOP("deln", "Пауза")));
    form::Name(pause, "TrendPause");
    pause->setCheckable(true);
    pause->setVisible(live);
    // Holding needs no action, as Redraw looks at the button itself; letting go catches up with
    // the samples that came meanwhile, unless zoomed.
    connect(pause, &QPushButton::toggled, this, [this](bool held) {
        if (!held) {
            Redraw();
        }
    });
    side->addWidget(pause);
    record = new QPushButton;
    form::Name(record, "TrendRecord");
    mark = new QPushButton(Tr(DELN_TR_NOOP("deln", "Отметка ...")));
    form::Name(mark, "TrendMark");
    open = new QPushButton(Tr(DELN_TR_NOOP("deln", "Открыть запись ...")));
    form::Name(open, "TrendOpen");
    for (QPushButton* b : {record, mark}) {
        b->setVisible(live);
        side->addWidget(b);
    }
    side->addWidget(open);
    side->addStretch();
    connect(record, &QPushButton::clicked, this, [this] { RecordClick(); });
    connect(mark, &QPushButton::clicked, this, [this] { MarkClick(); });
    connect(open, &QPushButton::clicked, this, [this] { OpenClick(); });
}

void TrendView::LayOut(QVBoxLayout* side) {
    readout = new QLabel(QStringLiteral("—"));
    form::Name(readout, "TrendReadout");
    status = new QLabel;
    form::Name(status, "TrendStatus");
    status->setWordWrap(true);
    auto* left = new QVBoxLayout;
    left->addWidget(chart, 1);
    left->addWidget(readout);
    left->addWidget(status);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    // The side column was filled without a parent; adding it to this window's layout gives its
    // widgets to the window.
    layout->addLayout(side);
}

void TrendView::Redraw() {
    if ((pause != nullptr && pause->isChecked()) || zoomed_) {
        return;
    }
    const SeriesBuffer& samples = Samples();
    if (samples.empty()) {
        Draw(0, 1);
        return;
    }
    const double last = samples.LastTime();
    // No selection (-1) falls back to the first span. With the last sample at 5000, a span of 600
    // gives 4400 to 5000; a span of 0 starts at the oldest sample.
    const double width = kSpans[static_cast<std::size_t>(std::max(0, span->currentIndex()))];
    const double first = width > 0 ? last - width : samples.TimeAt(0);
    // At least a second wide: a lone sample at 5000 with everything shown gives 5000 to 5001, not
    // an empty span.
    Draw(first, std::max(last, first + 1));
}

void TrendView::Zoom(double t0, double t1) {
    // Keeps the next sample from moving the picture; a double click or a new span clears it.
    zoomed_ = true;
    Draw(t0, t1);
}

int TrendView::Columns() const {
    return std::max(1, static_cast<int>(lines->Area().width()));
}

void TrendView::Draw(double t0, double t1) {
    // Set first, as Decimate takes the span from these.
    t0_ = t0;
    t1_ = t1;
    // Setting the axes can emit plotAreaChanged, whose slot would otherwise call Draw again from
    // inside this one.
    drawing_ = true;
    std::array<double, 2> low = {std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::infinity()};
    std::array<double, 2> high = {-low[0], -low[0]};
    const int width = Decimate();
    for (std::size_t s = 0; s < visible.size(); ++s) {
        const std::size_t axis = s >= kFirstFlow && s < kReference ? 1 : 0;
        for (const TrendPoint& p : lines->Points(s)) {
            if (std::isfinite(p.y) && p.x >= 0 && p.x <= width) {
                low[axis] = std::min(low[axis], p.y);
                high[axis] = std::max(high[axis], p.y);
            }
        }
    }
    time_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t0 * 1000)),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(t1 * 1000)));
    Fit(values_, low[0], high[0]);
    Fit(flows_, low[1], high[1]);
    // New labels may have narrowed or widened the plot; its lines follow the pixels it has.
    if (Columns() != width) {
        // The axes are not fitted again: the extremes survive at any width, and a second fit could
        // change the labels once more.
        Decimate();
    }
    drawing_ = false;
}

int TrendView::Decimate() {
    const int width = Columns();
    const TrendColumns columns(Samples(), {t0_, t1_, width}, kMaxStep);
    for (std::size_t s = 0; s < visible.size(); ++s) {
        std::vector<TrendPoint>& points = lines->Points(s);
        // Cleared for hidden series too, which takes them out of both the painting and the axis
        // fit.
        points.clear();
        if (visible[s]->isChecked()) {
            columns.Decimate(s, points);
        }
    }
    // Comes after the points are filled: paint scales x by this width, so it must be the one they
    // were decimated to.
    lines->Decimated(width);
    return width;
}

double TrendView::TimeAt(QPointF at) const {
    const QRectF& area = lines->Area();
    // Viewport pixels become chart coordinates, those of the plot area. With the area starting at
    // 60 and 600 wide, and 1000 to 1600 shown, x 210 gives 1150; left or right of the area the
    // time runs on past the span.
    const double x = plot_->mapFromScene(chart->mapToScene(at.toPoint())).x();
    return t0_ + (x - area.left()) / std::max(1.0, area.width()) * (t1_ - t0_);
}

void TrendView::ShowReadout(double time) {
    const SeriesBuffer& samples = Samples();
    if (samples.empty()) {
        return;
    }
    std::size_t i = std::min(samples.LowerBound(time), samples.size() - 1);
    // The sample before may be nearer: between 11 and 12, a time of 11.3 goes back to 11. A tie
    // keeps the later one.
    if (i > 0 && std::abs(samples.TimeAt(i - 1) - time) < std::abs(samples.TimeAt(i) - time)) {
        --i;
    }
    QStringList parts{QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(samples.TimeAt(i) * 1000))
                          .toString(QStringLiteral("HH:mm:ss"))};
    for (std::size_t s = 0; s < visible.size(); ++s) {
        const float v = samples.ValueAt(s, i);
        if (visible[s]->isChecked() && std::isfinite(v)) {
            parts << QStringLiteral("%1 %2").arg(Tr(kTrendSeriesTitles[s]),
                                                 QLocale().toString(v, 'g', 6));
        }
    }
    readout->setText(parts.join(QStringLiteral("; ")));
}

// A style sheet on the status label marks a shown error: starting a recording clears it, stopping
// leaves it. When a write fails, recordingChanged comes first and finds the recording off, then
// recordingFailed puts the message in red.
void TrendView::ShowRecording() {
    const bool on = feed_->Recording();
    record->setText(on ? Tr(DELN_TR_NOOP("deln", "Остановить запись"))
                       : Tr(DELN_TR_NOOP("deln", "Записывать в файл ...")));
    mark->setEnabled(on);
    if (on) {
        status->setStyleSheet(QString());
        status->setText(Tr(DELN_TR_NOOP("deln", "Запись в %1")).arg(feed_->RecordingPath()));
    } else if (status->styleSheet().isEmpty()) {
        status->clear();  // a failure stays said
    }
}

void TrendView::RecordClick() {
    if (feed_->Recording()) {
        feed_->StopRecording();
        return;
    }
    const QString name =
        QStringLiteral("trend-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
    const QString path =
        QFileDialog::getSaveFileName(this, Tr(DELN_TR_NOOP("deln", "Записывать тренд в файл")),
                                     name, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        feed_->StartRecording(path);
    } catch (const TextError& e) {
        status->setText(TrError(e));
        status->setStyleSheet(QStringLiteral("color: #B00000"));
    }
}

void TrendView::MarkClick() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, Tr(DELN_TR_NOOP("deln", "Отметка")),
                                               Tr(DELN_TR_NOOP("deln", "Текст отметки")),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok && !text.trimmed().isEmpty()) {
        // The recording may have ended while the dialog was open; Mark tests for that. It also
        // stamps the line now, not when the button was clicked.
        feed_->Mark(text);
    }
}

void TrendView::OpenClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, Tr(DELN_TR_NOOP("deln", "Открыть запись тренда")),
                                     QString(), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    try {
        // The parent passed is this view's own, not this view, so the new window is not tied to
        // this one's lifetime.
        auto* shown = OpenRecording(path, parentWidget());
        shown->show();
    } catch (const TextError& e) {
        status->setText(TrError(e));
        status->setStyleSheet(QStringLiteral("color: #B00000"));
    }
}

}  // namespace deln
