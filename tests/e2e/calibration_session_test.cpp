// A whole session against two simulated meters on the simulated calibration stand, driven by the
// keys an engineer presses: connect and read both (Ctrl+C), poll ("Цикл"), write the parameters
// (Ctrl+F1), a capture at each of the stand's five stations (Ctrl+G), the analysis (Ctrl+E),
// then the window closes. The stand is moved on by a command rather than its dwell time. Under the
// sanitizers the process must also end without a leak report.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/widgets/string_grid.h"
#include "calib/assessment.h"
#include "calib/points.h"
#include "calib/table.h"
#include "meter_session.h"
#include "service/text/window_texts.h"
#include "sim/stand.h"
#include "stand_captures.h"

using e2e::kWaitMs;
using e2e::RegisterOf;
using e2e::Session;

namespace {

QList<int> RegistersOf(const QList<QByteArray>& frames) {
    QList<int> out;
    for (const QByteArray& f : frames) {
        out << RegisterOf(f);
    }
    return out;
}

}  // namespace

class CalibrationSessionTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void fivePointsAndTheAnalysis() {
        Session s;
        QString error;
        QVERIFY2(e2e::StartOnStand(s, error), qPrintable(error));
        TForm1& f = *s.form;
        const std::vector<double> stations = deln::sim::StandOptions{}.stations;
        const std::vector<double> errors = deln::sim::DefaultDeviceErrors(stations);
        const auto stationLine = [&](int k) {
            return QStringLiteral("stand: station %1 of 5, %2 m/s")
                .arg(k + 1)
                .arg(QString::fromStdString(deln::sim::SpeedText(stations[k])));
        };
        QVERIFY(s.sim.waitLine(stationLine(0)));

        s.press(Qt::Key_C, Qt::ControlModifier);  // both meters: connect and read
        QVERIFY(s.waitRequests(12));
        QVERIFY(QTest::qWaitFor([&] { return s.sim.referenceRequests().size() >= 12; }, kWaitMs));
        QVERIFY(s.waitAnswered());
        QTRY_VERIFY_WITH_TIMEOUT(f.GroupBox1->title().contains(QStringLiteral("№1207")), kWaitMs);

