// "Поиск приборов" over a scripted line in memory: the meters found with their serial numbers
// and versions, the requests on the line, Stop, the endings (held line, no meter, a port that
// will not open, a failing write), choosing a meter into Edit12, and a main window that the
// scan leaves as it was.

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <map>

#include "app/dialogs/bus_scan_dialog.h"
#include "app/widgets/string_grid.h"
#include "link/registers.h"
#include "scan_dialog.h"
#include "support.h"

using scan_dialog::Dialog;
using scan_dialog::InDialog;
using scan_dialog::kWaitMs;
using testing_support::Bytes;
using testing_support::Framed;
using testing_support::kFrameDevice;
using testing_support::MemoryPort;
using testing_support::RegisterOf;
using testing_support::ReplyContent;
using testing_support::Window;

namespace {

// The serial number goes on the line as two bytes and each half of the version as one, so test
// values must stay within 0 to 65535 and 0 to 255.
struct Meter {
    int serial = 0;
    int major = 0;
    int minor = 0;
};

// The cast keeps numbers above 127 positive where char is signed: the byte 0xC8 reads as 200, not
// -56.
int DeviceOf(const QByteArray& frame) {
    return static_cast<std::uint8_t>(frame.at(kFrameDevice));
}

// Meters on the line: each answers the serial number and the version for its own number, at
// once; nothing else answers.
void Serve(MemoryPort* port, const std::map<int, Meter>& meters) {
    // The map is captured by copy, so the caller's table need not outlive this call. Assigning
    // onWrite again replaces these meters.
    port->onWrite = [port, meters](const QByteArray& frame) {
        const auto at = meters.find(DeviceOf(frame));
        // Silence is the answer for a number without a meter, so the dialog has to let its wait
        // for that number run out.
        if (at == meters.end()) {
            return;
        }
        const auto number = static_cast<std::uint8_t>(at->first);
        const Meter& m = at->second;
        // The low byte goes first: 1203 is 0x04B3 and is sent as B3 04. The reply carries the
        // number that was asked, so it matches the request.
        if (RegisterOf(frame) == deln::reg::kSerialNumber) {
            port->inject(Framed(ReplyContent(deln::reg::kSerialNumber,
                                             Bytes({m.serial & 0xFF, m.serial >> 8}), -1, number)));
        } else if (RegisterOf(frame) == deln::reg::kVersion) {
            port->inject(
                Framed(ReplyContent(deln::reg::kVersion, Bytes({m.major, m.minor}), -1, number)));
        }
    };
}

// "device:register" of every frame written.
QStringList Requests(const QList<QByteArray>& frames) {
    // The order of writing is kept, so a comparison with an expected list also checks the
    // sequence, and a repeated request shows up as a second entry.
    QStringList out;
    for (const QByteArray& f : frames) {
        out << QStringLiteral("%1:%2").arg(DeviceOf(f)).arg(RegisterOf(f));
    }
    return out;
}

// The requests a scan of silent numbers makes, both ends included. The 1 after the colon is the
// serial number register; a version request ends in 2.
QStringList SerialRequests(int first, int last) {
    QStringList out;
    for (int n = first; n <= last; ++n) {
        out << QStringLiteral("%1:1").arg(n);
    }
    return out;
}

// Everything the main window shows: every edit, group caption, grid cell, bar and item text.
QStringList WindowView(const TForm1& f) {
    // Each entry starts with the widget's name, so a failed comparison tells which one changed,
    // and a test can pick out one entry by its name. Of the grids only columns 0 and 1 are read.
    QStringList out;
    for (const QLineEdit* e : f.findChildren<QLineEdit*>()) {
        out << e->objectName() + QLatin1Char('=') + e->text();
    }
    for (const QGroupBox* g : f.findChildren<QGroupBox*>()) {
        out << g->objectName() + QLatin1Char('=') + g->title();
    }
    for (const deln::StringGrid* g : f.findChildren<deln::StringGrid*>()) {
        for (int r = 0; r < g->rowCount(); ++r) {
            out << g->objectName() + QLatin1Char(':') + g->cell(0, r) + QLatin1Char('=') +
                       g->cell(1, r);
        }
    }
    for (const QProgressBar* b : f.findChildren<QProgressBar*>()) {
        out << b->objectName() + QLatin1Char('=') + QString::number(b->value());
    }
    out << QStringLiteral("N19=") + f.N19->text();
    out << QStringLiteral("CheckBox1=%1").arg(f.CheckBox1->isChecked());
    return out;
}

// The window's in-memory port is ttyS0, which the dialog names as the system would open it.
#ifdef Q_OS_WIN
const QString kPortShown = QStringLiteral("ttyS0");
#else
const QString kPortShown = QStringLiteral("/dev/ttyS0");
#endif

// The tests choose their ranges against these numbers: 1 to 15 finds all three, while 1 to 8 and 1
// to 10 leave out meter 12. Version 3.11 has a two-digit minor part, which must not be shown as a
// decimal fraction.
const std::map<int, Meter> kThreeMeters = {
    {3, {1203, 2, 5}}, {7, {1707, 3, 0}}, {12, {2112, 3, 11}}};

}  // namespace

class BusScanTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Window> w_;

  private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so each starts
    // with a new window and a new list of writes.
    void init() {
        w_ = std::make_unique<Window>();
        // A fast line keeps the waits of the silent numbers short.
        deln::PortSettings fast = w_->port1->settings();
        fast.baudRate = 115200;
        w_->port1->setSettings(fast);
    }
    void cleanup() { w_.reset(); }

    void findsTheMetersOnTheLine() {
        Serve(w_->port1, kThreeMeters);
        TForm1& f = *w_->form;
        // A failed check inside the lambda returns from the lambda only; the checks after InDialog
        // still run.
        InDialog(f, [&](Dialog& d) {
            QCOMPARE(d.port->text(), kPortShown + QStringLiteral(", скорость 115200"));
            QCOMPARE(d.first->value(), 1);
            QCOMPARE(d.last->value(), 100);
            QVERIFY(d.scan(1, 15));
            // A row is the number, the serial number and major.minor without padding, in order of
            // number.
            QCOMPARE(d.rows(), QStringList({"3 1203 2.5", "7 1707 3.0", "12 2112 3.11"}));
            QCOMPARE(d.status->text(), QStringLiteral("Найдено приборов: 3"));
            QCOMPARE(d.progress->value(), d.progress->maximum());
            QCOMPARE(d.progress->maximum(), 15);
        });
        QVERIFY(w_->port1->isOpen());  // opened for the scan
        // Every number once, in turn; the version of each meter found right after it; nothing
        // beyond the range.
        QStringList expected = SerialRequests(1, 15);
        // Each position is looked up by the whole text, so earlier insertions do not disturb later
        // ones. "3:1" stands at index 2, so "3:2" goes in at 3; the list ends with 15 + 3 = 18
        // requests.
        expected.insert(expected.indexOf("12:1") + 1, "12:2");
        expected.insert(expected.indexOf("7:1") + 1, "7:2");
        expected.insert(expected.indexOf("3:1") + 1, "3:2");
        QCOMPARE(Requests(w_->port1->writes), expected);
        QCOMPARE(w_->messages, QStringList());
    }

    void leavesTheMainWindowAsItWas() {
        // The device is read and polled; the meters answer the scan with serial numbers that
        // would change its record and caption if they reached them.
        TForm1& f = *w_->form;
        w_->port1->open();
        f.N18->trigger();
        QCoreApplication::processEvents();
        f.CheckBox1->setChecked(true);
        QVERIFY(f.Timer1->isActive());
        // The record and the view are taken after the read and with the poll switched on, so
        // whatever differs later came from the scan.
        const deln::DeviceData record = f.DeviceRecord;
        const QStringList view = WindowView(f);
        // Drops the frames of the read and the poll, so that the loop at the end judges only what
        // was written from here on.
        w_->port1->writes.clear();
        Serve(w_->port1, kThreeMeters);

        InDialog(f, [&](Dialog& d) {
            QVERIFY(!f.Timer1->isActive());  // no poll on the line during the scan
            QVERIFY(d.scan(1, 8));
            QCOMPARE(d.rows().size(), 2);
        });
        QVERIFY(f.DeviceRecord == record);
        QCOMPARE(WindowView(f), view);
        QVERIFY(f.Timer1->isActive());  // the poll goes on
        for (const QByteArray& frame : w_->port1->writes) {
            const int reg = RegisterOf(frame);
            QVERIFY2(reg == deln::reg::kSerialNumber || reg == deln::reg::kVersion,
                     qPrintable(Requests({frame}).join(QString())));
        }

        // Once the dialog has closed, replies reach the record again.
        w_->port1->inject(Framed(ReplyContent(deln::reg::kSerialNumber, Bytes({0x34, 0x12}))));
        // The bytes 34 12, low byte first, make 0x1234. The check is retried while events are
        // processed, so the reply need not have arrived at once.
        QTRY_COMPARE(f.DeviceRecord.serialNumber, 0x1234);
    }

    // In the rows that must not choose a meter, the expected "1" is the number Edit12 holds from
    // the start.
    void choosing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("edit12");
        QTest::newRow("Выбрать") << "button"
                                 << "7";
        QTest::newRow("double click") << "double click"
                                      << "7";
        QTest::newRow("Закрыть") << "close"
                                 << "1";
        QTest::newRow("Выбрать, nothing selected") << "button, none"
                                                   << "1";
    }
    void choosing() {
        QFETCH(QString, how);
        QFETCH(QString, edit12);
        Serve(w_->port1, kThreeMeters);
        TForm1& f = *w_->form;
        const QStringList before = WindowView(f);
        bool closed = false;
        InDialog(f, [&](Dialog& d) {
            QVERIFY(d.scan(1, 10));
            QVERIFY(!d.choose->isEnabled());
            // The 7 is the meter's number, not a row index: a scan of 1 to 10 lists only meters 3
            // and 7.
            const QRect row = d.rowRect(7);
            QVERIFY(row.isValid());
            if (how == "button") {
                QVERIFY(d.chooseMeter(7));
            } else if (how == "double click") {
                // As a mouse does it: a click, then the double click (QTest sends that alone).
                QTest::mouseClick(d.found->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(d.found->viewport(), Qt::LeftButton, {}, row.center());
            } else if (how == "close") {
                // A row is selected first, to show that a selection followed by closing does not
                // reach Edit12.
                QTest::mouseClick(d.found->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseClick(d.close, Qt::LeftButton);
            } else {
                d.choose->click();  // disabled: nothing happens
            }
            closed = !d.dialog.isVisible();
        });
        QCOMPARE(closed, how != "button, none");
        QCOMPARE(f.Edit12->text(), edit12);
        QStringList after = WindowView(f);
        // Edit12 has been checked above, so its entry is put back to 1 and the rest must match
        // exactly. The anchor and the equals sign keep the pattern off other names that contain
        // Edit12.
        after.replaceInStrings(QRegularExpression("^Edit12=.*"), "Edit12=1");
        QCOMPARE(after, before);
    }

    void stopEndsTheScanAtTheCurrentNumber() {
        // A silent line; Stop right after the third request has gone out.
        Dialog* dialog = nullptr;
        // The handler is set before the dialog exists, hence the null check; the pointer is filled
        // in once InDialog hands the dialog over.
        w_->port1->onWrite = [&](const QByteArray& frame) {
            if (DeviceOf(frame) == 3 && dialog != nullptr) {
                // The zero timer delays the click until the write has returned to the event loop.
                // Clicking right here would re-enter the dialog in the middle of its own write.
                QTimer::singleShot(0, dialog->stop,
                                   [dialog] { QTest::mouseClick(dialog->stop, Qt::LeftButton); });
            }
        };
        InDialog(*w_->form, [&](Dialog& d) {
            dialog = &d;
            QVERIFY(d.scan(1, 100));
            QCOMPARE(d.status->text(), QStringLiteral("Поиск остановлен на приборе № 3"));
            QCOMPARE(d.progress->value(), 3);
            // The range can be edited again, so another scan may follow a stopped one.
            QVERIFY(d.first->isEnabled());
        });
        QCOMPARE(Requests(w_->port1->writes), SerialRequests(1, 3));
    }

    void closingWhileScanningStopsFirst() {
        Dialog* dialog = nullptr;
        bool openAfterClose = false;
        w_->port1->onWrite = [&](const QByteArray& frame) {
            if (DeviceOf(frame) == 2 && dialog != nullptr) {
                QTimer::singleShot(0, dialog->close, [&] {
                    QTest::mouseClick(dialog->close, Qt::LeftButton);
                    // The wait for number 2 runs out before the dialog goes.
                    openAfterClose = dialog->dialog.isVisible();
                });
            }
        };
        InDialog(*w_->form, [&](Dialog& d) {
            dialog = &d;
            // The scan is started by hand, since this test waits for the dialog to disappear, not
            // for a result to read from it.
            d.first->setValue(1);
            d.last->setValue(100);
            QTest::mouseClick(d.start, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!d.dialog.isVisible(), kWaitMs);
        });
        // This starts as false, so it also proves that the click took place while the dialog was
        // scanning.
        QVERIFY(openAfterClose);
        QCOMPARE(Requests(w_->port1->writes), SerialRequests(1, 2));
        QCOMPARE(w_->form->Edit12->text(), QStringLiteral("1"));
    }

    void endings_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("status");
        // A held line still records the frame for number 4, so that list ends at 4; a failed write
        // records nothing and its list ends at 3.
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("no meter") << ""
                                  << "Приборы не найдены" << SerialRequests(1, 5);
        QTest::newRow("line held at 4")
            << "held"
            << "Линия не принимает данные: остановлено на приборе № 4" << SerialRequests(1, 4);
        QTest::newRow("write fails at 4")
            << "write"
            << "Поиск прерван на приборе № 4: Ошибка записи в порт ttyS0: Input/output error"
            << SerialRequests(1, 3);
        QTest::newRow("port will not open")
            << "open"
            << "Не удалось открыть порт ttyS0: Permission denied" << QStringList();
    }
    void endings() {
        QFETCH(QString, fault);
        QFETCH(QString, status);
        QFETCH(QStringList, requests);
        MemoryPort* port = w_->port1;
        if (fault == "open") {
            port->openError = "Не удалось открыть порт ttyS0: Permission denied";
        }
        // The fault is set while request 3 is being written, so request 4 is the first to meet it.
        // The rows "no meter" and "port will not open" pass through without effect.
        port->onWrite = [port, fault](const QByteArray& frame) {
            if (DeviceOf(frame) != 3) {
                return;
            }
            if (fault == "held") {
                port->shortBy = 1;
            } else if (fault == "write") {
                port->writeError = "Ошибка записи в порт ttyS0: Input/output error";
            }
        };
        InDialog(*w_->form, [&](Dialog& d) {
            // True here means that the scan has ended, not that it succeeded: it holds for each of
            // these faults too.
            QVERIFY(d.scan(1, 5));
            QCOMPARE(d.status->text(), status);
            QCOMPARE(d.found->rowCount(), 0);
        });
        QCOMPARE(Requests(port->writes), requests);
        // The fault is told in the status line alone; the window's list of messages stays empty.
        QCOMPARE(w_->messages, QStringList());
    }

    void controlsHaveHumanNames() {
        InDialog(*w_->form, [](Dialog& d) {
            QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Поиск приборов"));
            const std::pair<QWidget*, QString> expected[] = {
                {d.port, "Порт"},
                {d.first, "Первый номер"},
                {d.last, "Последний номер"},
                {d.start, "Начать"},
                {d.stop, "Стоп"},
                {d.progress, "Ход поиска"},
                {d.found, "Найденные приборы"},
                {d.status, "Состояние поиска"},
                {d.choose, "Выбрать"},
                {d.close, "Закрыть"},
            };
            for (const auto& [widget, name] : expected) {
                // Qt owns the returned interface and keeps it in its cache, so it must not be
                // deleted here.
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
                QVERIFY(a != nullptr);
                QCOMPARE(a->text(QAccessible::Name), name);
            }
        });
        QCOMPARE(w_->form->ScanItem->text(), QStringLiteral("Поиск приборов ..."));
        QVERIFY(w_->form->N11->menu()->actions().contains(w_->form->ScanItem));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included below for the test to link.
QTEST_MAIN(BusScanTest)
#include "bus_scan_test.moc"
