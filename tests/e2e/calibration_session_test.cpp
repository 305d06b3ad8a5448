// A whole session against two simulated meters, driven by the keys an engineer presses: connect
// and read both (Ctrl+C), poll ("Цикл"), write the parameters (Ctrl+F1), five captures (Ctrl+G),
// the analysis (Ctrl+E), then the window closes. Under the sanitizers the process must also end
// without a leak report.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "app/string_grid.h"
#include "app/window_texts.h"
#include "meter_session.h"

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
        s.calibrationView = true;
        QString error;
        QVERIFY2(s.start({QStringLiteral("--reference")}, 1, error), qPrintable(error));
        TForm1& f = *s.form;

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

        for (int point = 1; point <= 5; ++point) {
            s.press(Qt::Key_G, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.pointCount, point, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(f.ReferenceRecord.pointCount, point, kWaitMs);
            // The meters move between captures; a little wait lets the next point differ.
            QTest::qWait(300);
        }
        QCOMPARE(f.N19->text(), QStringLiteral("Все точки сняты"));
        // The poll was stopped by the write: the device's next five requests for the last point
        // are the captures.
        QCOMPARE(RegistersOf(s.sim.requests()).count(52), polled + 5);

        // The table holds the five captured points, as the meters sent them.
        QSet<QString> speeds;
        for (int k = 1; k <= 5; ++k) {
            const QString device = f.CalibrationTable->cell(3, k);
            QCOMPARE(device, QLocale().toString(
                                 static_cast<double>(f.CalPoints[deln::cal_slot::DevSpeed(k - 1)]),
                                 'g', 15));
            QVERIFY2(!f.CalibrationTable->cell(1, k).isEmpty(), qPrintable(QString::number(k)));
            QVERIFY2(!f.CalibrationTable->cell(5, k).isEmpty(), qPrintable(QString::number(k)));
            speeds << device;
        }
        QVERIFY2(speeds.size() > 1, "every capture got the same point");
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
        for (int k = 1; k <= 5; ++k) {
            bool number = false;
            QLocale().toDouble(f.CalibrationTable->cell(6, k), &number);
            QVERIFY2(number, qPrintable(f.CalibrationTable->cell(6, k)));
        }
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }
};

QTEST_MAIN(CalibrationSessionTest)
#include "calibration_session_test.moc"
