// The calibration in the window: captures from both ports, the progress of the capture item,
// chart points with their colours in ascending x, the reset, the comparative analysis with its
// messages, the chart read-out, the point table and the calibration view.

#include <QAccessible>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPrinter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "app/widgets/com_led.h"
#include "app/widgets/string_grid.h"
#include "calibration_window.h"
#include "link/registers.h"
#include "support.h"

using calibration_support::CalibrationWindow;
using calibration_support::kDevice;
using calibration_support::LastPoint;
using testing_support::RegistersOf;
using testing_support::TypeCell;
using testing_support::Window;

namespace {

// What the model gives for them, as floats of the model's own arithmetic.
const double kModel[5] = {0.8559507727622986, 1.5295276641845703, 2.868755578994751,
                          3.6600606441497803, 4.1239705085754395};

QList<QPointF> Points(const QLineSeries* s) {
    return s->points();
}

QColor ColourAt(const QLineSeries* s, int i) {
    return s->pointConfiguration(i).value(QXYSeries::PointConfiguration::Color).value<QColor>();
}

}  // namespace

class CalibrationTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A capture asks both meters for their last point, shows ten blanks meanwhile, and the
    // replies become a black device point at the sensor temperature and a red reference point.
    void capture() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.N19->trigger();
        QCOMPARE(RegistersOf(w.port1->writes), QList<int>{52});
        QCOMPARE(RegistersOf(w.port2->writes), QList<int>{52});
        for (QLineEdit* e : {f.Edit7, f.Edit22, f.Edit10, f.Edit11}) {
            QCOMPARE(e->text(), QStringLiteral("          "));
        }
        QVERIFY(f.DeviceRecord.capturePending && f.ReferenceRecord.capturePending);

        w.port1->inject(LastPoint({1.5F, 5.75F, 0, 25.75F}));
        w.port2->inject(LastPoint({0.33F, 6.08F, 20, 0}));
        QCoreApplication::processEvents();
        QCOMPARE(f.Edit7->text(), QStringLiteral("1,5"));
        QCOMPARE(f.Edit22->text(), QStringLiteral("5,75"));
        QCOMPARE(Points(f.Series2), (QList<QPointF>{{25.75, 1.5}}));
        QCOMPARE(ColourAt(f.Series2, 0), QColor(Qt::black));
        QCOMPARE(Points(f.Series1),
                 (QList<QPointF>{{static_cast<double>(6.08F), static_cast<double>(0.33F)}}));
        QCOMPARE(ColourAt(f.Series1, 0), QColor(Qt::red));
        QCOMPARE(f.N19->text(), QStringLiteral("Считать точку 2 из 5"));
        QVERIFY(!f.ItemEnabled(f.N7));
        QCOMPARE(f.CalibrationTable->cell(1, 1), QStringLiteral("0,330"));
        QCOMPARE(f.CalibrationTable->cell(3, 1), QStringLiteral("1,500"));
        QCOMPARE(f.CalibrationTable->cell(4, 1), QStringLiteral("25,75"));
        QCOMPARE(f.CalibrationTable->cell(5, 1), QStringLiteral("354,55"));
        QCOMPARE(f.CalibrationTable->cell(3, 2), QString());

        // A poll reply with no capture open only updates the edits.
        w.port1->inject(LastPoint({2, 5, 0, 25}));
        QCoreApplication::processEvents();
        QCOMPARE(f.Edit7->text(), QStringLiteral("2"));
        QCOMPARE(f.Series2->count(), 1);
        QCOMPARE(f.DeviceRecord.pointCount, 1);
        QVERIFY(w.messages.isEmpty());
    }

    // Points join in ascending x whatever order they come in, each keeping its own colour.
    void pointsInAscendingX() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        const float temps[] = {24, 26, 22, 25};
        for (float t : temps) {
            w.capture({1, 1, 0, t}, {1, t - 20, 20, 0});
        }
        QCOMPARE(Points(f.Series2), (QList<QPointF>{{22, 1}, {24, 1}, {25, 1}, {26, 1}}));
        for (int i = 0; i < f.Series2->count(); ++i) {
            QCOMPARE(ColourAt(f.Series2, i), QColor(Qt::black));
            QCOMPARE(ColourAt(f.Series1, i), QColor(Qt::red));
        }
    }

    // Five captures complete the calibration; a sixth sends nothing and changes nothing.
    void fivePoints() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        QCOMPARE(f.N19->text(), QStringLiteral("Все точки сняты"));
        QVERIFY(f.ItemEnabled(f.N7));
        QCOMPARE(f.Series2->count(), 5);
        for (int k = 1; k <= 5; ++k) {
            QVERIFY2(!f.CalibrationTable->cell(3, k).isEmpty(), qPrintable(QString::number(k)));
        }
        const int sent = static_cast<int>(w.port1->writes.size());
        f.N19->trigger();
        QCOMPARE(w.port1->writes.size(), sent);
        QCOMPARE(w.port2->writes.size(), sent);
        QCOMPARE(f.Edit7->text(), QStringLiteral("24"));
        QVERIFY(!f.DeviceRecord.capturePending);
    }

    // With the reference port closed the device's request has gone out, the error is shown,
    // and neither reply becomes a point.
    void captureWithReferencePortClosed() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.port2->close();
        f.N19->trigger();
        QCOMPARE(RegistersOf(w.port1->writes), QList<int>{52});
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(!f.DeviceRecord.capturePending && !f.ReferenceRecord.capturePending);
        w.port1->inject(LastPoint(kDevice[0]));
        QCoreApplication::processEvents();
        QCOMPARE(f.Series2->count(), 0);
        QCOMPARE(f.DeviceRecord.pointCount, 0);
    }

    // "Калибровать прибор" starts afresh: every series empty, counts and flags back, the
    // table emptied, the stored values kept.
    void reset() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        f.N23->trigger();
        f.N19->setText(QStringLiteral("x"));
        w.form->DeviceRecord.capturePending = true;
        f.N24->trigger();
        for (const QLineSeries* s : {f.Series1, f.Series2, f.Series3, f.Series4}) {
            QCOMPARE(s->count(), 0);
        }
        QCOMPARE(f.DeviceRecord.pointCount, 0);
        QCOMPARE(f.ReferenceRecord.pointCount, 0);
        QVERIFY(!f.DeviceRecord.capturePending);
        QCOMPARE(f.N19->text(), QStringLiteral("Считать точку 1 из 5"));
        QVERIFY(!f.ItemEnabled(f.N7));
        for (int c = 1; c < f.CalibrationTable->columnCount(); ++c) {
            QCOMPARE(f.CalibrationTable->cell(c, 1), QString());
        }
        QCOMPARE(f.CalibrationTable->cell(0, 1), QStringLiteral("1"));
        QCOMPARE(f.CalPoints[0], 0.33F);
    }

    // The analysis on five captures of the worked example: the comparison points and the model
    // curve, in ascending x, and the model column of the table.
    void analysis() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        f.N23->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        const QList<QPointF> model = Points(f.Series3);
        QCOMPARE(model.size(), 5);
        for (int k = 0; k < 5; ++k) {
            const int i = 4 - k;  // the largest overheat comes last
            QCOMPARE(model[i].x(),
                     static_cast<double>(kDevice[k].fourth) - static_cast<double>(20.0F));
            QCOMPARE(model[i].y(), kModel[k]);
            QCOMPARE(ColourAt(f.Series3, i), QColor(Qt::blue));
        }
        QCOMPARE(Points(f.Series2).size(), 5);
        QCOMPARE(Points(f.Series2).first(),
                 QPointF(static_cast<double>(3.25F), static_cast<double>(24.39F)));
        QCOMPARE(f.CalibrationTable->cell(7, 1), QStringLiteral("0,856"));
        QCOMPARE(f.Model.thermalResistance, 100.0F);
    }

    // A composition over 100 stops the analysis after the comparison points, silently; a cell
    // that is no number stops it with the conversion's message, after what came before.
    void analysisStops_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("messages");
        QTest::newRow("composition 100,5") << 2 << "0,5" << 0;
        QTest::newRow("composition cell not read") << 5 << "0%" << 1;
        QTest::newRow("letters") << 3 << "abc" << 1;
        QTest::newRow("a point where the locale has a comma") << 4 << "1.5" << 1;
        QTest::newRow("empty cell") << 20 << "" << 1;
    }
    void analysisStops() {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, messages);
        CalibrationWindow w;
        TForm1& f = *w.form;
        w.captureAll();
        f.N23->trigger();
        QCOMPARE(f.Series3->count(), 5);
        TypeCell(f, deln::Grid::Composition, row, text);
        f.Series2->clear();
        f.N23->trigger();
        QCOMPARE(w.messages.size(), messages);
        if (messages > 0) {
            QVERIFY2(w.messages[0].contains(QLatin1Char('"') + text + QLatin1Char('"')),
                     qPrintable(w.messages[0]));
        }
        // The captures' requests only: the analysis sends nothing.
        QCOMPARE(w.port1->writes.size(), 5);
        QCOMPARE(w.port2->writes.size(), 5);
        QCOMPARE(f.Series3->count(), 5);  // the earlier model curve stays
        QCOMPARE(f.Series2->count(), messages == 0 ? 5 : 0);
        QCOMPARE(f.CalibrationTable->cell(7, 1), QStringLiteral("0,856"));
    }

    // Before the diameter is read every model point is not a number: the curve is empty, the
    // table says so, and one message names the math error.
    void analysisWithoutDiameter() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.DeviceRecord.pipeDiameter = 0;
        w.captureAll();
        f.N23->trigger();
        QCOMPARE(f.Series3->count(), 0);
        QCOMPARE(f.Series2->count(), 5);
        QCOMPARE(f.CalibrationTable->cell(7, 1), QStringLiteral("—"));
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].contains(QStringLiteral("log")), qPrintable(w.messages[0]));
    }

    // The mouse over the plotting area writes the speed into Label28 and the overheat into
    // Label27, formatted as their axes; outside it the labels stay.
    void readOut() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QChart* chart = f.Chart1->chart();
        const QRectF plot = chart->plotArea();
        QVERIFY(plot.width() > 300 && plot.height() > 200);
        const QPointF target(plot.left() + plot.width() * 0.25, plot.top() + plot.height() * 0.5);
        const QPoint at = f.Chart1->mapFromScene(chart->mapToScene(target));
        QTest::mouseMove(f.Chart1->viewport(), at);
        QTRY_VERIFY(!f.Label28->text().endsWith(QStringLiteral("—")));
        // The value of the pixel the mouse is on.
        const QPointF value =
            chart->mapToValue(chart->mapFromScene(f.Chart1->mapToScene(at)), f.Series1);
        QCOMPARE(f.Label28->text(),
                 QStringLiteral("Значение скорости :") + QLocale().toString(value.y(), 'f', 1));
        QCOMPARE(f.Label27->text(),
                 QStringLiteral("Значение перегрева :") + QLocale().toString(value.x(), 'f', 1));
        QVERIFY(f.Label27->text().contains(QLatin1Char(',')));

        const QPoint outside =
            f.Chart1->mapFromScene(chart->mapToScene(plot.topLeft())) - QPoint(3, 3);
        f.Label28->setText(QStringLiteral("x"));
        f.Chart1MouseMove(f.Chart1, Qt::NoModifier, outside.x(), outside.y());
        QCOMPARE(f.Label28->text(), QStringLiteral("x"));
    }

    // The report saved as CSV holds what the window shows: the meters, the parameters and
    // composition as read, and the points with deviations and model speeds.
    void reportCsv() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.DeviceRecord.serialNumber = 4711;
        f.ReferenceRecord.serialNumber = 1207;
        w.captureAll();
        f.N23->trigger();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.csv"));
        f.SaveReport(path, QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        QVERIFY(
            csv.startsWith("\xEF\xBB\xBF"
                           "Отчёт о калибровке\r\nДата и время;2026-12-16 10:30:00\r\n"));
        for (const char* line :
             {"\r\nПоверяемый прибор;4711;0.0\r\n", "\r\nЭталонный прибор;1207;0.0\r\n",
              "\r\nRтепловое;100\r\n", "\r\nВоздух;100\r\n",
              "\r\n1;0,330;6,08;1,500;25,74;354,55;;0,856;\r\n"}) {
            QVERIFY2(csv.contains(line), line);
        }
    }

    void reportToAnUnwritablePath() {
        CalibrationWindow w;
        const QString path = QStringLiteral("/proc/deln-no-such-dir/report.csv");
        w.form->RunGuarded([&] { w.form->SaveReport(path, QDateTime::currentDateTime()); });
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].startsWith(QStringLiteral("Отчёт не сохранён в ") + path),
                 qPrintable(w.messages[0]));
    }

    // "Печатать ..." through the print dialog to a PDF file.
    void printToPdf() {
#ifdef Q_OS_WIN
        QSKIP("the print dialog is Windows' own, which no Qt widget stands for to accept");
#endif
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        w.captureAll();
        f.N23->trigger();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        f.ReportPrinter()->setOutputFileName(path);
        bool seen = false;
        QTimer::singleShot(0, &f, [&] {
            if (auto* dialog = QApplication::activeModalWidget()) {
                seen = true;
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        f.N2->trigger();
        QVERIFY(seen);
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY2(pdf.size() > 10000, qPrintable(QString::number(pdf.size())));
        QVERIFY(w.messages.isEmpty());
    }

    // The report's items in "Файл" show with the calibration view only; "Выход" closes the
    // window.
    void fileMenu() {
        Window w;
        TForm1& f = *w.form;
        f.show();
        QVERIFY(!f.N2->isVisible());
        QVERIFY(!f.SaveReportItem->isVisible());
        f.ShowCalibrationView();
        QVERIFY(f.N1->isVisible());
        QVERIFY(f.N2->isVisible());
        QVERIFY(f.SaveReportItem->isVisible());
        f.N4->trigger();
        QVERIFY(!f.isVisible());
    }

    // --calibration shows what a calibration needs, readable and named.
    void calibrationView() {
        Window w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        f.show();
        for (QWidget* shown : std::initializer_list<QWidget*>{
                 f.GroupBox1, f.Edit2, f.ComLed5, f.ComLed6, f.ProgressBar3, f.Chart1,
                 f.CalibrationTable, f.Label27, f.Label28, f.GroupBox2, f.Edit1}) {
            QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
        }
        QVERIFY(f.N5->isVisible());
        QVERIFY(f.Chart1->width() >= 420 && f.Chart1->height() >= 300);
        // Nothing of the reference meter lies over the device's view.
        QVERIFY(!f.GroupBox1->geometry().intersects(f.GroupBox2->geometry()));
        QVERIFY(!f.Edit2->geometry().intersects(f.Edit1->geometry()));
        QVERIFY(!f.Chart1->geometry().intersects(f.CalibrationTable->geometry()));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.CalibrationTable);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Точки калибровки"));
        QCOMPARE(f.CalibrationTable->cell(7, 0), QStringLiteral("Модель, м/с"));
        const QValueAxis* bottom =
            qobject_cast<QValueAxis*>(f.Chart1->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(bottom != nullptr);
        QCOMPARE(bottom->titleText(), QStringLiteral("Перегрев в градусах цельсия"));
    }
};

QTEST_MAIN(CalibrationTest)
#include "calibration_test.moc"
