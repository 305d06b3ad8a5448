// The window on a real serial device: a pseudo-terminal opened through the QSerialPort-backed
// port. Requests arrive on the other side byte for byte, replies written there show in the
// window, and a port whose other end goes away is closed with one message.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "app/widgets/string_grid.h"
#include "program.h"
#include "pseudo_terminal.h"
#include "service/port/qt_serial_port.h"
#include "service/session/session.h"
#include "service/text/window_texts.h"

namespace {

QByteArray Framed(const QByteArray& content) {
    return QByteArrayLiteral("VARNHEADER") + content + QByteArrayLiteral("VARNFOOTER");
}

struct Window {
    explicit Window(const QString& devicePort)
        : form(std::make_unique<TForm1>(
              new deln::QtSerialPort(deln::DevicePortSettings(devicePort)),
              new deln::QtSerialPort(deln::ReferencePortSettings(QStringLiteral("ttyS0"))))) {
        form->SetMessageHook([this](const QString& text) { messages << text; });
    }
    std::unique_ptr<TForm1> form;
    QStringList messages;
};

}  // namespace

class PtyTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void requestAndReply() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        Window w(meter.slavePath());
        w.form->OpenAtStart();
        QCOMPARE(w.messages, QStringList{});
        QVERIFY(w.form->ComPort1->isOpen());

        QVERIFY(w.form->SendFrame(deln::Command::Read, 52, w.form->ComPort1, nullptr, 0));
        const QByteArray request = QByteArray::fromHex("FFFF") + "VARNHEADER" +
                                   QByteArray::fromHex("0500 01 01 00 02 34 3800") + "VARNFOOTER";
        QTRY_COMPARE_WITH_TIMEOUT(meter.received(), request, 10000);

        // A reply in two pieces, the start marker split.
        const QByteArray reply = Framed(QByteArray::fromHex("07 00 01 01 00 02 09 E8 03 F8 00"));
        QVERIFY(meter.send(reply.left(5)));
        QVERIFY(meter.send(reply.mid(5)));
        QTRY_COMPARE_WITH_TIMEOUT(w.form->StringGrid3->cell(1, 5), QStringLiteral("1000"), 10000);
        QCOMPARE(w.messages, QStringList{});
    }

    // The other end closes: the port is closed, and one message says so, however long the
    // event loop runs after.
    void vanishedPort() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        Window w(meter.slavePath());
        w.form->OpenAtStart();
        QVERIFY(w.form->ComPort1->isOpen());
        meter.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!w.form->ComPort1->isOpen(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.messages.size(), 1, 10000);
        QVERIFY2(w.messages[0].contains(meter.slavePath()), qPrintable(w.messages[0]));
        for (int i = 0; i < 1000; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(w.messages.size(), 1);
        // Writing now is an error that names the port.
        QVERIFY_THROWS_EXCEPTION(deln::PortError, w.form->SendFrame(deln::Command::Read, 52,
                                                                    w.form->ComPort1, nullptr, 0));
    }

    // A terminal refuses speed 0 (QSerialPort says why) and has no 1.5 stop bits (QSerialPort
    // would quietly set 1): the error names both with their reasons, the port keeps what it
    // runs with, and the other settings are taken.
    void refusedSettingsOnARealPort() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        deln::QtSerialPort port(deln::DevicePortSettings(meter.slavePath()));
        port.open();
        deln::PortSettings wanted = port.settings();
        wanted.baudRate = 0;
        wanted.stopBits = QSerialPort::OneAndHalfStop;
        wanted.flowControl = QSerialPort::NoFlowControl;
        QString error;
        try {
            port.setSettings(wanted);
        } catch (const deln::PortError& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error,
                 QStringLiteral("Порт %1 не принял настройки: скорость 0 (Invalid baud rate "
                                "value); стоповые биты 1,5 (система знает только 1 и 2 стоповых "
                                "бита, действует 1). Оставлены прежние.")
                     .arg(meter.slavePath()));
        QCOMPARE(port.settings().baudRate, 4800);
        QCOMPARE(port.settings().stopBits, QSerialPort::OneStop);
        QCOMPARE(port.settings().flowControl, QSerialPort::NoFlowControl);
        QVERIFY(port.isOpen());
    }

    // Ctrl+F1 on a held line: every request times out and nothing reaches the meter. The
    // status line ends at "Сбой связи", the engineer's cells stay, and once the line is
    // released the same command goes through.
    void parameterWriteOnAHeldLine() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        Window w(meter.slavePath());
        TForm1& f = *w.form;
        f.OpenAtStart();
        QVERIFY(f.ComPort1->isOpen());
        // Only the diameter passes its checks: one parameter request and the two clock ones.
        f.MeterSession().Device().SetEdit({deln::Grid::Parameters, 5}, "150",
                                          deln::EditOrigin::Typed);
        f.Edit1->setText(QString::fromUtf8(deln::text::kLinkOk));
        f.SetItemEnabled(f.N26, true);
        LineHold line(meter.slavePath());
        QVERIFY(line.hold(true));

        f.N26->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.LinesBusy(), 30000);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkFailed));
        QCOMPARE(f.StringGrid3->cell(1, 5), QStringLiteral("150"));
        QVERIFY(line.hold(false));
        QTest::qWait(200);
        QCOMPARE(meter.received(), QByteArray());  // what timed out was dropped, not sent late

        w.messages.clear();
        f.Edit1->setText(QString::fromUtf8(deln::text::kLinkOk));
        f.N26->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!f.LinesBusy(), 30000);
        QCOMPARE(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkOk));
        QTRY_VERIFY_WITH_TIMEOUT(meter.received().contains(QByteArray::fromHex("09 9600")), 10000);
    }

    void openFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("textHas");
        QTest::newRow("missing device") << "/dev/deln-no-such-port"
                                        << "не найден";
        QTest::newRow("COM1 on Linux") << "COM1"
                                       << "/dev/COM1";
        QTest::newRow("not a terminal") << QDir::tempPath() << QDir::tempPath();
    }
    void openFailures() {
        QFETCH(QString, name);
        QFETCH(QString, textHas);
        Window w(name);
        w.form->OpenAtStart();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].contains(textHas), qPrintable(w.messages[0]));
        QVERIFY(!w.form->ComPort1->isOpen());
    }

    // A trace file that cannot be written is one clear error at start, and the program ends.
    void unwritableTrace() {
        QProcess program;
        QProcessEnvironment env = ProgramEnvironment();
        program.setProcessEnvironment(env);
        const QString path = QStringLiteral("/proc/deln-no-such-dir/line.txt");
        program.start(QStringLiteral(DELN_SETUP_PATH),
                      {"--no-settings", "--port", "/dev/deln-no-such-port", "--trace", path});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("deln-setup: Файл трассировки ") + path),
                 qPrintable(said));
    }

    // A port that will not open at start: its box comes up, and the same text is said on the
    // terminal, where nobody may be watching the screen; in the window's language.
    void startFailureIsSaidOnTheTerminal_data() {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("the locale's (C: Russian)")
            << QStringList{} << "deln-setup: Порт /dev/deln-no-such-port не найден: ";
        QTest::newRow("--lang en")
            << QStringList{"--lang", "en"} << "deln-setup: Port /dev/deln-no-such-port not found: ";
    }
    void startFailureIsSaidOnTheTerminal() {
        QFETCH(QStringList, language);
        QFETCH(QString, said);
        QProcess program;
        QProcessEnvironment env = ProgramEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DELN_SETUP_PATH),
                      language + QStringList{"--no-settings", "--port", "/dev/deln-no-such-port"});
        QVERIFY(program.waitForStarted(30000));
        QString out;
        const auto saidALine = [&] {
            out += QString::fromUtf8(program.readAllStandardError());
            const qsizetype at = out.indexOf(QStringLiteral("deln-setup: "));
            return at >= 0 && out.indexOf(QLatin1Char('\n'), at) > at;
        };
        QTRY_VERIFY_WITH_TIMEOUT(saidALine(), 30000);
        // The box holds the program: it has not ended.
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
        QVERIFY2(out.contains(said), qPrintable(out));
    }

    // --lang takes ru or en only.
    void unknownLanguage() {
        QProcess program;
        QProcessEnvironment env = ProgramEnvironment();
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DELN_SETUP_PATH), {"--no-settings", "--lang", "de"});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(QString::fromUtf8(program.readAllStandardError())
                    .contains(QStringLiteral("deln-setup: --lang takes ru or en, not de\n")));
    }

    // The program opens the port named on its command line at start.
    void programOpensThePortGiven() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        QProcess program;
        QProcessEnvironment env = ProgramEnvironment();
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DELN_SETUP_PATH),
                      {"--no-settings", "--port", meter.slavePath()});
        QVERIFY(program.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), meter.slavePath()), 30000);
        QCOMPARE(program.state(), QProcess::Running);  // no error box holds it up, no exit
        program.kill();
        QVERIFY(program.waitForFinished(30000));
    }
};

QTEST_MAIN(PtyTest)
#include "pty_test.moc"
