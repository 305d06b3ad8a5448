// "Поиск приборов" against deln-sim with three meters on one line: the scan finds exactly those,
// with their serial numbers and versions, and asks no number outside its range; the meter
// chosen goes into Edit12 and F1 then reads that meter. A held line and a silent line end with
// their messages.

#include <QGroupBox>
#include <QLineEdit>

#include "link/registers.h"
#include "meter_session.h"
#include "pseudo_terminal.h"
#include "service/text/window_texts.h"
#include "tests/window/scan_dialog.h"

using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Session;
using scan_dialog::Dialog;
using scan_dialog::InDialog;

namespace {

constexpr std::array<std::uint8_t, 12> kReadAll = {1, 2, 9, 17, 19, 20, 21, 22, 25, 50, 53, 10};
const std::vector<std::uint8_t> kMeters = {3, 7, 12};

// "device:register" of every request the meter received.
QStringList Requests(const QList<QByteArray>& frames) {
    QStringList out;
    for (const QByteArray& f : frames) {
        out << QStringLiteral("%1:%2")
                   .arg(static_cast<std::uint8_t>(f[deln::kFrameDevice]))
                   .arg(e2e::RegisterOf(f));
    }
    return out;
}

}  // namespace

class BusScanTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Session> session_;

    bool start(const QStringList& options, QString& error) {
        session_ = std::make_unique<Session>();
        return session_->start(options, kMeters, error);
    }

  private Q_SLOTS:
    void cleanup() { EndSession(session_, false); }

    void findsTheMetersAndReadsTheOneChosen() {
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        QStringList expectedRows;
        QStringList expectedRequests;
        for (int n = 1; n <= 20; ++n) {
            expectedRequests << QStringLiteral("%1:1").arg(n);
            for (const deln::sim::RegisterBank& b : s.banks()) {
                if (b.deviceNumber == n) {
                    expectedRows << QStringLiteral("%1 %2 %3.%4")
                                        .arg(n)
                                        .arg(b.serialNumber)
                                        .arg(b.versionMajor)
                                        .arg(b.versionMinor);
                    expectedRequests << QStringLiteral("%1:2").arg(n);
                }
            }
        }
        QCOMPARE(expectedRows.size(), 3);

        InDialog(f, [&](Dialog& d) {
            QVERIFY(d.scan(1, 20));
            QCOMPARE(d.rows(), expectedRows);
            QCOMPARE(d.status->text(), QStringLiteral("Найдено приборов: 3"));
            QVERIFY(d.chooseMeter(7));
        });
        QCOMPARE(f.Edit12->text(), QStringLiteral("7"));

        // F1 reads meter 7; its twelve requests close the list of what came over the line, so
        // nothing was asked outside the scan's range before them.
        // The offscreen platform has no window manager to hand the focus back.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        s.press(Qt::Key_F1);
        for (const std::uint8_t reg : kReadAll) {
            expectedRequests << QStringLiteral("7:%1").arg(reg);
        }
        QVERIFY2(s.waitRequests(expectedRequests.size()),
                 qPrintable(Requests(s.sim.requests()).join(QLatin1Char(' '))));
        QVERIFY(s.waitAnswered());
        QCOMPARE(Requests(s.sim.requests()), expectedRequests);
        const deln::sim::RegisterBank& seven = s.banks()[1];
        QCOMPARE(seven.deviceNumber, 7);
        QTRY_COMPARE_WITH_TIMEOUT(f.GroupBox2->title(),
                                  QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №%1 версия %2.%3")
                                      .arg(seven.serialNumber)
                                      .arg(seven.versionMajor)
                                      .arg(seven.versionMinor),
                                  kWaitMs);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkOk));
        QCOMPARE(s.messages, QStringList());
    }

    void heldLineNamesTheNumber() {
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        LineHold hold(s.sim.devicePath());
        QVERIFY(hold.hold(true));
        InDialog(*s.form, [&](Dialog& d) {
            QVERIFY(d.scan(5, 9));
            QCOMPARE(d.status->text(),
                     QStringLiteral("Линия не принимает данные: остановлено на приборе № 5"));
            QCOMPARE(d.found->rowCount(), 0);
        });
        QVERIFY(hold.hold(false));
        // Released, the line has carried nothing of the scan: the held request was dropped, and
        // no number after 5 was asked. A request of the test's own is the first to arrive.
        const QByteArray marker = Frame(1, deln::Command::Read, deln::reg::kTest);
        s.form->Edit12->setText(QStringLiteral("1"));
        QVERIFY(
            s.form->SendFrame(deln::Command::Read, deln::reg::kTest, s.form->ComPort1, nullptr, 0));
        QVERIFY(QTest::qWaitFor([&] { return s.sim.requests().contains(marker); }, kWaitMs));
        QCOMPARE(s.sim.requests(), QList<QByteArray>{marker});
        QCOMPARE(s.messages, QStringList());
    }

    void silentLineFindsNone() {
        QString error;
        QVERIFY2(start({QStringLiteral("--silent")}, error), qPrintable(error));
        Session& s = *session_;
        InDialog(*s.form, [&](Dialog& d) {
            QVERIFY(d.scan(1, 5));
            QCOMPARE(d.status->text(), QStringLiteral("Приборы не найдены"));
            QCOMPARE(d.found->rowCount(), 0);
        });
        QVERIFY(s.waitRequests(5));
        QCOMPARE(Requests(s.sim.requests()), QStringList({"1:1", "2:1", "3:1", "4:1", "5:1"}));
    }
};

QTEST_MAIN(BusScanTest)
#include "bus_scan_test.moc"
