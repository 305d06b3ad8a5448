// The trend in the window, on a device port answered by the simulated meter: the polls feed it
// one sample each; series on and off, the spans, the pause, and the recording started, marked,
// stopped, broken by its folder vanishing while the polls go on, and opened again read-only.

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <chrono>

#include "app/trend/trend_feed.h"
#include "app/trend/trend_plot.h"
#include "app/trend/trend_view.h"
#include "link/errors.h"
#include "meter_window.h"
#include "trend/recording.h"

using testing_support::MeterWindow;

namespace {

using Clock = std::chrono::system_clock;

// The window polling the simulated meter with a clock of its own, one second a poll.
struct TrendWindow : MeterWindow {
    TrendWindow() {
        port1->open();
        form->Trend().SetClock([this] { return now; });
        form->CheckBox1->setChecked(true);
    }

    void polls(int n) {
        for (int i = 0; i < n; ++i) {
            now += std::chrono::seconds(1);
            form->Timer1Timer(nullptr);
            QCoreApplication::processEvents();
        }
    }

    deln::TrendView& view() {
        form->TrendItem->trigger();
        return *form->findChild<deln::TrendView*>(QStringLiteral("TrendView"));
    }

    Clock::time_point now = Clock::time_point(std::chrono::seconds(1'800'000'000));
};

double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<not readable>")};
    }
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

class TrendTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each poll is one sample of every series; the speed drawn is the meter's.
    void pollsAreSamples() {
        TrendWindow w;
        deln::TrendView& v = w.view();
        w.polls(5);
        const deln::SeriesBuffer& b = w.form->Trend().Buffer();
        QCOMPARE(b.size(), std::size_t{5});
        QCOMPARE(b.LastTime(), Seconds(w.now));
        // Each register-52 reply also lands in the device's first point slot.
        QCOMPARE(b.ValueAt(0, 4), w.form->CalPoints[deln::cal_slot::DevSpeed(0)]);
        QVERIFY(v.lines->Points(0).size() >= 2);
        QVERIFY(std::isnan(b.ValueAt(7, 4)));  // no reference polled
    }

    void seriesOnAndOff() {
        TrendWindow w;
        deln::TrendView& v = w.view();
        w.polls(3);
        QVERIFY(v.lines->Points(1).size() >= 2);
        v.visible[1]->setChecked(false);
        QVERIFY(v.lines->Points(1).empty());
        w.polls(1);
        QVERIFY(v.lines->Points(1).empty());
        v.visible[1]->setChecked(true);
        QVERIFY(v.lines->Points(1).size() >= 2);
        // The day's and month's totals start hidden.
        QVERIFY(!v.visible[5]->isChecked());
        QVERIFY(!v.visible[6]->isChecked());
    }

    // The span chosen is what is drawn, up to the newest sample; "всё" from the first.
    void spans() {
        TrendWindow w;
        deln::TrendView& v = w.view();
        const double first = Seconds(w.now) + 1;
        w.polls(90);
        const double last = Seconds(w.now);
        const std::pair<double, double> expected[] = {{last - 60, last},
                                                      {last - 600, last},
                                                      {last - 3600, last},
                                                      {last - 86400, last},
                                                      {first, last}};
        for (int i = 0; i < v.span->count(); ++i) {
            v.span->setCurrentIndex(i);
            QCOMPARE(v.Shown(), expected[i]);
        }
        QCOMPARE(v.span->itemText(4), QStringLiteral("всё"));
    }

    // "Пауза" holds the picture while the samples keep coming.
    void pause() {
        TrendWindow w;
        deln::TrendView& v = w.view();
        w.polls(3);
        const auto held = v.Shown();
        v.pause->setChecked(true);
        w.polls(3);
        QCOMPARE(v.Shown(), held);
        QCOMPARE(w.form->Trend().Buffer().size(), std::size_t{6});
        v.pause->setChecked(false);
        QCOMPARE(v.Shown().second, Seconds(w.now));
    }

