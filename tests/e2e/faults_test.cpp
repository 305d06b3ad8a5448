// The program against a simulated meter that misbehaves, or an engineer who types what does
// not belong: a line held by flow control, a meter that never answers, bad device numbers and
// parameter cells, and a meter that comes back on another path after it vanished. Whatever
// happens, the window shows what it should, nothing hangs, and every frame that reaches the
// meter is one it can take.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "app/widgets/string_grid.h"
#include "link/numtext.h"
#include "meter_session.h"
#include "pseudo_terminal.h"
#include "service/text/window_texts.h"

using e2e::ChooseInPortDialog;
using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Registers;
using e2e::Session;

namespace {

constexpr std::array<std::uint8_t, 12> kReadAll = {1, 2, 9, 17, 19, 20, 21, 22, 25, 50, 53, 10};
constexpr std::uint8_t kMarker = 26;  // a request of the test's own: what came before is all

const QString kLinkOk = QString::fromUtf8(deln::text::kLinkOk);
const QString kLinkFailed = QString::fromUtf8(deln::text::kLinkFailed);
const QString kWaiting = QString::fromUtf8(deln::text::kWaiting);
const QString kNotRead = QStringLiteral("Неизвестно");

const QString kDiameter = QStringLiteral("Неверно задан диаметр трубопровода");
const QString kCoefficientA = QStringLiteral("Неверно задан коэфициент А");
const QString kCoefficientB = QStringLiteral("Неверно задан коэфициент B");
const QString kLowerLimit = QStringLiteral("Неверно задан нижний предел скорости");
const QString kSpeedCoefficient = QStringLiteral("Неверно задан коэффициент скорости");
const QString kDayStart = QStringLiteral("Неверно задано смещение учетных суток");
const QString kDensity = QStringLiteral("Неверно задано значение плотности");

QString Identity(int serial, int major, int minor) {
    return QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №%1 версия %2.%3")
        .arg(serial)
        .arg(major)
        .arg(minor);
}

QList<QByteArray> ReadAllFrames() {
    QList<QByteArray> frames;
    for (std::uint8_t reg : kReadAll) {
        frames << Frame(1, deln::Command::Read, reg);
    }
    return frames;
}

int RowOf(const deln::StringGrid& grid, const QString& name) {
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(0, r) == name) {
            return r;
        }
    }
    return -1;
}

QString Value(const deln::StringGrid& grid, const QString& name) {
    return grid.cell(1, RowOf(grid, name));
}

// Types into the value cell of the named row, as the engineer does.
bool SetValue(deln::StringGrid& grid, const QString& name, const QString& text) {
    return e2e::TypeValue(grid, name, text);
}

// Every value cell of a grid.
QStringList Values(const deln::StringGrid& grid) {
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r) {
        out << grid.cell(1, r);
    }
    return out;
}

// The device view as it is after a reset: no value read, no point, no clock, no flows.
void ExpectStartState(const TForm1& f) {
    QCOMPARE(Values(*f.StringGrid3), QStringList(13, kNotRead));
    QCOMPARE(Values(*f.StringGrid1), QStringList(20, QStringLiteral("0%")));
    const QStringList clock = {f.Edit23->text(), f.Edit24->text(), f.Edit25->text(),
                               f.Edit26->text(), f.Edit28->text(), f.Edit29->text()};
    QCOMPARE(clock, QStringList(6, QStringLiteral("00")));
    const QStringList flows = {f.Edit13->text(), f.Edit14->text(), f.Edit15->text()};
    QCOMPARE(flows, QStringList(3, QStringLiteral("0,0")));
    QCOMPARE(f.Edit7->text(), QStringLiteral("0,0"));
    QCOMPARE(f.Edit22->text(), QStringLiteral("0"));
}

// Some values the simulated meter holds, as the grid shows them after a read.
QStringList MeterValues() {
    const deln::sim::RegisterBank bank = deln::sim::DeviceBank();
    return {QString::number(bank.pipeDiameter), QString::number(bank.dayStart),
            QString::fromStdString(deln::RealToText(bank.speedCoefficient, ","))};
}
QStringList ValuesShown(const TForm1& f) {
    const deln::StringGrid& g = *f.StringGrid3;
    return {Value(g, QStringLiteral("Диаметр")), Value(g, QStringLiteral("Начало сут")),
            Value(g, QStringLiteral("Коеф скорости"))};
}

}  // namespace

class FaultsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Session> session_;
    std::unique_ptr<QTemporaryDir> dir_;
    bool meterKilled_ = false;

    bool start(const QStringList& options, QString& error) {
        dir_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<Session>();
        meterKilled_ = false;
        return session_->start(options + QStringList{"--refusals", refusalsPath()}, 1, error);
    }

    QString refusalsPath() const { return dir_->filePath(QStringLiteral("refusals")); }

    // Sends the marker request and waits until the meter has it: everything the program put on
    // the line before is in the trace then.
    QList<QByteArray> requestsUpToMarker() {
        Session& s = *session_;
        const QByteArray marker = Frame(1, deln::Command::Read, kMarker);
        const auto markers = [&] { return s.sim.requests().count(marker); };
        const qsizetype before = markers();
        const QString number = s.form->Edit12->text();
        s.form->Edit12->setText(QStringLiteral("1"));
        const bool sent =
            s.form->SendFrame(deln::Command::Read, kMarker, s.form->ComPort1, nullptr, 0);
        s.form->Edit12->setText(number);
        // The marker has arrived and its write has ended: a loaded machine may deliver the bytes
        // before the window hears they left, and a command pressed meanwhile finds the line busy.
        if (!sent ||
            !QTest::qWaitFor([&] { return markers() > before && !s.form->LinesBusy(); }, kWaitMs)) {
            return {};
        }
        return s.sim.requests();
    }

    // Every frame on the line was well formed and taken by the meter: no refusal, no stray
    // bytes before a frame.
    void expectCleanLine() {
        QFile refusals(refusalsPath());
        QVERIFY(refusals.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(refusals.readAll()), QString());
        for (const QByteArray& frame : session_->sim.requests()) {
            QVERIFY2(frame.startsWith(QByteArray("\xFF\xFF") + "VARNHEADER") &&
                         frame.endsWith("VARNFOOTER") &&
                         frame.size() == deln::kFrameOverhead + static_cast<quint8>(frame[12]) - 5,
                     frame.toHex(' ').constData());
        }
    }

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void cleanup() { EndSession(session_, meterKilled_); }

    // F1 on a held line: the first request times out, the pass ends there with "Сбой связи",
    // nothing of it reaches the meter even after the line is released, and the next F1 reads.
    void readAllOnAHeldLine() {
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        LineHold line(s.sim.devicePath());
        QVERIFY(line.hold(true));
        const QString caption = f.GroupBox2->title();

        QElapsedTimer clock;
        clock.start();
        s.press(Qt::Key_F1);
        const qint64 elapsed = clock.elapsed();
        qInfo(
            "held line: F1 ended its pass after %lld ms (write time-out of a read request: "
            "%d ms)",
            elapsed, deln::WriteTimeoutMs(deln::kFrameOverhead));
        // The pass waited for the port instead of failing at once; a generous bound says that
        // it did not hang.
        QVERIFY2(elapsed >= 1000 && elapsed < 60000, qPrintable(QString::number(elapsed)));
        QCOMPARE(f.Edit1->text(), kLinkFailed);
        QCOMPARE(f.ProgressBar1->value(), 0);
        QCOMPARE(f.GroupBox2->title(), caption);
        QVERIFY(!f.ItemEnabled(f.N26));
        QVERIFY(f.ComPort1->isOpen());

        QVERIFY(line.hold(false));
        QCOMPARE(requestsUpToMarker(), QList<QByteArray>{Frame(1, deln::Command::Read, kMarker)});

        s.press(Qt::Key_F1);
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QVERIFY(s.waitRequests(1 + 12));
        QCOMPARE(s.sim.requests().mid(1), ReadAllFrames());
        QVERIFY(s.waitAnswered());
        QCOMPARE(ValuesShown(f), MeterValues());
        QCOMPARE(s.messages, QStringList{});
        expectCleanLine();
    }

    // "Цикл" while the line is held: the tick times out and leaves the failed-tick state, with
    // the caption and the menu of the last read; polling stays off after the release, and F1
    // reads the meter again.
    void pollOnAHeldLine() {
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        s.press(Qt::Key_F1);  // the caption shows the identity the first pass brought
        QVERIFY(s.waitRequests(24));
        QVERIFY(s.waitAnswered());
        const QString caption = f.GroupBox2->title();
        QCOMPARE(caption, Identity(4711, 3, 2));
        Session::click(f.CheckBox1);
        QVERIFY(s.waitRequests(24 + 3));  // one whole tick; the next is a second away
        QVERIFY(s.waitAnswered());

        LineHold line(s.sim.devicePath());
        QVERIFY(line.hold(true));
        const qsizetype before = s.sim.requests().size();
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(f.Edit1->text(), kLinkFailed, kWaitMs);
        qInfo(
            "held line: a poll tick failed %lld ms after the line was held (up to a second to "
            "the tick, then the write time-out of %d ms)",
            clock.elapsed(), deln::WriteTimeoutMs(deln::kFrameOverhead));
        QVERIFY(!f.CheckBox1->isChecked());
        ExpectStartState(f);
        QCOMPARE(f.GroupBox2->title(), caption);
        QVERIFY(f.ItemEnabled(f.N26));
        QVERIFY(f.Timer1->isActive());

        QVERIFY(line.hold(false));
        QTest::qWait(2500);  // two more ticks of Timer1: "Цикл" is off, they send nothing
        QCOMPARE(requestsUpToMarker().mid(before),
                 QList<QByteArray>{Frame(1, deln::Command::Read, kMarker)});
        QCOMPARE(f.Edit1->text(), kLinkFailed);

        s.press(Qt::Key_F1);
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QVERIFY(s.waitRequests(before + 1 + 12));
        QCOMPARE(s.sim.requests().mid(before + 1), ReadAllFrames());
        QVERIFY(s.waitAnswered());
        QCOMPARE(ValuesShown(f), MeterValues());
        QCOMPARE(s.messages, QStringList{});
        expectCleanLine();
    }

    // Ctrl+F1 on a held line: the window keeps answering through the write time-outs (a
    // heartbeat timer ticks on, a menu opens), F1 meanwhile is refused and puts nothing on the
    // line, and Esc ends the write after the frame under way. Nothing of it reaches the meter
    // once the line is released; then the same Ctrl+F1 writes every request, byte for byte.
    void heldWriteKeepsTheWindowAnswering() {
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        const qsizetype before = s.sim.requests().size();

        LineHold line(s.sim.devicePath());
        QVERIFY(line.hold(true));
        int beats = 0;
        QTimer heartbeat;
        heartbeat.setInterval(10);
        QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
        heartbeat.start();
        QTest::keyClick(f.window(), Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(f.LinesBusy());
        // Each request waits out a time-out of seconds; the loop ticks meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(beats >= 20, kWaitMs);
        QVERIFY(f.LinesBusy());
        f.N11->menu()->popup(f.geometry().center());
        QTRY_VERIFY_WITH_TIMEOUT(f.N11->menu()->isVisible(), kWaitMs);
        f.N11->menu()->close();
        f.activateWindow();  // the offscreen platform leaves the closed menu active
        QVERIFY(QTest::qWaitForWindowActive(&f));

        QTest::keyClick(f.window(), Qt::Key_F1);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLineBusy));
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QVERIFY(f.LinesBusy());  // the frame under way is waited out, not cut
        QTRY_VERIFY_WITH_TIMEOUT(!f.LinesBusy(), kWaitMs);
        QCOMPARE(
            f.Edit1->text(),
            QStringLiteral("Запись остановлена: не записаны регистры 17, 53, 50, 21, 20, 25, 24"));
        QVERIFY(beats >= 100);
        QCOMPARE(s.messages, QStringList{});

        QVERIFY(line.hold(false));
        QCOMPARE(requestsUpToMarker().mid(before),
                 QList<QByteArray>{Frame(1, deln::Command::Read, kMarker)});
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QVERIFY2(s.waitRequests(before + 1 + 8), qPrintable(Registers(s.sim.requests())));
        QCOMPARE(Registers(s.sim.requests().mid(before + 1)),
                 QStringLiteral("9 17 53 50 21 20 25 24"));
        QCOMPARE(f.Edit1->text(), kLinkOk);
        expectCleanLine();
    }

    // A meter that takes every request and never answers: the requests are written, so the
    // status says the link is fine; the view keeps its start texts; polling goes on; the
    // parameter write finds nothing to write but the day start's message and the clock.
    void silentMeter() {
        QString error;
        QVERIFY2(start({QStringLiteral("--silent")}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        s.press(Qt::Key_F1);
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QVERIFY(s.waitRequests(12));
        QCOMPARE(s.sim.requests(), ReadAllFrames());
        Session::click(f.CheckBox1);
        QVERIFY2(s.waitRequests(12 + 2 * 3), qPrintable(Registers(s.sim.requests())));
        QCOMPARE(Registers(s.sim.requests().mid(12, 6)), QStringLiteral("52 25 10 52 25 10"));
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QVERIFY(f.CheckBox1->isChecked());
        ExpectStartState(f);

        const qsizetype before = requestsUpToMarker().size();
        s.press(Qt::Key_F1);  // unchecks "Цикл"; still nothing heard from the meter
        QCOMPARE(f.GroupBox2->title(), Identity(0, 0, 0));
        QCOMPARE(f.Edit1->text(), kLinkOk);
        const qsizetype read = before + 12;
        QVERIFY(s.waitRequests(read));
        QCOMPARE(s.sim.requests().mid(before), ReadAllFrames());

        s.press(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(s.messages, QStringList{kDayStart});
        QVERIFY(s.waitRequests(read + 2));
        QCOMPARE(Registers(s.sim.requests().mid(read)), QStringLiteral("25 24"));
        ExpectStartState(f);
        expectCleanLine();
    }

    // A device number that is no number: no frame goes out for it. F1 stays silent; the other
    // commands show the conversion error, which names the text, once per command or tick.
    void badDeviceNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("messages");  // how many; each names the text

        QTest::newRow("letters, F1") << "abc"
                                     << "F1" << 0;
        QTest::newRow("empty, F1") << ""
                                   << "F1" << 0;
        QTest::newRow("fraction, F1") << "1,5"
                                      << "F1" << 0;
        QTest::newRow("letters, Ctrl+F1") << "abc"
                                          << "Ctrl+F1" << 1;
        QTest::newRow("sign only, Ctrl+F1") << "-"
                                            << "Ctrl+F1" << 1;
        QTest::newRow("letters, button") << "x1"
                                         << "Button1" << 1;
        QTest::newRow("letters, Цикл") << "abc"
                                       << "Цикл" << 2;
    }
    void badDeviceNumber() {
        QFETCH(QString, text);
        QFETCH(QString, command);
        QFETCH(int, messages);
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QVERIFY(f.ItemEnabled(f.N26));

        f.Edit12->setText(text);
        if (command == QLatin1String("F1")) {
            s.press(Qt::Key_F1);
            QCOMPARE(f.Edit1->text(), kWaiting);
            QVERIFY(!f.ItemEnabled(f.N26));
        } else if (command == QLatin1String("Ctrl+F1")) {
            s.press(Qt::Key_F1, Qt::ControlModifier);
        } else if (command == QLatin1String("Button1")) {
            f.Button1->click();
        } else {
            Session::click(f.CheckBox1);
            QTRY_VERIFY_WITH_TIMEOUT(s.messages.size() >= messages, kWaitMs);
            Session::click(f.CheckBox1);
            QVERIFY(!f.CheckBox1->isChecked());
            QTest::qWait(1500);  // a tick after "Цикл" was unchecked adds nothing
        }
        QCOMPARE(s.messages.size() >= messages, true);
        if (command != QLatin1String("Цикл")) {
            QCOMPARE(s.messages.size(), messages);
        }
        for (const QString& m : s.messages) {
            QVERIFY2(m.contains(QLatin1Char('"') + text + QLatin1Char('"')), qPrintable(m));
        }
        QCOMPARE(requestsUpToMarker().mid(12),
                 QList<QByteArray>{Frame(1, deln::Command::Read, kMarker)});
        expectCleanLine();
    }

    // Bad parameter cells: each step shows its own message or none, the groups that pass go
    // out, and the meter takes every frame.
    void badParameterCells_data() {
        QTest::addColumn<QStringList>("edits");  // "row name=cell text"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("registers");  // on the wire, in order

        QTest::newRow("every value refused")
            << QStringList{"Диаметр=12,5",
                           "A=x1",
                           "Min скорость=10,001",
                           "Коеф скорости=0.5",
                           "Начало сут= " + kNotRead,
                           "Плотность="}
            << QStringList{kDiameter,         kCoefficientA, kLowerLimit,
                           kSpeedCoefficient, kDayStart,     kDensity}
            << "25 24";
        QTest::newRow("every cell unread")
            << QStringList{"Диаметр=" + kNotRead,   "Коеф скорости=" + kNotRead,
                           "A=" + kNotRead,         "B=" + kNotRead,
                           "N=" + kNotRead,         "Начало сут=" + kNotRead,
                           "Плотность=" + kNotRead, "Min скорость=" + kNotRead}
            << QStringList{kDayStart} << "25 24";
        QTest::newRow("B letters, N unread, limits just outside")
            << QStringList{"A=1", "B=b", "N=" + kNotRead, "Min скорость=0", "Коеф скорости=5,01"}
            << QStringList{kCoefficientB, kLowerLimit, kSpeedCoefficient} << "9 21 20 25 24";
        QTest::newRow("silent skips")
            << QStringList{"Диаметр=0", "A=-0", "Min скорость=" + kNotRead} << QStringList{}
            << "50 21 20 25 24";
        QTest::newRow("extremes that pass") << QStringList{"Диаметр=65535",
                                                           "A=1e-45",
                                                           "B=3,4e38",
                                                           "N=1",
                                                           "Min скорость=1e-45",
                                                           "Коеф скорости=5",
                                                           "Начало сут=-2147483648",
                                                           "Плотность=3,4e38"}
                                            << QStringList{} << "9 17 53 50 21 20 25 24";
        QTest::newRow("beyond float and whole range")
            << QStringList{"Плотность=1e39", "Начало сут=2147483648", "N=1e39"}
            << QStringList{QStringLiteral("Неверно задан коэфициент N"), kDayStart, kDensity}
            << "9 53 50 25 24";
    }
    void badParameterCells() {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, messages);
        QFETCH(QString, registers);
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QCOMPARE(ValuesShown(f), MeterValues());

        for (const QString& edit : edits) {
            const qsizetype eq = edit.indexOf(QLatin1Char('='));
            QVERIFY2(SetValue(*f.StringGrid3, edit.left(eq), edit.mid(eq + 1)), qPrintable(edit));
        }
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(s.messages, messages);
        const QList<QByteArray> sent = requestsUpToMarker().mid(12);
        QCOMPARE(Registers(sent), registers + QStringLiteral(" 26"));
        expectCleanLine();
    }

    // The meter vanishes (its process ends) and comes back on another pseudo-terminal: the
    // engineer names the new path in the port settings dialog, or starts the program on it,
    // and F1 reads the meter there.
    void meterBackOnANewPath_data() {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("port settings dialog") << true;
        QTest::newRow("program started with the new port") << false;
    }
    void meterBackOnANewPath() {
        QFETCH(bool, dialog);
        QString error;
        QVERIFY2(start({}, error), qPrintable(error));
        Session& s = *session_;
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());

        // Started before the first one ends, so it cannot get the same pseudo-terminal.
        e2e::SimProcess back;
        QVERIFY2(back.start({}, error), qPrintable(error));
        QVERIFY(back.devicePath() != s.sim.devicePath());
        s.sim.kill();
        meterKilled_ = true;
        QTRY_VERIFY_WITH_TIMEOUT(!s.form->ComPort1->isOpen(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.messages.size(), 1, kWaitMs);

        if (dialog) {
            ChooseInPortDialog(back.devicePath());
            s.form->N15->trigger();
            QCOMPARE(s.form->ComPort1->name(), back.devicePath());
            // The keys go to the main window again.
            s.form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        } else {
            // As main() makes the window for --port.
            s.form = std::make_unique<TForm1>(
                new deln::QtSerialPort(deln::DevicePortSettings(back.devicePath())),
                new deln::QtSerialPort(deln::ReferencePortSettings(deln::FirstSerialPortName())));
            s.form->SetMessageHook([&s](const QString& text) { s.messages << text; });
            s.form->OpenAtStart();
            QVERIFY(s.form->ComPort1->isOpen());
            s.form->show();
            s.form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        }
        TForm1& f = *s.form;
        s.press(Qt::Key_F1);
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QVERIFY(f.ComPort1->isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(back.requests(), ReadAllFrames(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ValuesShown(f), MeterValues(), kWaitMs);
        QCOMPARE(s.messages.size(), 1);  // only the one that said the port was lost
        s.form.reset();
        QVERIFY(back.stop());
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
