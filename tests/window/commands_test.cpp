// The commands of the menu "Связь", the two polls and Button1: the read-all passes with their
// progress and identity captions, short writes and errors on open and on send, the view resets,
// failed and failing ticks, and a device port lost while polling.

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "link/registers.h"
#include "service/port/com_data_packet.h"
#include "service/text/window_texts.h"
#include "support.h"

using testing_support::Bytes;
using testing_support::Float;
using testing_support::Framed;
using testing_support::kFrameCommand;
using testing_support::kFrameDevice;
using testing_support::MemoryPort;
using testing_support::PayloadOf;
using testing_support::RegisterOf;
using testing_support::RegistersOf;
using testing_support::ReplyContent;
using testing_support::TextOf;
using testing_support::Tick;
using testing_support::Window;

namespace {

// Held as a QList so it compares directly with RegistersOf and can be cut with mid for passes that
// stop early. It is built from the program's own list, so the tests check that a pass follows that
// list in order, not which registers the list holds.
const QList<int> kReadAll(deln::kReadAllList.begin(), deln::kReadAllList.end());
// Bar value seen during write k of the twelve: k * 100 / 12 with the fraction dropped, so step 5
// gives 500 / 12 = 41 and step 11 gives 91. The value 100 is absent because the bar fills only
// after the last write.
const QList<int> kProgressBefore = {0, 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91};
// The doubled space and the trailing space belong to the caption. Comparisons are exact, so
// trimming them here would fail every check built on this constant.
const QString kDeviceEmpty = QStringLiteral("Поверяемый прибор  не подключен ");
const QString kReferenceEmpty = QStringLiteral("Эталонный прибор  не подключен ");

// "Edit25=9" → control, text
std::pair<QString, QString> Check(const QString& line) {
    // Splits at the first '=' only, so the control part may carry colons and the text part may be
    // empty or contain another '='. "StringGrid3:1:5=150" gives "StringGrid3:1:5" and "150", the
    // form in which TextOf is asked for a single grid cell.
    const int at = line.indexOf(QLatin1Char('='));
    return {line.left(at), line.mid(at + 1)};
}

// Stops at the first mismatch and reports both the expected line and the actual text. QVERIFY2
// returns from this helper only: the test is marked as failed, but the caller carries on with its
// next statement.
void CompareTexts(const QWidget& root, const QStringList& checks) {
    for (const QString& line : checks) {
        const auto [control, text] = Check(line);
        QVERIFY2(TextOf(root, control) == text,
                 qPrintable(line + QStringLiteral(" but is \"") + TextOf(root, control) + "\""));
    }
}

// Register 52 carries four floats. Only the first two matter to these tests: they appear in Edit7
// and Edit22, so LastPoint(1.5, 2.5) is checked as "1,5" and "2,5". The other two are sent as
// zero.
QByteArray LastPoint(float speed, float overheat) {
    return Framed(ReplyContent(52, Float(speed) + Float(overheat) + Float(0) + Float(0)));
}

// Seven bytes for register 25, of which only the first varies. A test that passes 42 finds it in
// Edit25, while the fixed third byte, 14, appears in Edit23.
QByteArray Clock(int seconds) {
    return Framed(ReplyContent(25, Bytes({seconds, 7, 14, 5, 2, 104, 5})));
}

// Three floats followed by nine zero bytes for register 10. Only the first float is varied and
// checked: 7.25 must appear in Edit13 as "7,25".
QByteArray Flows(float rate) {
    return Framed(ReplyContent(10, Float(rate) + Float(10) + Float(300) + QByteArray(9, '\0')));
}

// Two bytes, low byte first: 150 is sent as 96 00 in hex, and 300 would be 2C 01. The value is
// shown in cell 1:5 of StringGrid3, where "Неизвестно" stands when the grid is empty.
QByteArray Diameter(int value) {
    return Framed(ReplyContent(9, Bytes({value & 0xFF, value >> 8})));
}

// A meter that answers the poll's requests at once, inside the write.
void AnswerPoll(MemoryPort* port, float speed, int seconds, float flow) {
    // The arguments are captured by value because the handler outlives this call and runs on later
    // writes. Assigning it replaces any handler the port already had, so a test that answered
    // register 9 during the read stops doing so from here on. The injected replies are queued; the
    // device poll's own tick handles them, so callers can check the fields straight after Tick.
    port->onWrite = [port, speed, seconds, flow](const QByteArray& frame) {
        switch (RegisterOf(frame)) {
            case 52:
                port->inject(LastPoint(speed, 2.5f));
                break;
            case 25:
                port->inject(Clock(seconds));
                break;
            case 10:
                port->inject(Flows(flow));
                break;
            default:
                break;
        }
    };
}

// The device read with F1 once: N21 and N26 enabled, Timer1 running, replies shown.
void ReadDevice(Window& w) {
    // The order matters: events are processed after the pass so that replies queued by a test's
    // handler reach the view, and the recorded writes are cleared last so that the caller counts
    // only the traffic it causes itself.
    w.port1->open();
    w.form->N18->trigger();
    QCoreApplication::processEvents();
    QVERIFY(w.form->Timer1->isActive());
    w.port1->writes.clear();
}

// Every view control away from its start text, items enabled, timers running, chart points.
void Dirty(TForm1& f) {
    // Edit12 is left out because it is input, not a view: it holds the device number that requests
    // are addressed with, and letters in it make sending fail.
    for (QLineEdit* e : f.findChildren<QLineEdit*>()) {
        if (e != f.Edit12) {
            e->setText(QStringLiteral("x"));
        }
    }
    // Row 3 is spoiled in both columns, the label in column 0 and the value in column 1, so a
    // routine passes only if it rewrites the labels as well as the values.
    for (deln::StringGrid* g : {f.StringGrid1, f.StringGrid2, f.StringGrid3, f.StringGrid4}) {
        g->setCell(0, 3, QStringLiteral("x"));
        g->setCell(1, 3, QStringLiteral("x"));
    }
    f.GroupBox1->setTitle(QStringLiteral("x"));
    f.GroupBox2->setTitle(QStringLiteral("x"));
    f.N19->setText(QStringLiteral("x"));
    for (QAction* a : {f.N7, f.N20, f.N21, f.N22, f.N26}) {
        f.SetItemEnabled(a, true);
    }
    // 50 is neither the empty nor the full position, so a bar that was left alone can be told from
    // one that was set to 0 or 100.
    f.ProgressBar1->setValue(50);
    f.ProgressBar3->setValue(50);
    f.CheckBox1->setChecked(true);
    f.Timer1->start();
    f.Timer2->start();
    // Comes before the series below are touched, just as CalibrationWindow builds these widgets
    // before it takes its points.
    f.BuildCalibrationWidgets();
    for (QLineSeries* s : {f.Series1, f.Series2, f.Series3, f.Series4}) {
        s->append(1, 1);
    }
    // Unequal counts and both pending flags imitate a calibration stopped in the middle of a
    // point. Emptying either view has to clear the counts and flags of both records, whereas the
    // serial number is a value read from the meter and has to survive.
    f.DeviceRecord.pointCount = 3;
    f.ReferenceRecord.pointCount = 2;
    f.DeviceRecord.capturePending = true;
    f.ReferenceRecord.capturePending = true;
    f.DeviceRecord.serialNumber = 1234;
}

// The result follows the fixed order of the list below, so expected lists must be written in that
// order: N7, N20, N21, N22, N26. Items are reported by object name, which the tests expect to
// equal the member name.
QStringList EnabledItems(TForm1& f) {
    QStringList out;
    for (QAction* a : {f.N7, f.N20, f.N21, f.N22, f.N26}) {
        if (f.ItemEnabled(a)) {
            out << a->objectName();
        }
    }
    return out;
}

}  // namespace