        // A poll of the device, then the parameters written back, as a session goes.
        const qsizetype beforePoll = s.sim.requests().size();
        Session::click(f.CheckBox1);
        QVERIFY(s.waitRequests(beforePoll + 6));  // two ticks: 52, 25, 10 each
        const qsizetype beforeWrite = s.sim.requests().size();
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(!f.CheckBox1->isChecked());
        const auto writes = [&] {
            QList<QByteArray> frames = s.sim.requests().mid(beforeWrite);
            return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const auto& fr) {
                return fr.size() > deln::kFrameCommand &&
                       fr[deln::kFrameCommand] == static_cast<char>(deln::Command::Write);
            }));
        };
        QVERIFY2(QTest::qWaitFor([&] { return writes() >= 8; }, kWaitMs),
                 qPrintable(QString::number(writes())));
        QVERIFY(s.waitAnswered());
        QCOMPARE(s.messages, QStringList{});
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkOk));
        const int polled = static_cast<int>(RegistersOf(s.sim.requests()).count(52));

        // The latest reference reading sits in the slot of the next point.
        const auto referenceReads = [&](int k) {
            const double speed = f.CalPoints[deln::cal_slot::RefSpeed(k)];
            return std::abs(speed - stations[k]) <= stations[k] * deln::sim::kReadingNoise * 1.001;
        };
        for (int k = 0; k < 5; ++k) {
            if (k > 0) {
                QVERIFY(s.sim.say("next"));
                QVERIFY2(s.sim.waitLine(stationLine(k)), qPrintable(stationLine(k)));
            }
            // The reference is polled: a reply asked for before the stand moved could still be on
            // its way and would become the point. Capture once a reading of this station is in.
            QVERIFY2(QTest::qWaitFor([&] { return referenceReads(k); }, kWaitMs),
                     qPrintable(stationLine(k)));
            s.press(Qt::Key_G, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.pointCount, k + 1, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(f.ReferenceRecord.pointCount, k + 1, kWaitMs);
        }
        QCOMPARE(f.N19->text(), QStringLiteral("Все точки сняты"));
        // The poll was stopped by the write: the device's next five requests for the last point
        // are the captures.
        QCOMPARE(RegistersOf(s.sim.requests()).count(52), polled + 5);

        // The table holds the five captured points, as the meters sent them: one per station,
        // speeds rising, the overheat falling, and the device off by its error at each station.
        // Both readings' noise, and the rounding of the texts.
        const double deviationSlack = 2 * deln::sim::kReadingNoise * 100 * 1.05 +
                                      0.50001 * std::pow(10.0, -deln::kDeviationDecimals);
        const double lastDecimal = std::pow(10.0, -deln::kSpeedDecimals);  // of a speed shown
        for (int k = 1; k <= 5; ++k) {
            const QString at = QStringLiteral("point %1").arg(k);
            const double station = stations[k - 1];
            const float reference = f.CalPoints[deln::cal_slot::RefSpeed(k - 1)];
            const float device = f.CalPoints[deln::cal_slot::DevSpeed(k - 1)];
            bool shown = false;
            const double deviceCell = QLocale().toDouble(f.CalibrationTable->cell(3, k), &shown);
            QVERIFY2(shown && std::abs(deviceCell - device) <= 0.50001 * lastDecimal,
                     qPrintable(at + QStringLiteral(": ") + f.CalibrationTable->cell(3, k)));
            QVERIFY2(std::abs(reference - station) <= station * deln::sim::kReadingNoise * 1.001,
                     qPrintable(at));
            if (k > 1) {
                QVERIFY2(reference > f.CalPoints[deln::cal_slot::RefSpeed(k - 2)], qPrintable(at));
                QVERIFY2(device > f.CalPoints[deln::cal_slot::DevSpeed(k - 2)], qPrintable(at));
                QVERIFY2(f.CalPoints[deln::cal_slot::RefOverheat(k - 1)] <
                             f.CalPoints[deln::cal_slot::RefOverheat(k - 2)],
                         qPrintable(at));
            }
            bool number = false;
            const double deviation = QLocale().toDouble(f.CalibrationTable->cell(5, k), &number);
            QVERIFY2(number, qPrintable(f.CalibrationTable->cell(5, k)));
            QVERIFY2(std::abs(deviation - errors[k - 1]) <= deviationSlack,
                     qPrintable(at + QStringLiteral(": deviation %1, error curve %2")
                                         .arg(deviation)
                                         .arg(errors[k - 1])));
        }
        QCOMPARE(f.Series1->count(), 5);
        QCOMPARE(f.Series2->count(), 5);

        // A sixth capture sends nothing. The reference meter is polled once a second meanwhile
        // (52, then 25): between whole poll ticks, a capture would be one 52 more than 25s.
        const auto tickDone = [&] {
            return QTest::qWaitFor(
                [&] { return RegisterOf(s.sim.referenceRequests().last()) == 25; }, kWaitMs);
        };
        QVERIFY(tickDone());
        const qsizetype device = s.sim.requests().size();
        const qsizetype reference = s.sim.referenceRequests().size();
        s.press(Qt::Key_G, Qt::ControlModifier);
        QTest::qWait(1500);
        QVERIFY(tickDone());
        QCOMPARE(s.sim.requests().size(), device);
        const QList<int> later = RegistersOf(s.sim.referenceRequests().mid(reference));
        QCOMPARE(later.count(52), later.count(25));
        QCOMPARE(later.count(52) + later.count(25), later.size());

        s.press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f.Series2->count(), 5);  // the comparison points
        QCOMPARE(f.Series3->count(), 5);  // the model curve
        // The model, fed with the device's sensor temperatures, gives the line's speeds back.
        for (int k = 1; k <= 5; ++k) {
            bool number = false;
            const double model = QLocale().toDouble(f.CalibrationTable->cell(7, k), &number);
            QVERIFY2(number, qPrintable(f.CalibrationTable->cell(7, k)));
            const double reference = f.CalPoints[deln::cal_slot::RefSpeed(k - 1)];
            QVERIFY2(std::abs(model - reference) <= 0.02 * reference,
                     qPrintable(QStringLiteral("point %1: model %2, reference %3")
                                    .arg(k)
                                    .arg(model)
                                    .arg(reference)));
        }
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }
};

QTEST_MAIN(CalibrationSessionTest)
#include "calibration_session_test.moc"
