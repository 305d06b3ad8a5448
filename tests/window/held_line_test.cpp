// The window while the line is held (an adapter with CTS off): every write waits out its
// time-out without holding the event loop, a command does not cut into a running pass, Esc and
// "Стоп" stop a pass between two frames, and closing the window waits for the frame under way.

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "link/registers.h"
#include "service/port/line_passes.h"
#include "service/text/window_texts.h"
#include "support.h"

using testing_support::MemoryPort;
using testing_support::RegisterOf;
using testing_support::RegistersOf;
using testing_support::Tick;
using testing_support::TypeCell;
using testing_support::Window;

namespace {

// A held write lasts its time-out times this: 40-odd ms instead of 4 s.
constexpr double kTimeScale = 0.01;
// Slow enough to press a key while a given frame is under way: about 200 ms a frame.
constexpr double kSlowScale = 0.05;

QList<int> ReadAllRegisters() {
    return {deln::kReadAllList.begin(), deln::kReadAllList.end()};
}

QString Said(const char* text) {
    return QString::fromUtf8(text);
}

// A device port open on a held line, and a grid that passes every write step.
struct HeldWindow : Window {
    HeldWindow() {
        port1->open();
        port1->hold = true;
        port1->timeScale = kTimeScale;
        for (const auto& [r, text] : testing_support::kValidParameters) {
            TypeCell(*form, deln::Grid::Parameters, r, text);
        }
        form->SetItemEnabled(form->N26, true);
    }
    QString Status() const { return form->Edit1->text(); }
};

}  // namespace

class HeldLineTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Ctrl+F1 on a held line: the heartbeat keeps ticking, every write request is tried in its
    // order with the same time-out as on a free line, and the status ends as "Сбой связи".
    void heartbeatThroughHeldWrite() {
        HeldWindow w;
        w.form->Edit1->setText(Said(deln::text::kLinkOk));
        int beats = 0;
        QTimer heartbeat;
        heartbeat.setInterval(5);
        QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
        heartbeat.start();

        w.form->N26->trigger();
        QCOMPARE(RegistersOf(w.port1->started), QList<int>{9});  // the first one only, so far
        QCOMPARE(w.port1->lastTimeout, deln::WriteTimeoutMs(w.port1->started[0].size()));
        QTRY_COMPARE_WITH_TIMEOUT(w.Status(), Said(deln::text::kLinkFailed), 10000);

        QCOMPARE(RegistersOf(w.port1->started), (QList<int>{9, 17, 53, 50, 21, 20, 25, 24}));
        QVERIFY(w.port1->writes.isEmpty());  // nothing got through
        QVERIFY2(beats >= 8, qPrintable(QString::number(beats)));
        QVERIFY(w.messages.isEmpty());
    }

    // Esc during the parameter write: the frame under way is waited out, nothing after it
    // goes, and the status names the registers not written. Ctrl+F1 works again afterwards.
    void escStopsBetweenFrames() {
        HeldWindow w;
        w.port1->timeScale = kSlowScale;
        w.form->show();
        w.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        w.form->N26->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.port1->started.size() >= 2, 10000);
        QTest::keyClick(w.form.get(), Qt::Key_Escape);
        const qsizetype stoppedAt = w.port1->started.size();
        QVERIFY(w.port1->writing());  // the frame under way is not cut
        const QList<int> all = {9, 17, 53, 50, 21, 20, 25, 24};
        QStringList notWritten;
        for (int reg : all.mid(stoppedAt)) {
            notWritten << QString::number(reg);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.Status(),
                                  QStringLiteral("Запись остановлена: не записаны регистры ") +
                                      notWritten.join(QStringLiteral(", ")),
                                  10000);
        QTest::qWait(300);
        QCOMPARE(RegistersOf(w.port1->started), all.mid(0, stoppedAt));
        QVERIFY(!w.form->StopButton->isVisible());

        w.port1->release();
        w.port1->started.clear();
        w.form->N26->trigger();
        QCOMPARE(RegistersOf(w.port1->started), all);
        QCOMPARE(w.Status(), Said(deln::text::kLinkOk));  // the stop is said no more
    }

    // "Стоп" shows beside the status while a pass lasts, and stops the reference meter's
    // read-all pass (which goes on past short writes): its status says what was not sent.
    void stopButtonStopsAPass() {
        HeldWindow w;
        w.port2->open();
        w.port2->hold = true;
        w.port2->timeScale = kSlowScale;
        w.form->ShowCalibrationView();
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        w.form->N17->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.form->StopButton->isVisible(), 10000);
        QCOMPARE(w.form->StopButton->text(), QStringLiteral("Стоп"));
        QTest::mouseClick(w.form->StopButton, Qt::LeftButton);
        const qsizetype stoppedAt = w.port2->started.size();
        QTRY_VERIFY_WITH_TIMEOUT(!w.form->StopButton->isVisible(), 10000);
        QTest::qWait(50);
        QCOMPARE(RegistersOf(w.port2->started), ReadAllRegisters().mid(0, stoppedAt));
        QCOMPARE(
            w.form->Edit2->text(),
            QStringLiteral("Остановлено: не отправлено запросов %1 из 12").arg(12 - stoppedAt));
        QVERIFY(w.port1->started.isEmpty());
    }

    // A second command while a pass has the line is refused with a status and sends nothing of
    // its own; the pass goes on to its end with its frames alone on the line.
    void secondCommandDoesNotInterleave_data() {
        QTest::addColumn<QString>("second");
        QTest::newRow("F1 again") << "N18";
        QTest::newRow("Ctrl+F1") << "N26";
        QTest::newRow("scan") << "ScanItem";
        QTest::newRow("capture") << "N19";
    }
    void secondCommandDoesNotInterleave() {
        QFETCH(QString, second);
        HeldWindow w;
        w.form->N18->trigger();
        QCOMPARE(w.port1->started.size(), 1);
        w.form->findChild<QAction*>(second)->trigger();
        QCOMPARE(w.Status(), Said(deln::text::kLineBusy));
        w.port1->release();
        QTRY_COMPARE_WITH_TIMEOUT(w.Status(), Said(deln::text::kLinkOk), 10000);
        QCOMPARE(RegistersOf(w.port1->started), ReadAllRegisters());
        QCOMPARE(RegistersOf(w.port1->writes), ReadAllRegisters());
    }

    // A capture that comes during a poll tick waits behind it: the tick's requests first, then
    // the capture's. A tick that finds the line busy is skipped.
    void captureWaitsBehindATick() {
        HeldWindow w;
        w.port2->open();
        w.form->CheckBox1->setChecked(true);
        Tick(w.form->Timer1);
        QCOMPARE(RegistersOf(w.port1->started), QList<int>{52});
        Tick(w.form->Timer1);  // skipped: the last tick still has the line
        w.form->N19->trigger();
        w.port1->release();
        QTRY_COMPARE_WITH_TIMEOUT(w.port1->started.size(), 4, 10000);
        QCOMPARE(RegistersOf(w.port1->writes),
                 QList<int>(deln::kDevicePollList.begin(), deln::kDevicePollList.end()) +
                     QList<int>{52});
        QCOMPARE(RegistersOf(w.port2->writes), QList<int>{52});
    }

    // Closing the window during a pass: it stays open until the frame under way has left or
    // timed out, the pass ends with its status, and then it closes.
    void closeDuringAPass() {
        HeldWindow w;
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        w.form->N26->trigger();
        QVERIFY(!w.form->close());
        QVERIFY(w.form->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w.form->isVisible(), 10000);
        QCOMPARE(RegistersOf(w.port1->started), QList<int>{9});
        QCOMPARE(
            w.Status(),
            QStringLiteral("Запись остановлена: не записаны регистры 17, 53, 50, 21, 20, 25, 24"));
        QVERIFY(w.messages.isEmpty());
    }
};

QTEST_MAIN(HeldLineTest)
#include "held_line_test.moc"