    // A rectangle dragged over the chart zooms into its times and stays there while the polls go
    // on; the read-out names the sample under the mouse; a double click follows the newest
    // samples again; the wheel zooms about the mouse.
    void mouse() {
        TrendWindow w;
        deln::TrendView& v = w.view();
        v.span->setCurrentIndex(0);  // the last minute
        w.polls(61);
        QWidget* viewport = v.chart->viewport();
        const auto at = [&](double part) {  // the plot area moves as the axes' labels change
            const QRectF area = v.lines->Area();
            const QPointF inChart(area.left() + part * area.width(), area.center().y());
            return v.chart->mapFromScene(v.chart->chart()->mapToScene(inChart));
        };
        const auto [t0, t1] = v.Shown();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(0.25));
        QTest::mouseMove(viewport, at(0.75));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0.75));
        const auto zoomed = v.Shown();
        QVERIFY2(
            std::abs(zoomed.first - (t0 + 15)) < 1 && std::abs(zoomed.second - (t0 + 45)) < 1,
            qPrintable(QStringLiteral("%1 %2").arg(zoomed.first - t0).arg(zoomed.second - t0)));
        w.polls(2);
        QCOMPARE(v.Shown(), zoomed);

        QTest::mouseMove(viewport, at(0.5));
        const QString middle =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::round((t0 + 30)) * 1000))
                .toString(QStringLiteral("HH:mm:ss"));
        QVERIFY2(v.readout->text().startsWith(middle + QStringLiteral("; Скорость, м/с")),
                 qPrintable(v.readout->text() + QStringLiteral(" / ") + middle));

        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(0.5));
        QCOMPARE(v.Shown().second, Seconds(w.now));

        const auto [f0, f1] = v.Shown();
        const QPointF centre = at(0.5);
        QWheelEvent wheel(centre, v.chart->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(std::abs((v.Shown().second - v.Shown().first) - 0.8 * (f1 - f0)) < 0.01);
        QVERIFY(std::abs((v.Shown().first + v.Shown().second) / 2 - (f0 + f1) / 2) < 1);
    }

    // A line per poll from the start, a mark, nothing after the stop; the file reads back.
    void recording() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trend.csv"));
        TrendWindow w;
        deln::TrendView& v = w.view();
        deln::TrendFeed& feed = w.form->Trend();
        feed.StartRecording(path);
        QCOMPARE(v.record->text(), QStringLiteral("Остановить запись"));
        QVERIFY(v.mark->isEnabled());
        w.polls(3);
        feed.Mark(QStringLiteral("задвижка открыта; 50 %"));
        w.polls(2);
        feed.StopRecording();
        w.polls(2);
        QCOMPARE(v.record->text(), QStringLiteral("Записывать в файл ..."));
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 1 + 5 + 1);
        QVERIFY(lines[0].contains(QStringLiteral("Скорость, м/с")));
        QVERIFY2(lines[4].endsWith(QStringLiteral("\"задвижка открыта; 50 %\"")),
                 qPrintable(lines[4]));
        const deln::Recording read = deln::ReadRecording(path.toStdString());
        QCOMPARE(read.samples.size(), std::size_t{5});
        QCOMPARE(read.marks.size(), std::size_t{1});
        QCOMPARE(read.samples.front().meterNumber, std::string("1"));
        QCOMPARE(read.samples.back().values[0], w.form->Trend().Buffer().ValueAt(0, 4));

        // Opened again, read-only and drawn the same way.
        deln::TrendView* shown = deln::OpenRecording(path);
        QVERIFY(shown->lines->Points(0).size() >= 2);
        QVERIFY(!shown->record->isVisible() && !shown->pause->isVisible());
        delete shown;
    }

    // The folder vanishes during a recording: it stops with a message naming the file, the polls
    // and the trend go on, and the lines written before are all there.
    void vanishedFolder() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/trend.csv");
        TrendWindow w;
        deln::TrendView& v = w.view();
        deln::TrendFeed& feed = w.form->Trend();
        QStringList failures;
        QObject::connect(&feed, &deln::TrendFeed::recordingFailed,
                         [&failures](const QString& m) { failures << m; });
        feed.StartRecording(path);
        w.polls(3);
        const QString kept = dir.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().rename(folder, kept));
        w.polls(3);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains(path), qPrintable(failures[0]));
        QVERIFY(!feed.Recording());
        QCOMPARE(v.status->text(), failures[0]);
        QCOMPARE(feed.Buffer().size(), std::size_t{6});
        QCOMPARE(Lines(kept + QStringLiteral("/trend.csv")).size(), 1 + 3);
    }

    // A file that is not a recording, or is damaged inside, is refused with its line.
    void openRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a;b;c\r\n1;2;3\r\n");
        file.close();
        try {
            delete deln::OpenRecording(path);
            QFAIL("opened");
        } catch (const deln::TextError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("строка 1")), e.what());
        }
    }
};

QTEST_MAIN(TrendTest)
#include "trend_test.moc"