// Qt Test runs each slot as a test, once per row where a slot of the same name ending in _data
// supplies rows. Each test builds its own Window, so ports, records and collected messages are not
// carried from one row to the next.
class CommandsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before every test and every data row, and so before any window is built. The expected
    // texts have a decimal comma, such as "0,0" and "7,25", which depends on this default locale.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // ---- the read-all pass

    // F1: twelve read requests in list order, the bar before each step and full after, nothing
    // for register 0; the bar is painted at every step although the command never returns to the
    // event loop.
    void readAllDevice() {
        Window w;
        TForm1& f = *w.form;
        f.show();
        // A window that is not yet exposed receives no paint events, so without this wait the
        // paint counts below might not grow at all.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        w.port1->open();
        f.Edit12->setText(QStringLiteral("7"));
        int paints = 0;
        // Counts paint events on their way to the bar. Returning false passes each one on, so the
        // bar still draws itself and its behaviour is unchanged by being watched.
        struct PaintCounter : QObject {
            int* count;
            explicit PaintCounter(int* c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    ++*count;
                }
                return false;
            }
        } counter(&paints);
        f.ProgressBar1->installEventFilter(&counter);
        QList<int> progress;
        QList<int> paintsAt;
        // The handler runs inside each write, while the command is still in its loop. It therefore
        // records the bar as it stands before the step completes, together with the number of
        // paints up to that moment.
        w.port1->onWrite = [&](const QByteArray&) {
            progress << f.ProgressBar1->value();
            paintsAt << paints;
        };
        f.N18->trigger();
        f.ProgressBar1->removeEventFilter(&counter);

        QCOMPARE(RegistersOf(w.port1->writes), kReadAll);
        QCOMPARE(progress, kProgressBefore);
        // Asks for at least one paint between each pair of neighbouring writes. The count at the
        // first write has no predecessor and is not judged.
        for (int k = 1; k < paintsAt.size(); ++k) {
            QVERIFY2(paintsAt[k] > paintsAt[k - 1], qPrintable(QString::number(k)));
        }
        for (const QByteArray& frame : w.port1->writes) {
            QCOMPARE(frame.at(kFrameCommand), '\x02');  // read
            QCOMPARE(frame.at(kFrameDevice), '\x07');
            QCOMPARE(frame.size(), 31);  // no payload
        }
        QCOMPARE(f.ProgressBar1->value(), 100);
        // Nothing answers in this test, so the record still holds zeros and the caption shows №0
        // and 0.0. The status below is nevertheless the good one: a pass counts as successful when
        // its requests are written in full, not when replies arrive.
        QCOMPARE(f.GroupBox2->title(),
                 QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №0 версия 0.0"));
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkOk));
        QVERIFY(f.ItemEnabled(f.N21));
        QVERIFY(f.ItemEnabled(f.N26));
        QVERIFY(f.Timer1->isActive());
        QVERIFY(!f.Timer2->isActive());
        QVERIFY(w.port2->writes.isEmpty());
        QVERIFY(w.messages.isEmpty());
    }

    // A short write at step k ends the pass there: the bar keeps that step's value, nothing
    // after it goes out, and what a full pass would set is left as it was.
    void shortWriteAtStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("readBefore");
        QTest::newRow("step 0") << 0 << false;
        QTest::newRow("step 1") << 1 << false;
        QTest::newRow("step 6") << 6 << false;
        QTest::newRow("step 11, the last") << 11 << false;
        QTest::newRow("step 4 after a full pass") << 4 << true;
    }
    void shortWriteAtStep() {
        QFETCH(int, step);
        QFETCH(bool, readBefore);
        Window w;
        TForm1& f = *w.form;
        if (readBefore) {
            // Builds a state worth preserving: after the first pass the serial bytes 39 30 are
            // injected, low byte first, giving 0x3039 = 12345, and a second pass puts it in the
            // caption. The short pass must then leave caption, timer and N21 as they are.
            ReadDevice(w);
            w.port1->inject(Framed(ReplyContent(1, Bytes({0x39, 0x30}))));
            QCoreApplication::processEvents();
            f.N18->trigger();  // shows serial 12345 now
            w.port1->writes.clear();
        } else {
            w.port1->open();
            // Enabled by hand because a fresh window has it disabled; otherwise the later check
            // that the short write disables it would prove nothing.
            f.SetItemEnabled(f.N26, true);
        }
        const QString caption = f.GroupBox2->title();
        const bool timer = f.Timer1->isActive();
        const bool n21 = f.ItemEnabled(f.N21);
        QCOMPARE(n21, readBefore);
        // Only this register's write is short, and the port still records the frame. At step 4 the
        // list therefore holds registers 0 to 4 of the pass, five in all, and the bar stays at
        // kProgressBefore[4] = 33.
        w.port1->shortRegister = kReadAll[step];
        f.N18->trigger();

        QCOMPARE(RegistersOf(w.port1->writes), kReadAll.mid(0, step + 1));
        QCOMPARE(f.ProgressBar1->value(), kProgressBefore[step]);
        QCOMPARE(f.GroupBox2->title(), caption);
        QCOMPARE(f.ItemEnabled(f.N21), n21);
        QCOMPARE(f.Timer1->isActive(), timer);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkFailed));
        QVERIFY(!f.ItemEnabled(f.N26));
        QVERIFY(w.messages.isEmpty());
    }

    // F1 catches every error and shows nothing: the status keeps "Ожидание" from the reset,
    // "Записать  в прибор" is disabled, the bar keeps its last value.
    void readDeviceErrorsAreSilent_data() {
        QTest::addColumn<QString>("openError");
        QTest::addColumn<QString>("writeError");
        QTest::addColumn<int>("failRegister");  // -1: every write
        QTest::addColumn<QString>("deviceText");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("portOpen");
        // The rows follow the order in which F1 works. A missing port fails before anything is
        // opened; letters in Edit12 fail after the port is open but before a frame goes out; a
        // failing write leaves the port open.
        QTest::newRow("port missing") << "Порт /dev/ttyS0 не найден"
                                      << "" << -1 << "1" << 0 << 0 << false;
        QTest::newRow("letters in Edit12") << ""
                                           << "" << -1 << "abc" << 0 << 0 << true;
        QTest::newRow("failing write") << ""
                                       << "Ошибка записи" << -1 << "1" << 0 << 0 << true;
        // Register 17 is fourth in the list. Three frames are recorded before it, the failing one
        // is not, and the bar stands at the value set before the fourth step, 3 * 100 / 12 = 25.
        QTest::newRow("write fails at register 17")
            << ""
            << "Ошибка записи" << 17 << "1" << 3 << 25 << true;
    }
    void readDeviceErrorsAreSilent() {
        QFETCH(QString, openError);
        QFETCH(QString, writeError);
        QFETCH(int, failRegister);
        QFETCH(QString, deviceText);
        QFETCH(int, written);
        QFETCH(int, bar);
        QFETCH(bool, portOpen);
        Window w;
        TForm1& f = *w.form;
        // N26, the check box and Edit7 are moved away from their start state so that the later
        // checks can tell a reset from a window that was never touched.
        f.SetItemEnabled(f.N26, true);
        f.CheckBox1->setChecked(true);
        f.Edit7->setText(QStringLiteral("3"));
        w.port1->openError = openError.toStdString();
        w.port1->writeError = writeError.toStdString();
        // The port's default is left in place for -1, in which case the error applies to every
        // write. Where writeError is empty, no write fails.
        if (failRegister >= 0) {
            w.port1->failRegister = failRegister;
        }
        f.Edit12->setText(deviceText);
        f.N18->trigger();

        QCOMPARE(w.port1->writes.size(), written);
        QCOMPARE(f.ProgressBar1->value(), bar);
        QCOMPARE(w.port1->isOpen(), portOpen);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kWaiting));
        QVERIFY(!f.ItemEnabled(f.N26));
        QVERIFY(!f.ItemEnabled(f.N21));
        QVERIFY(!f.Timer1->isActive());
        QVERIFY(!f.CheckBox1->isChecked());                // the reset ran first
        QCOMPARE(f.Edit7->text(), QStringLiteral("0,0"));  // likewise
        QVERIFY(w.messages.isEmpty());
    }

    // The caption is set from the record when the pass ends, and again as the pass's own serial
    // number and version are decoded: the first F1 ends with the meter's own identity, and a
    // swapped meter shows its own after one F1.
    void identityCaption_data() {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("caption");
        // The serial number is two bytes, low byte first: D2 04 is 0x04D2 = 1234. The version is
        // two separate bytes, major then minor, each printed as an unsigned number with no
        // padding, which is why 0 and 10 give "0.10" in the last row.
        QTest::newRow("serial 1234, version 3.7")
            << Bytes({0xD2, 0x04}) << Bytes({3, 7})
            << "Поверяемый прибор :ДЕЛН4.020-Ex №1234 версия 3.7";
        QTest::newRow("largest values, no sign")
            << Bytes({0xFF, 0xFF}) << Bytes({0xFF, 0x80})
            << "Поверяемый прибор :ДЕЛН4.020-Ex №65535 версия 255.128";
        QTest::newRow("leading zeros not written")
            << Bytes({0x05, 0x00}) << Bytes({0, 10})
            << "Поверяемый прибор :ДЕЛН4.020-Ex №5 версия 0.10";
    }
    void identityCaption() {
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, version);
        QFETCH(QString, caption);
        Window w;
        TForm1& f = *w.form;
        w.port1->open();
        // The handler captures these copies by reference, so assigning new bytes further down is
        // enough to put a different meter on the port without installing another handler.
        QByteArray meterSerial = serial;
        QByteArray meterVersion = version;
        w.port1->onWrite = [&](const QByteArray& frame) {
            if (RegisterOf(frame) == 1) {
                w.port1->inject(Framed(ReplyContent(1, meterSerial)));
            }
            if (RegisterOf(frame) == 2) {
                w.port1->inject(Framed(ReplyContent(2, meterVersion)));
            }
        };
        f.N18->trigger();
        // When the pass ends its replies are still queued.
        QCOMPARE(f.GroupBox2->title(),
                 QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №0 версия 0.0"));
        QCoreApplication::processEvents();
        QCOMPARE(f.GroupBox2->title(), caption);
        // The accessible name has to follow the title, so that a screen reader announces the same
        // identity that is drawn.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.GroupBox2);
        QCOMPARE(a->text(QAccessible::Name), caption);

        // Another meter on the same port.
        meterSerial = Bytes({0x39, 0x30});
        meterVersion = Bytes({1, 2});
        // The record still holds the first meter's identity when this pass ends. The new numbers
        // arrive with the queued replies, so events must be processed before the caption is
        // compared.
        f.N18->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(f.GroupBox2->title(),
                 QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №12345 версия 1.2"));
        QVERIFY(w.messages.isEmpty());
    }

    // Outside a pass's caption, identity replies leave the caption alone.
    void identityReplyAfterViewReset_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("caption");
        QTest::newRow("never read") << false << "Прибор  не подключен ";
        QTest::newRow("after Разорвать связь") << true << "Поверяемый прибор  не подключен ";
    }
    void identityReplyAfterViewReset() {
        QFETCH(bool, read);
        QFETCH(QString, caption);
        Window w;
        TForm1& f = *w.form;
        w.port1->open();
        if (read) {
            // A complete pass followed by N21 leaves the window with the device's own empty
            // caption, which differs from the start caption of a window that never read anything.
            f.N18->trigger();
            QCoreApplication::processEvents();
            f.N21->trigger();
        }
        QCOMPARE(f.GroupBox2->title(), caption);
        w.port1->inject(Framed(ReplyContent(1, Bytes({0xD2, 0x04}))));
        w.port1->inject(Framed(ReplyContent(2, Bytes({3, 7}))));
        QCoreApplication::processEvents();
        // The reply is decoded into the record even though the caption stays put. This check also
        // proves that the replies were processed, without which an unchanged caption would mean
        // nothing.
        QCOMPARE(f.DeviceRecord.serialNumber, 1234);
        QCOMPARE(f.GroupBox2->title(), caption);
    }

    // Numbers longer than their field show from the first digit, with the whole text in the
    // tooltip; a number that fits has no tooltip.
    void valuesShowFromTheirFirstDigit() {
        Window w;
        TForm1& f = *w.form;
        f.show();
        w.port1->open();
        w.port1->inject(
            Framed(ReplyContent(52, Float(0.1f) + Float(60.3f) + Float(20) + Float(80))));
        QCoreApplication::processEvents();
        // A float is widened to double before it is printed with 15 significant digits, so 0.1f
        // reads 0,100000001490116 and 60.3f reads 60,2999992370605. The value 1.5 is exact in
        // binary and stays "1,5", which is why it serves below as the number that fits.
        for (auto [edit, text] :
             {std::pair{f.Edit7, "0,100000001490116"}, std::pair{f.Edit22, "60,2999992370605"}}) {
            QCOMPARE(edit->text(), QString::fromUtf8(text));
            QCOMPARE(edit->cursorPosition(), 0);
            QCOMPARE(edit->toolTip(), edit->text());
        }
        w.port1->inject(Framed(ReplyContent(52, Float(1.5f) + Float(5) + Float(20) + Float(25))));
        QCoreApplication::processEvents();
        QCOMPARE(f.Edit7->text(), QStringLiteral("1,5"));
        QCOMPARE(f.Edit7->cursorPosition(), 0);
        // The tooltip left by the longer number must be taken away again, or the field would go on
        // offering a value it no longer shows.
        QCOMPARE(f.Edit7->toolTip(), QString());

        // The long status texts of the connect command.
        w.port1->openError = "Порт /dev/ttyS0 не найден";
        f.N16->trigger();
        QCOMPARE(f.Edit1->text(),
                 QStringLiteral("Ошибка открытия соединения с колибруемым прибором"));
        QCOMPARE(f.Edit1->cursorPosition(), 0);
        QCOMPARE(f.Edit1->toolTip(), f.Edit1->text());
    }

    // F2 builds its caption from the reference record only, never from the device's.
    void referenceCaption() {
        Window w;
        TForm1& f = *w.form;
        // Distinct values in the device record make a mix-up visible: if the caption took anything
        // from it, 1234 or 3 would appear where №0 and 0.0 are expected.
        f.DeviceRecord.serialNumber = 1234;
        f.DeviceRecord.versionMajor = 3;
        f.N17->trigger();
        QCOMPARE(f.GroupBox1->title(),
                 QStringLiteral("Эталонный прибор :ДЕЛН4.020-Ex №0 версия 0.0"));
        w.port2->inject(Framed(ReplyContent(1, Bytes({77, 0}))));
        w.port2->inject(Framed(ReplyContent(2, Bytes({2, 1}))));
        QCoreApplication::processEvents();
        f.N17->trigger();
        QCOMPARE(f.GroupBox1->title(),
                 QStringLiteral("Эталонный прибор :ДЕЛН4.020-Ex №77 версия 2.1"));
        QCOMPARE(f.GroupBox2->title(), QStringLiteral("Прибор  не подключен "));
        QVERIFY(w.messages.isEmpty());
    }

    // F2: opens the reference port, sends every request even when writes are short, and lets
    // errors reach the default error display.
    void readReference_data() {
        QTest::addColumn<QString>("openError");
        QTest::addColumn<QString>("writeError");
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("messages");
        // The reference pass ignores the result of each write, so frames that are five bytes short
        // still make a full pass of twelve. Only a thrown error ends it, and the text of that
        // error is then the single message.
        QTest::newRow("full pass") << ""
                                   << "" << 0 << 12 << QStringList{};
        QTest::newRow("every write short") << ""
                                           << "" << 5 << 12 << QStringList{};
        QTest::newRow("port missing") << "Порт /dev/ttyS1 не найден"
                                      << "" << 0 << 0 << QStringList{"Порт /dev/ttyS1 не найден"};
        QTest::newRow("failing write") << ""
                                       << "Ошибка записи в порт /dev/ttyS1" << 0 << 0
                                       << QStringList{"Ошибка записи в порт /dev/ttyS1"};
    }
    void readReference() {
        QFETCH(QString, openError);
        QFETCH(QString, writeError);
        QFETCH(int, shortBy);
        QFETCH(int, written);
        QFETCH(QStringList, messages);
        Window w;
        TForm1& f = *w.form;
        w.port2->openError = openError.toStdString();
        w.port2->writeError = writeError.toStdString();
        w.port2->shortBy = shortBy;
        QList<int> progress;
        w.port2->onWrite = [&](const QByteArray&) { progress << f.ProgressBar3->value(); };
        f.N17->trigger();

        QCOMPARE(w.messages, messages);
        QCOMPARE(w.port2->writes.size(), written);
        QVERIFY(w.port1->writes.isEmpty());
        QVERIFY(!w.port1->isOpen());
        // Twelve recorded writes stand for a finished pass. N22, Timer2 and the identity caption
        // are set only in that case; after an error the caption is the empty one, and the port
        // stays open if opening it had succeeded.
        const bool full = written == 12;
        QCOMPARE(w.port2->isOpen(), openError.isEmpty());
        QCOMPARE(f.ItemEnabled(f.N22), full);
        QCOMPARE(f.Timer2->isActive(), full);
        QVERIFY(!f.Timer1->isActive());
        QCOMPARE(f.GroupBox1->title(),
                 full ? QStringLiteral("Эталонный прибор :ДЕЛН4.020-Ex №0 версия 0.0")
                      : kReferenceEmpty);
        if (full) {
            QCOMPARE(RegistersOf(w.port2->writes), kReadAll);
            QCOMPARE(progress, kProgressBefore);
            QCOMPARE(f.ProgressBar3->value(), 100);
        }
        // Holds for every row: this pass puts neither success nor failure into the reference
        // status, unlike F1 with the device status.
        QCOMPARE(f.Edit2->text(), QString::fromUtf8(deln::text::kWaiting));
    }

    // Ctrl+C: both ports, both meters, with its own messages and no reset and no status of the
    // device pass.
    void connectBoth_data() {
        QTest::addColumn<QString>("open1");
        QTest::addColumn<QString>("open2");
        QTest::addColumn<QString>("write1");
        QTest::addColumn<QString>("write2");
        QTest::addColumn<int>("short1");
        QTest::addColumn<bool>("opened1");
        QTest::addColumn<bool>("opened2");
        QTest::addColumn<int>("written1");
        QTest::addColumn<int>("written2");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("texts");
        const QString fails = QStringLiteral("Порт не найден");
        const QString writeFails = QStringLiteral("Ошибка записи");
        // The space before "Ожидание" in Edit1 is part of the text this command writes; Edit2 has
        // none. The comparison is exact, so the two cannot be swapped.
        QTest::newRow("both meters")
            << ""
            << ""
            << ""
            << "" << 0 << true << true << 12 << 12 << QStringList{"N20", "N21", "N22", "N26"}
            << QStringList{"Edit1= Ожидание", "Edit2=Ожидание"};
        QTest::newRow("device port missing")
            << fails << ""
            << ""
            << "" << 0 << false << false << 0 << 0 << QStringList{}
            << QStringList{"Edit1=Ошибка открытия соединения с колибруемым прибором",
                           "Edit2=Ожидание"};
        // Both ports must be open before a request goes to either meter, so neither gets any frame
        // here. The device port that did open is left open.
        QTest::newRow("only COM1 present")
            << "" << fails << ""
            << "" << 0 << true << false << 0 << 0 << QStringList{}
            << QStringList{"Edit1=Ошибка открытия соединения с  Эталонным прибором",
                           "Edit2=Ожидание"};
        // The device pass stops at its first short write, hence one recorded frame, and the
        // caption keeps its start text. The command still enables N21 and N26 and goes on to the
        // reference meter.
        QTest::newRow("short device write: connected all the same")
            << ""
            << ""
            << ""
            << "" << 1 << true << true << 1 << 12 << QStringList{"N20", "N21", "N22", "N26"}
            << QStringList{"Edit1= Ожидание", "GroupBox2=Прибор  не подключен "};
        // An error at one meter does not stop the other: all twelve reference requests still go
        // out. Only the items of the failed meter stay disabled, and N20 is enabled in either case
        // because both ports are open.
        QTest::newRow("device write fails")
            << ""
            << "" << writeFails << "" << 0 << true << true << 0 << 12 << QStringList{"N20", "N22"}
            << QStringList{"Edit1=Прибор не подключен", "Edit2=Ожидание"};
        QTest::newRow("reference write fails")
            << ""
            << ""
            << "" << writeFails << 0 << true << true << 12 << 0 << QStringList{"N20", "N21", "N26"}
            << QStringList{"Edit1= Ожидание", "Edit2=Прибор не подключен",
                           "GroupBox1=Эталонный прибор  не подключен "};
    }
    void connectBoth() {
        QFETCH(QString, open1);
        QFETCH(QString, open2);
        QFETCH(QString, write1);
        QFETCH(QString, write2);
        QFETCH(int, short1);
        QFETCH(bool, opened1);
        QFETCH(bool, opened2);
        QFETCH(int, written1);
        QFETCH(int, written2);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, texts);
        Window w;
        TForm1& f = *w.form;
        f.CheckBox1->setChecked(true);
        w.port1->openError = open1.toStdString();
        w.port2->openError = open2.toStdString();
        w.port1->writeError = write1.toStdString();
        w.port2->writeError = write2.toStdString();
        w.port1->shortBy = short1;
        f.N16->trigger();

        QCOMPARE(w.port1->isOpen(), opened1);
        QCOMPARE(w.port2->isOpen(), opened2);
        // Counts attempts, not successes. If the device port cannot be opened the reference port
        // is never tried; otherwise it is tried once, even in the row where that attempt fails.
        QCOMPARE(w.port2->opens, open1.isEmpty() ? 1 : 0);
        QCOMPARE(w.port1->writes.size(), written1);
        QCOMPARE(w.port2->writes.size(), written2);
        QCOMPARE(EnabledItems(f), enabled);
        CompareTexts(f, texts);
        QVERIFY(f.CheckBox1->isChecked());  // no reset
        QVERIFY(w.messages.isEmpty());
    }

    // ---- emptying the views

    void emptyStates_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<int>("bar1");
        QTest::addColumn<int>("bar3");
        QTest::addColumn<bool>("cycle");
        QTest::addColumn<bool>("timer2");
        QTest::addColumn<QList<int>>("points");  // Series1..Series4
        QTest::addColumn<bool>("pendingKept");

        // Each list has two halves: texts the routine must write, and "x" values from Dirty that
        // must still be there. The second half catches a routine that reaches into the other
        // meter's controls.
        const QStringList deviceEmptied = {
            "StringGrid1:0:3=Пропан", "StringGrid1:1:3=0%", "StringGrid3:0:3=Tпоправка",
            "StringGrid3:1:3=Неизвестно", "Edit23=00", "Edit24=00", "Edit25=00", "Edit26=00",
            "Edit28=00", "Edit29=00", "Edit7=0,0", "Edit22=0,0", "GroupBox2=" + kDeviceEmpty,
            "Edit1=Ожидание", "N19=Считать точку 1 из 5",
            // left alone
            "Edit13=x", "Edit14=x", "Edit15=x", "StringGrid2:1:3=x", "StringGrid4:1:3=x", "Edit3=x",
            "Edit10=x", "GroupBox1=x", "Edit2=x"};
        // N7, N21 and N26 are gone from the enabled items while N20 and N22 remain. Only the
        // device bar drops to 0; the other bar keeps its 50, and the check box and Timer2 are
        // untouched.
        QTest::newRow("ClearDeviceView")
            << "ClearDeviceView" << deviceEmptied << QStringList{"N20", "N22"} << 0 << 50 << true
            << true << QList<int>{0, 0, 0, 0} << false;

        const QStringList referenceEmptied = {
            "StringGrid2:0:3=Пропан", "StringGrid2:1:3=0%", "StringGrid4:0:3=Tпоправка",
            "StringGrid4:1:3=Неизвестно", "Edit3=00", "Edit4=00", "Edit5=00", "Edit6=00",
            "Edit8=00", "Edit9=00", "Edit10=0,0", "Edit11=0,0", "GroupBox1=" + kReferenceEmpty,
            "Edit2=Ожидание", "N19=Считать точку 1 из 5",
            // left alone
            "StringGrid1:1:3=x", "StringGrid3:1:3=x", "Edit23=x", "Edit7=x", "Edit13=x",
            "GroupBox2=x", "Edit1=x"};
        // Mirrors the device case with one difference: Timer2 is stopped here, whereas emptying
        // the device view leaves Timer1 running.
        QTest::newRow("ClearReferenceView")
            << "ClearReferenceView" << referenceEmptied << QStringList{"N20", "N21", "N26"} << 50
            << 0 << true << false << QList<int>{0, 0, 0, 0} << false;

        // Edit22 becomes "0" here but "0,0" in ClearDeviceView, and the comparison tells them
        // apart. Both meters' grids are emptied, yet the captions, the reference fields and both
        // bars keep what they had, and N7 is the only menu item to be disabled.
        const QStringList reset = {"Edit7=0,0", "Edit22=0", "Edit13=0,0", "Edit14=0,0",
                                   "Edit15=0,0", "Edit23=00", "Edit24=00", "Edit25=00", "Edit26=00",
                                   "Edit28=00", "Edit29=00", "Edit1=Ожидание", "StringGrid1:1:3=0%",
                                   "StringGrid2:1:3=0%", "StringGrid3:1:3=Неизвестно",
                                   "StringGrid4:0:3=Tпоправка",
                                   // the calibration starts over whole: its caption and menu too
                                   "N19=Считать точку 1 из 5",
                                   // left alone
                                   "GroupBox2=x", "GroupBox1=x", "Edit2=x", "Edit10=x", "Edit3=x"};
        QTest::newRow("ResetWindow")
            << "ResetWindow" << reset << QStringList{"N20", "N21", "N22", "N26"} << 50 << 50
            << false << true << QList<int>{0, 0, 0, 0} << false;
    }
    void emptyStates() {
        QFETCH(QString, routine);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, enabled);
        QFETCH(int, bar1);
        QFETCH(int, bar3);
        QFETCH(bool, cycle);
        QFETCH(bool, timer2);
        QFETCH(QList<int>, points);
        QFETCH(bool, pendingKept);
        Window w;
        TForm1& f = *w.form;
        // Opened before the routine runs so that the checks at the end can show that emptying a
        // view neither closes the port nor sends anything.
        w.port1->open();
        Dirty(f);
        if (routine == "ClearDeviceView") {
            f.ClearDeviceView();
        } else if (routine == "ClearReferenceView") {
            f.ClearReferenceView();
        } else {
            f.ResetWindow();
        }
        CompareTexts(f, texts);
        QCOMPARE(EnabledItems(f), enabled);
        QCOMPARE(f.ProgressBar1->value(), bar1);
        QCOMPARE(f.ProgressBar3->value(), bar3);
        QCOMPARE(f.CheckBox1->isChecked(), cycle);
        QVERIFY(f.Timer1->isActive());  // the device poll is stopped by none of them
        QCOMPARE(f.Timer2->isActive(), timer2);
        QCOMPARE((QList<int>{f.Series1->count(), f.Series2->count(), f.Series3->count(),
                             f.Series4->count()}),
                 points);
        QCOMPARE(f.DeviceRecord.pointCount, 0);
        QCOMPARE(f.ReferenceRecord.pointCount, 0);
        QCOMPARE(f.DeviceRecord.capturePending, pendingKept);
        QCOMPARE(f.ReferenceRecord.capturePending, pendingKept);
        QCOMPARE(f.DeviceRecord.serialNumber, 1234);  // the records keep what was read
        QVERIFY(w.port1->isOpen());
        QVERIFY(w.port1->writes.isEmpty());
    }

    // "Разорвать связь" with "Цикл" checked: the view empties, the port stays open, and the
    // poll goes on refilling the clock, the last point and the flows, not the grids.
    void disconnectWhilePolling() {
        Window w;
        TForm1& f = *w.form;
        // Answers the read of register 9, so that the grid holds 150 before the disconnect. The
        // poll does not ask for register 9, so once the cell is emptied nothing refills it.
        w.port1->onWrite = [&](const QByteArray& frame) {
            if (RegisterOf(frame) == 9) {
                w.port1->inject(Diameter(150));
            }
        };
        ReadDevice(w);
        QCOMPARE(f.StringGrid3->cell(1, 5), QStringLiteral("150"));
        f.CheckBox1->setChecked(true);
        f.N21->trigger();
        CompareTexts(f, {"StringGrid3:1:5=Неизвестно", "GroupBox2=" + kDeviceEmpty,
                         "Edit1=Ожидание", "Edit7=0,0", "Edit22=0,0", "Edit25=00"});
        QVERIFY(!f.ItemEnabled(f.N21));
        QVERIFY(!f.ItemEnabled(f.N26));
        QVERIFY(f.CheckBox1->isChecked());
        QVERIFY(f.Timer1->isActive());
        QVERIFY(w.port1->isOpen());

        AnswerPoll(w.port1, 1.5f, 42, 7.25f);
        Tick(f.Timer1);
        QCOMPARE(RegistersOf(w.port1->writes), (QList<int>{52, 25, 10}));
        // The status returns to the good text because the tick's three requests were written in
        // full, while the caption goes on saying that the device is not connected. The two are
        // independent after a disconnect.
        CompareTexts(
            f, {"Edit7=1,5", "Edit22=2,5", "Edit25=42", "Edit23=14", "Edit13=7,25",
                "Edit1=Связь в норме", "StringGrid3:1:5=Неизвестно", "GroupBox2=" + kDeviceEmpty});
        QVERIFY(w.messages.isEmpty());
    }

    // Disconnecting both closes both ports, empties both views and ends the reference poll.
    void disconnectBoth() {
        Window w;
        TForm1& f = *w.form;
        f.N16->trigger();
        QVERIFY(f.ItemEnabled(f.N20));
        QVERIFY(f.Timer2->isActive());
        f.N20->trigger();
        QVERIFY(!w.port1->isOpen());
        QVERIFY(!w.port2->isOpen());
        // N20 itself is among the disabled items: with both ports closed there is nothing left to
        // disconnect.
        QCOMPARE(EnabledItems(f), QStringList{});
        CompareTexts(f, {"GroupBox2=" + kDeviceEmpty, "GroupBox1=" + kReferenceEmpty});
        QCOMPARE(f.ProgressBar1->value(), 0);
        QCOMPARE(f.ProgressBar3->value(), 0);
        QVERIFY(!f.Timer2->isActive());
        // Timer1 keeps running after the disconnect. What decides whether its ticks send anything
        // is the check box, which is unchecked in this test.
        QVERIFY(f.Timer1->isActive());
        QVERIFY(w.messages.isEmpty());
    }

    // ---- the device poll

    void devicePoll_data() {
        QTest::addColumn<bool>("cycle");
        QTest::addColumn<QList<int>>("registers");
        QTest::addColumn<QString>("status");
        QTest::newRow("Цикл unchecked: nothing sent, the status stays")
            << false << QList<int>{} << QString::fromUtf8(deln::text::kLinkFailed);
        QTest::newRow("Цикл checked")
            << true << QList<int>{52, 25, 10} << QString::fromUtf8(deln::text::kLinkOk);
    }
    void devicePoll() {
        QFETCH(bool, cycle);
        QFETCH(QList<int>, registers);
        QFETCH(QString, status);
        Window w;
        TForm1& f = *w.form;
        ReadDevice(w);
        f.CheckBox1->setChecked(cycle);
        // The read has just written the good status, so it is replaced by the failed one. Now a
        // tick that leaves the status alone and a tick that sets it end in different texts.
        f.Edit1->setText(QString::fromUtf8(deln::text::kLinkFailed));
        for (int tick = 0; tick < 2; ++tick) {
            Tick(f.Timer1);
        }
        // Two ticks are fired, so the register list is expected twice in a row; for the unchecked
        // row it stays empty.
        QList<int> expected = registers + registers;
        QCOMPARE(RegistersOf(w.port1->writes), expected);
        QCOMPARE(f.Edit1->text(), status);
        QVERIFY(w.port2->writes.isEmpty());
        QVERIFY(w.messages.isEmpty());
    }

    // A number typed into Edit12 between ticks addresses the next tick's requests.
    void deviceNumberBetweenTicks() {
        Window w;
        TForm1& f = *w.form;
        ReadDevice(w);
        f.CheckBox1->setChecked(true);
        Tick(f.Timer1);
        f.Edit12->setText(QStringLiteral("12"));
        Tick(f.Timer1);
        QCOMPARE(w.port1->writes.size(), 6);
        for (int i = 0; i < 6; ++i) {
            // The first tick's three frames carry device number 1, the start value of Edit12, and
            // the next three carry 12. The number is thus read again for each tick, not remembered
            // from the F1 that started the poll.
            QCOMPARE(int(w.port1->writes[i].at(kFrameDevice)), i < 3 ? 1 : 12);
        }
    }

    // A request not written in full resets the window and stops polling; the caption, the bar
    // and the menu keep what the read gave them; the requests after it are not sent.
    void failedTick_data() {
        QTest::addColumn<int>("shortRegister");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("52 short") << 52 << QList<int>{52};
        QTest::newRow("25 short") << 25 << QList<int>{52, 25};
        QTest::newRow("10 short") << 10 << QList<int>{52, 25, 10};
    }
    void failedTick() {
        QFETCH(int, shortRegister);
        QFETCH(QList<int>, written);
        Window w;
        TForm1& f = *w.form;
        // Gives the grid a known 150 before the failure, so that "Неизвестно" afterwards can only
        // come from the reset.
        w.port1->onWrite = [&](const QByteArray& frame) {
            if (RegisterOf(frame) == 9) {
                w.port1->inject(Diameter(150));
            }
        };
        ReadDevice(w);
        f.N18->trigger();  // caption with an identity now
        QCoreApplication::processEvents();
        const QString caption = f.GroupBox2->title();
        w.port1->writes.clear();
        AnswerPoll(w.port1, 1.5f, 42, 7.25f);
        f.CheckBox1->setChecked(true);
        Tick(f.Timer1);
        QCOMPARE(f.Edit7->text(), QStringLiteral("1,5"));
        w.port1->writes.clear();

        // The short frame is recorded too, so each expected list ends with the register that
        // failed. With 25 short the port holds 52 and 25, and register 10 is never asked for.
        w.port1->shortRegister = shortRegister;
        Tick(f.Timer1);
        QCOMPARE(RegistersOf(w.port1->writes), written);
        // When register 10 is the short one, the replies to 52 and 25 have already been injected
        // during the same tick. The fields must still read empty, so those replies may not be
        // written over the reset.
        CompareTexts(f, {"Edit1=Сбой связи", "Edit7=0,0", "Edit22=0", "Edit13=0,0", "Edit25=00",
                         "StringGrid3:1:5=Неизвестно"});
        QVERIFY(!f.CheckBox1->isChecked());
        QCOMPARE(f.GroupBox2->title(), caption);
        QCOMPARE(f.ProgressBar1->value(), 100);
        QVERIFY(f.ItemEnabled(f.N21));
        QVERIFY(f.ItemEnabled(f.N26));
        // The timer goes on ticking; unchecking the box is what silences the poll. That lets the
        // user resume it by checking the box again, without another F1.
        QVERIFY(f.Timer1->isActive());

        // Idle now: the next tick sends nothing and the status stays.
        w.port1->writes.clear();
        Tick(f.Timer1);
        QVERIFY(w.port1->writes.isEmpty());
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkFailed));
        QVERIFY(w.messages.isEmpty());
    }

    // An error while sending ends the tick without a status and without handling the replies
    // that wait; it reaches the error display once, and ticks that come while its box is open
    // are held back. The poll state is unchanged, so a later tick meets it again.
    void tickErrorWhileBoxOpen_data() {
        QTest::addColumn<int>("timer");
        QTest::addColumn<QString>("deviceText");
        QTest::addColumn<bool>("closePort");
        QTest::newRow("Timer1, port closed") << 1 << "1" << true;
        QTest::newRow("Timer1, letters in Edit12") << 1 << "x" << false;
        QTest::newRow("Timer2, port closed") << 2 << "1" << true;
        QTest::newRow("Timer2, letters in Edit12") << 2 << "x" << false;
    }
    void tickErrorWhileBoxOpen() {
        QFETCH(int, timer);
        QFETCH(QString, deviceText);
        QFETCH(bool, closePort);
        Window w;
        TForm1& f = *w.form;
        f.N16->trigger();
        // The port and the packet component must belong to the chosen timer, since the error is
        // provoked on that port and the waiting reply is counted on that component.
        QTimer* t = timer == 1 ? f.Timer1 : f.Timer2;
        MemoryPort* port = timer == 1 ? w.port1 : w.port2;
        deln::ComDataPacket* packets = timer == 1 ? f.ComDataPacket1 : f.ComDataPacket2;
        // Empties the queue left by the connect command, so that the single reply injected below
        // is the only one that can be pending.
        QCoreApplication::processEvents();
        w.port1->writes.clear();
        w.port2->writes.clear();
        f.CheckBox1->setChecked(true);
        f.Edit1->setText(QStringLiteral("before"));
        if (closePort) {
            port->close();
        }
        f.Edit12->setText(deviceText);
        port->inject(Diameter(150));  // waits for the event loop

        int heldTicks = 0;
        // Stands in for the error box: while the hook runs, the box counts as open. The ticks are
        // fired from inside it, so if they were not held back each would raise a new message and
        // enter this hook again; the counter rises before each tick so that even then the nesting
        // ends at three.
        f.SetMessageHook([&](const QString& text) {
            w.messages << text;
            while (heldTicks < 3) {  // counted first: a tick that is not held ends here too
                ++heldTicks;
                Tick(t);  // the box is open
            }
        });
        Tick(t);
        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(heldTicks, 3);
        QVERIFY(port->writes.isEmpty());
        QCOMPARE(f.Edit1->text(), QStringLiteral("before"));
        // The reply injected before the tick is still waiting, which shows that the tick left
        // before it reached its event handling.
        QCOMPARE(packets->pending(), std::size_t{1});
        QVERIFY(f.CheckBox1->isChecked());

        Tick(t);  // the box was closed: the next tick meets the same error
        QCOMPARE(w.messages.size(), 2);
        QCOMPARE(w.messages[1], w.messages[0]);
    }

    // The reference poll: 52 and 25 on the reference port, short writes not looked at, no status
    // and no event handling of its own.
    void referencePoll() {
        Window w;
        TForm1& f = *w.form;
        f.N17->trigger();
        QCoreApplication::processEvents();
        w.port2->writes.clear();
        w.port2->shortBy = 1;
        // Every request puts a clock reply in the queue, whatever its register, so two requests
        // leave exactly two packets pending. A tick that handled events itself would leave fewer.
        w.port2->onWrite = [&](const QByteArray&) { w.port2->inject(Clock(9)); };
        Tick(f.Timer2);
        QCOMPARE(RegistersOf(w.port2->writes), (QList<int>{52, 25}));
        QCOMPARE(f.ComDataPacket2->pending(), std::size_t{2});
        QCOMPARE(f.Edit2->text(), QString::fromUtf8(deln::text::kWaiting));
        QVERIFY(w.port1->writes.isEmpty());
        QVERIFY(f.Timer2->isActive());
        QVERIFY(w.messages.isEmpty());
    }

    // Button1: one read request for register 26 on the device port; nothing visible changes.
    // Errors go to the error display.
    void button1_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("messages");
        QTest::newRow("port open") << true << 0;
        QTest::newRow("port closed") << false << 1;
    }
    void button1() {
        QFETCH(bool, open);
        QFETCH(int, messages);
        Window w;
        TForm1& f = *w.form;
        if (open) {
            w.port1->open();
        }
        f.Button1->click();
        QCOMPARE(w.messages.size(), messages);
        // A closed port raises its error before the frame is recorded, so the list is empty and
        // the one message is the only trace of the click.
        QCOMPARE(RegistersOf(w.port1->writes), open ? QList<int>{26} : QList<int>{});
        if (open) {
            QCOMPARE(w.port1->writes[0].at(kFrameCommand), '\x02');
            QCOMPARE(PayloadOf(w.port1->writes[0]), QByteArray());
        }
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kWaitingAtStart));
        QVERIFY(w.port2->writes.isEmpty());
    }

    // ---- a device port lost

    // Lost while polling, between ticks or inside a tick's write: the window resets, the status
    // says "Сбой связи", "Цикл" is unchecked, one message, and later ticks send nothing.
    void portLostWhilePolling_data() {
        QTest::addColumn<bool>("inWrite");
        QTest::newRow("between ticks") << false;
        QTest::newRow("during a write") << true;
    }
    void portLostWhilePolling() {
        QFETCH(bool, inWrite);
        Window w;
        TForm1& f = *w.form;
        ReadDevice(w);
        AnswerPoll(w.port1, 1.5f, 42, 7.25f);
        f.CheckBox1->setChecked(true);
        Tick(f.Timer1);
        QCOMPARE(f.Edit7->text(), QStringLiteral("1,5"));

        if (inWrite) {
            // Closes the port and throws from within the write, as when a device is pulled out
            // while a frame is going out. The frame is already recorded when the handler runs,
            // which accounts for the extra write counted at the end.
            w.port1->onWrite = [&](const QByteArray&) {
                w.port1->close();
                throw deln::PortError("Ошибка записи в порт /dev/ttyUSB0: устройство отключено");
            };
            Tick(f.Timer1);
        } else {
            // The notice of the loss is delivered through the event loop. The tick fired next
            // therefore meets a port that is already gone while the message has not been shown,
            // and the two together may produce only one message.
            w.port1->vanish(QStringLiteral("Связь с портом /dev/ttyUSB0 потеряна"));
            Tick(f.Timer1);  // due before the message could be shown
        }
        QVERIFY(!f.CheckBox1->isChecked());
        CompareTexts(f, {"Edit1=Сбой связи", "Edit7=0,0", "Edit25=00"});
        for (int tick = 0; tick < 3; ++tick) {
            Tick(f.Timer1);
        }
        // Lets any notice still queued come out before the messages are counted, so that a second
        // one would be caught.
        QCoreApplication::processEvents();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(w.messages[0].contains(QStringLiteral("/dev/ttyUSB0")));
        QVERIFY(!w.port1->isOpen());
        // Three frames come from the healthy tick before the loss. The write that fails adds one,
        // the tick after a loss between ticks adds none, and the three later ticks add nothing in
        // either case.
        QCOMPARE(w.port1->writes.size(), 3 + (inWrite ? 1 : 0));
    }

    // Lost while idle: only the message; the window keeps what it shows.
    void portLostWhileIdle() {
        Window w;
        TForm1& f = *w.form;
        ReadDevice(w);
        // Differs from the reset text "0,0", so its survival shows that no reset took place. The
        // check box is left unchecked, which is what makes the window idle even though Timer1 is
        // running.
        f.Edit7->setText(QStringLiteral("1,5"));
        w.port1->vanish(QStringLiteral("Связь с портом /dev/ttyUSB0 потеряна"));
        QCoreApplication::processEvents();
        QCOMPARE(w.messages, QStringList{"Связь с портом /dev/ttyUSB0 потеряна"});
        CompareTexts(f, {"Edit1=Связь в норме", "Edit7=1,5"});
    }
};

// Supplies main with the application object the widgets need. The test class is declared in this
// source file, so the moc output has to be included after it for the slots to be found.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
