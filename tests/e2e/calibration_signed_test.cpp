// A calibration a laboratory signs, on the simulated stand with its ramp and reading noise:
// Ctrl+G during a ramp waits for the flow to settle and takes its point on the settled line;
// five points of three readings each as found, the suggested coefficient written (Ctrl+F1),
// "Калибровка после регулировки" and five points as left, whose deviations are smaller; the
// report holds both runs, each point's uncertainty and the decision rule, and the journal both
// runs.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cmath>

#include "calib/points.h"
#include "journal/journal.h"
#include "meter_session.h"
#include "service/session/calibration_session.h"
#include "service/session/session.h"
#include "sim/stand.h"
#include "stand_captures.h"
#include "tests/journal_entries.h"

using e2e::Deviations;
using e2e::kWaitMs;
using e2e::Rms;
using e2e::Session;

namespace {

deln::CalibrationSession& Calibration(TForm1& f) {
    return f.MeterSession().Calibration();
}

QString CaptureStatus(const TForm1& f) {
    return f.findChild<QLabel*>(QStringLiteral("CaptureStatus"))->text();
}

// Ctrl+C: both meters connected and read.
bool ConnectAndRead(Session& s) {
    TForm1& f = *s.form;
    s.press(Qt::Key_C, Qt::ControlModifier);
    return s.waitRequests(12) && s.waitAnswered() &&
           QTest::qWaitFor([&f] { return f.DeviceRecord.speedCoefficient == 1.0F; }, kWaitMs);
}

}  // namespace

class CalibrationSignedTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The stand ramps to 10 m/s over 3 s; Ctrl+G at once waits, and its point is the settled
    // line's speed, not a reading on the way.
    void waitsThroughARamp() {
        Session s;
        QString error;
        QVERIFY2(e2e::StartOnStand(s, error, {QStringLiteral("--ramp"), QStringLiteral("3")}),
                 qPrintable(error));
        TForm1& f = *s.form;
        QVERIFY(s.sim.waitLine(e2e::StationLine(0)));
        QVERIFY(ConnectAndRead(s));
        deln::CaptureConditions conditions;
        conditions.settlingTime = 2;
        conditions.settlingTolerance = 0.6;  // the noise spreads a steady flow by up to 0.4 %
        Calibration(f).SetConditions(conditions);

        QVERIFY(s.sim.say("flow 10"));
        QVERIFY(s.sim.waitLine(QStringLiteral("stand: flow 10 m/s, held until next")));
        s.press(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(Calibration(f).Capturing());
        QVERIFY2(CaptureStatus(f).startsWith(QStringLiteral("Ожидание установления потока")),
                 qPrintable(CaptureStatus(f)));
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.pointCount, 1, kWaitMs);
        const double taken = f.CalPoints[deln::cal_slot::RefSpeed(0)];
        QVERIFY2(std::abs(taken - 10) <= 10 * deln::sim::kReadingNoise * 1.001,
                 qPrintable(QString::number(taken)));
        QCOMPARE(CaptureStatus(f), QStringLiteral("Поток установился"));
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }

    // As found and as left, three readings a point, with the reference's stated error.
    void asFoundThenAsLeft() {
        Session s;
        e2e::StandCaptures stand{s};
        QString error;
        QVERIFY2(
            e2e::StartOnStand(
                s, error, {QStringLiteral("--device-error"), QStringLiteral("2.5,3,3.5,3,2.8")}),
            qPrintable(error));
        TForm1& f = *s.form;
        const QString journal = dir_.filePath(QStringLiteral("journal.sqlite"));
        f.SetJournal(journal);
        QVERIFY(s.sim.waitLine(e2e::StationLine(0)));
        QVERIFY(ConnectAndRead(s));
        deln::CaptureConditions conditions;
        conditions.readings = 3;
        conditions.referenceError = 0.5;
        Calibration(f).SetConditions(conditions);
        f.PermittedError->setText(QStringLiteral("2"));
        Q_EMIT f.PermittedError->editingFinished();

        QVERIFY(stand.fivePoints());
        const std::array<double, 5> before = Deviations(f);
        s.press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!f.ItemEnabled(f.AsLeftItem));
        f.ApplyCoefficient->click();
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(s.waitAnswered());
        QTRY_VERIFY_WITH_TIMEOUT(f.ItemEnabled(f.AsLeftItem), kWaitMs);
        f.AsLeftItem->trigger();
        QCOMPARE(f.DeviceRecord.pointCount, 0);

        QVERIFY(stand.fivePoints());
        const std::array<double, 5> after = Deviations(f);
        QVERIFY2(
            Rms(after) < Rms(before) / 3,
            qPrintable(
                QStringLiteral("RMS %1 % after, %2 % before").arg(Rms(after)).arg(Rms(before))));
        s.press(Qt::Key_E, Qt::ControlModifier);

        const QString path = dir_.filePath(QStringLiteral("report.csv"));
        f.SaveReport(path, QDateTime::currentDateTime());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        for (const char* text :
             {"Правило принятия решения;простое принятие", "Погрешность эталона, %;0,5",
              "Отсчётов в точке;3", "Калибровка до регулировки\r\n",
              "Калибровка после регулировки\r\n", "Неопределённость отклонения, %\r\n",
              "Точка;Эталон, a/√3;", "Итоговое заключение;Прибор годен\r\n"}) {
            QVERIFY2(csv.contains(QString::fromUtf8(text)), text);
        }
        QCOMPARE(csv.count(QStringLiteral("Неопределённость отклонения, %")), 2);
        // Each point of either run has its U.
        const deln::CalibrationReport report = f.Report(QDateTime::currentDateTime());
        QVERIFY(report.asFound.has_value());
        for (int k = 0; k < 5; ++k) {
            QVERIFY(!report.points[static_cast<std::size_t>(k)][6].empty());
            QVERIFY(!report.asFound->points[static_cast<std::size_t>(k)][6].empty());
        }

        QStringList runs;
        for (const deln::StoredEntry& e : testing_support::OfKind(
                 testing_support::AllEntries(journal), deln::EntryKind::Calibration)) {
            runs << e.entry.Value(QStringLiteral("Прогон")).value_or(QString());
        }
        QVERIFY2(runs.contains(QStringLiteral("до регулировки")), qPrintable(runs.join('|')));
        QVERIFY2(runs.contains(QStringLiteral("после регулировки")), qPrintable(runs.join('|')));
        qInfo("deviation RMS: %.3f %% as found, %.3f %% as left", Rms(before), Rms(after));
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }
};

QTEST_MAIN(CalibrationSignedTest)
#include "calibration_signed_test.moc"
