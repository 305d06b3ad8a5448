// A calibration carried to its result on the simulated stand, by the keys and buttons an engineer
// uses: connect and read both meters (Ctrl+C), a capture at each of five stations (Ctrl+G), the
// suggested speed coefficient applied ("Применить коэффициент") and written (Ctrl+F1), the device
// read again (F1) and five new captures. The device on the stand reads 2.5..3.5 % high, a gain
// error that its coefficient corrects: afterwards its deviations are a fraction of what they were,
// and each is what the view said it would be, within the readings' noise.

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>
#include <vector>

#include "app/widgets/string_grid.h"
#include "calib/points.h"
#include "link/registers.h"
#include "meter_session.h"
#include "sim/stand.h"
#include "stand_captures.h"

using e2e::Deviations;
using e2e::kWaitMs;
using e2e::Rms;
using e2e::Session;

class CalibrationCorrectionTest : public QObject {
    Q_OBJECT

    Session s;

    e2e::StandCaptures stand{s};

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void coefficientApplied() {
        QString error;
        QVERIFY2(
            e2e::StartOnStand(
                s, error, {QStringLiteral("--device-error"), QStringLiteral("2.5,3,3.5,3,2.8")}),
            qPrintable(error));
        TForm1& f = *s.form;
        QVERIFY(s.sim.waitLine(e2e::StationLine(0)));

        s.press(Qt::Key_C, Qt::ControlModifier);  // both meters: connect and read
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QTRY_VERIFY_WITH_TIMEOUT(f.GroupBox1->title().contains(QStringLiteral("№1207")), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, 1.0F, kWaitMs);

        QVERIFY(stand.fivePoints());
        const std::array<double, 5> before = Deviations(f);
        // What the view says the deviations will be.
        std::array<double, 5> predicted{};
        for (int k = 0; k < 5; ++k) {
            bool number = false;
            predicted[static_cast<std::size_t>(k)] =
                QLocale().toDouble(f.CorrectionTable->cell(1, k + 1), &number);
            QVERIFY2(number, qPrintable(f.CorrectionTable->cell(1, k + 1)));
        }

        QVERIFY(f.ApplyCoefficient->isEnabled());
        const qsizetype sent = s.sim.requests().size();
        f.ApplyCoefficient->click();
        const QString cell = f.StringGrid3->cell(1, deln::param_row::kSpeedCoefficient);
        bool number = false;
        const float suggested = QLocale().toFloat(cell, &number);
        QVERIFY2(number && suggested < 1.0F && suggested > 0.95F, qPrintable(cell));
        QCOMPARE(s.sim.requests().size(), sent);  // nothing goes to the meter yet

        s.press(Qt::Key_F1, Qt::ControlModifier);  // the parameters, Kv′ among them
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, suggested, kWaitMs);
        QVERIFY(s.waitAnswered());
        QCOMPARE(s.messages, QStringList{});
        // The meter's echo is in the cell now, no edit of the program's any more.
        QVERIFY(!f.StringGrid3->isEditedCell(1, deln::param_row::kSpeedCoefficient));

        // F1: the device read again, and the calibration from its first point.
        f.DeviceRecord.speedCoefficient = 0;
        s.press(Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, suggested, kWaitMs);
        QVERIFY(s.waitAnswered());
        QCOMPARE(f.DeviceRecord.pointCount, 0);
        QVERIFY(stand.fivePoints());
        const std::array<double, 5> after = Deviations(f);
        // The noise of four readings at most lies between a prediction and its measurement.
        const double noise = 4 * deln::sim::kReadingNoise * 100 * 1.05;
        for (std::size_t k = 0; k < after.size(); ++k) {
            QVERIFY2(std::abs(after[k] - predicted[k]) <= noise + 0.005,
                     qPrintable(QStringLiteral("point %1: %2 %, predicted %3 %, before %4 %")
                                    .arg(k + 1)
                                    .arg(after[k])
                                    .arg(predicted[k])
                                    .arg(before[k])));
        }
        QVERIFY2(
            Rms(after) < Rms(before) / 3,
            qPrintable(
                QStringLiteral("RMS %1 % after, %2 % before").arg(Rms(after)).arg(Rms(before))));
        qInfo("deviation RMS: %.3f %% before, %.3f %% after Kv' = %s", Rms(before), Rms(after),
              qPrintable(cell));
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }
};

QTEST_MAIN(CalibrationCorrectionTest)
#include "calibration_correction_test.moc"
