#pragma once

// The trend: the polled values against time, drawn from a ring of samples brought down to the
// chart's pixel columns (each column's extremes kept, so a one-second spike shows at any span).
// Each series can be hidden; the span is the last minute, 10 minutes, hour, day or all; "Пауза"
// holds the picture while the samples keep coming; the mouse zooms (drag a rectangle, the
// wheel) and pans (drag with Shift), a double click follows the newest samples again; the
// read-out under the chart gives the time and the values under the mouse.
//
// A live trend also starts and stops the recording and takes the engineer's marks; a trend of
// a recording opened from a file shows it read-only, drawn the same way.

#include <QPointF>
#include <QWidget>
#include <array>
#include <memory>

#include "trend/series_buffer.h"
#include "trend/trend_texts.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QValueAxis;

namespace deln {

class TrendFeed;
class TrendPlot;
class TrendView;

// A trend of the recording in `path`, read-only; throws TextError naming the line of a file
// that is not a recording or is damaged. What the reader passed over (a torn last line) is said
// under its chart.
TrendView* OpenRecording(const QString& path, QWidget* parent = nullptr);

class TrendView : public QWidget {
    Q_OBJECT

  public:
    // A live trend of `feed`'s samples.
    explicit TrendView(TrendFeed& feed, QWidget* parent = nullptr);
    // A recording read from `title`'s file: its samples, read-only.
    TrendView(std::unique_ptr<SeriesBuffer> recorded, const QString& title,
              QWidget* parent = nullptr);
    ~TrendView() override;

    // The spans offered, in seconds; 0 is all.
    static constexpr std::array<double, 5> kSpans = {60, 600, 3600, 86400, 0};

    // Draws afresh, unless paused (a live trend) or zoomed.
    void Redraw();
    // The time span drawn, in seconds since 1970.
    std::pair<double, double> Shown() const { return {t0_, t1_}; }
    // The read-out for the sample nearest to `time`.
    void ShowReadout(double time);

    QChartView* chart = nullptr;
    TrendPlot* lines = nullptr;  // what is drawn of each series
    std::array<QCheckBox*, kTrendSeriesTitles.size()> visible{};
    QComboBox* span = nullptr;
    QPushButton* pause = nullptr;
    QPushButton* record = nullptr;  // "Записывать в файл ..." / "Остановить запись"
    QPushButton* mark = nullptr;  // "Отметка ..."
    QPushButton* open = nullptr;  // "Открыть запись ..."
    QLabel* readout = nullptr;
    QLabel* status = nullptr;  // the recording's file, or what went wrong

  private:
    void Build(bool live);
    // The chart with its axes, the mouse over it and the lines drawn.
    void BuildChart();
    // The side column: a box per series, in its colour, that shows or hides it;
    void AddSeriesBoxes(QVBoxLayout* side);
    // the span shown, with its caption;
    void AddSpanChoice(QVBoxLayout* side);
    // the buttons, of which a recording opened from a file shows only "Открыть запись ...".
    void AddButtons(QVBoxLayout* side, bool live);
    // The read-out and the status under the chart, the side column beside it.
    void LayOut(QVBoxLayout* side);
    const SeriesBuffer& Samples() const;
    // Decimates every visible series over [t0, t1] and fits the value axes.
    void Draw(double t0, double t1);
    // Decimates every visible series over the span shown to the plot's width; gives the width.
    int Decimate();
    // The plot area's width in pixel columns.
    int Columns() const;
    void Zoom(double t0, double t1);
    // The time under the chart view's pixel `at`.
    double TimeAt(QPointF at) const;
    void RecordClick();
    void MarkClick();
    void OpenClick();
    void ShowRecording();

    TrendFeed* feed_ = nullptr;
    std::unique_ptr<SeriesBuffer> recorded_;
    QChart* plot_ = nullptr;
    QDateTimeAxis* time_ = nullptr;
    QValueAxis* values_ = nullptr;  // speeds and temperatures
    QValueAxis* flows_ = nullptr;   // the flows
    double t0_ = 0;
    double t1_ = 0;
    bool zoomed_ = false;
    bool drawing_ = false;
};

}  // namespace deln
