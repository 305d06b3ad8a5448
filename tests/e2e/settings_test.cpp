// The remembered ports across runs: a port the engineer chose and opened is where the next run
// starts, a port named on the command line is not remembered, a remembered port that has gone
// gives the usual start message, and a settings file full of nonsense does not stop the program.
// Every run here has its own settings folder (XDG_CONFIG_HOME), never the user's.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "program.h"
#include "pseudo_terminal.h"
#include "service/port/port_memory.h"
#include "service/port/qt_serial_port.h"

namespace {

constexpr int kWaitMs = 30000;

// A window as main() builds it over the remembered ports of `memory`, its messages recorded.
struct Run {
    explicit Run(deln::PortMemory& memory)
        : form(std::make_unique<TForm1>(new deln::QtSerialPort(deln::StartSettings(
                                            deln::PortRole::Device, std::nullopt, &memory)),
                                        new deln::QtSerialPort(deln::StartSettings(
                                            deln::PortRole::Reference, std::nullopt, &memory)))) {
        form->SetMessageHook([this](const QString& text) { messages << text; });
        deln::RememberWhenOpened(*form->ComPort1, deln::PortRole::Device, memory);
        deln::RememberWhenOpened(*form->ComPort2, deln::PortRole::Reference, memory);
    }
    std::unique_ptr<TForm1> form;
    QStringList messages;
};

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;

    // The settings file the program reads under XDG_CONFIG_HOME = home_.
    QString SettingsFile() const {
        return home_->filePath(QStringLiteral("deln-setup/deln-setup.ini"));
    }
    std::unique_ptr<QSettings> Settings() const {
        return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
    }
    void StartProgram(QProcess& program, const QStringList& args) const {
        QProcessEnvironment env = ProgramEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->path());
        // Qt would otherwise complain of a missing one on standard error.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DELN_SETUP_PATH), args);
    }
    static void Stop(QProcess& program) {
        program.kill();
        program.waitForFinished(kWaitMs);
    }

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
    }

    // Run 1 starts on the first serial port; the engineer picks the meter's port and another
    // speed in the settings dialog and reads with F1. The program, run again without --port,
    // opens that port at start.
    void openedPortIsWhereTheNextRunStarts() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        {
            deln::PortMemory memory(Settings());
            Run run(memory);
            QCOMPARE(run.form->ComPort1->name(), deln::FirstSerialPortName());
            deln::PortSettings chosen = run.form->ComPort1->settings();
            chosen.name = meter.slavePath();
            chosen.baudRate = 9600;
            run.form->ComPort1->setSettings(chosen);  // what the dialog's OK does
            run.form->N18->trigger();
            QVERIFY(run.form->ComPort1->isOpen());
        }
        const deln::PortMemory stored(Settings());
        QCOMPARE(stored.Problem(), QString());
        QVERIFY(stored.Remembered(deln::PortRole::Device).has_value());
        QCOMPARE(stored.Remembered(deln::PortRole::Device)->name, meter.slavePath());
        QCOMPARE(stored.Remembered(deln::PortRole::Device)->baudRate, 9600);
        QVERIFY(!stored.Remembered(deln::PortRole::Reference));  // never opened

        QProcess program;
        StartProgram(program, {});
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), meter.slavePath()), kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        Stop(program);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
    }

    // A port named on the command line opens for the run and leaves the remembered one alone.
    void portGivenIsNotRemembered() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        const deln::PortSettings before = deln::DevicePortSettings(QStringLiteral("/dev/ttyUSB7"));
        deln::PortMemory(Settings()).Remember(deln::PortRole::Device, before);

        QProcess program;
        StartProgram(program, {QStringLiteral("--port"), meter.slavePath()});
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), meter.slavePath()), kWaitMs);
        Stop(program);
        const deln::PortMemory after(Settings());
        QVERIFY(after.Remembered(deln::PortRole::Device) == before);
    }

    // With --no-settings a good entry is not used and an opened port is not written.
    void noSettings() {
        PseudoTerminal meter;
        QVERIFY(meter.isValid());
        deln::PortMemory(Settings())
            .Remember(deln::PortRole::Reference, deln::ReferencePortSettings(meter.slavePath()));
        const QByteArray file = [this] {
            QFile f(SettingsFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!file.isEmpty());

        QProcess program;
        StartProgram(program, {QStringLiteral("--no-settings"), QStringLiteral("--port"),
                               meter.slavePath()});
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), meter.slavePath()), kWaitMs);
        Stop(program);
        QFile f(SettingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
    }

    // A remembered port that is gone: the same message as for that port named on the command
    // line, and the window runs on with the port closed.
    void vanishedRememberedPort() {
        const QString gone = QStringLiteral("/dev/deln-adapter-unplugged");
        deln::PortMemory(Settings())
            .Remember(deln::PortRole::Device, deln::DevicePortSettings(gone));
        deln::PortMemory memory(Settings());
        Run run(memory);
        run.form->OpenAtStart();

        TForm1 named(new deln::QtSerialPort(deln::DevicePortSettings(gone)),
                     new deln::QtSerialPort(deln::ReferencePortSettings(QStringLiteral("ttyS0"))));
        QStringList usual;
        named.SetMessageHook([&usual](const QString& text) { usual << text; });
        named.OpenAtStart();

        QCOMPARE(usual.size(), 1);
        QVERIFY2(usual[0].contains(gone), qPrintable(usual[0]));
        QCOMPARE(run.messages, usual);
        QVERIFY(!run.form->ComPort1->isOpen());
        QCOMPARE(run.form->ComPort1->name(), gone);  // F1 finds it once it is back
    }

    // Nonsense in the settings file: one line on standard error, and the program starts and
    // opens its port.
    void nonsenseIsIgnored_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("binary noise")
            << QByteArray::fromHex("00ff5b0a3d3d5d0d0a7f80fe") << "(ошибка формата)";
        QTest::newRow("a speed that is a word")
            << QByteArray(
                   "[reference]\nname=/dev/ttyUSB1\nbaudRate=fast\ndataBits=8\n"
                   "parity=none\nstopBits=1\nflowControl=hardware\n")
            << "reference/baudRate = «fast»";
    }
    void nonsenseIsIgnored() {
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        QVERIFY(QDir().mkpath(QFileInfo(SettingsFile()).path()));
        QFile f(SettingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        PseudoTerminal meter;
        QVERIFY(meter.isValid());

        QProcess program;
        StartProgram(program, {QStringLiteral("--port"), meter.slavePath()});
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(HoldsOpen(program.processId(), meter.slavePath()), kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        Stop(program);
        const QStringList lines = QString::fromUtf8(program.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("deln-setup: ")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(said), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(SettingsFile()), qPrintable(lines[0]));
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
