// The remembered ports: an entry's texts and what is made of them, a settings file read back,
// and which settings a port starts with.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "service/port/port_memory.h"

using deln::PortMemory;
using deln::PortRole;
using deln::PortSettings;

// Lets whole PortSettings values be used as a test data column by addColumn and QFETCH.
Q_DECLARE_METATYPE(deln::PortSettings)

namespace {

using Texts = std::map<QString, QString>;

// A complete, sensible entry; rows change one key of it.
Texts GoodEntry() {
    // All six keys are present and acceptable, so when a row changes or removes one, the refusal
    // can come from that key alone.
    return {{"name", "/dev/ttyUSB0"}, {"baudRate", "19200"}, {"dataBits", "7"},
            {"parity", "even"},       {"stopBits", "2"},     {"flowControl", "none"}};
}

// Offers a map as the lookup that ParseStoredPort calls for each key. An absent key gives no
// value, while a key with an empty text gives an empty string; the two lead to different messages,
// "нет name" and "name = «»". A refusal's reason comes back in problem.
std::optional<PortSettings> Parse(const Texts& texts, QString& problem) {
    return deln::ParseStoredPort(
        [&texts](const QString& key) -> std::optional<QString> {
            const auto it = texts.find(key);
            // The optional is spelled out because nullopt and a plain QString have no common type
            // for the conditional.
            return it == texts.end() ? std::nullopt : std::optional<QString>(it->second);
        },
        problem);
}

}  // namespace

// The tests share one temporary directory, deleted with this object, and keep apart by file name:
// fixed names in roundTrip and startSettings, the row's tag in files.
class PortMemoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString FilePath(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // Each call opens a new QSettings on the path, and the PortMemory that receives it takes
    // ownership.
    std::unique_ptr<QSettings> Ini(const QString& path) const {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // A failed QVERIFY here marks the test as failed but returns from this helper only. The file
    // is closed on return, so the bytes are on disk before a reader opens it.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

  private Q_SLOTS:
    // If the directory could not be made, the failure here keeps QTest from running the other
    // tests.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every setting survives its stored texts, the dialog's unusual choices included.
    void roundTrip_data() {
        QTest::addColumn<PortSettings>("settings");
        QTest::newRow("device defaults") << deln::DevicePortSettings(QStringLiteral("ttyS0"));
        QTest::newRow("reference defaults")
            << deln::ReferencePortSettings(QStringLiteral("/dev/serial/by-id/usb-FTDI_A1-if00"));
        // The members come in the order name, speed, data bits, stop bits, parity, flow control;
        // stop bits precede parity, unlike in the stored entry above.
        PortSettings odd{QStringLiteral("/dev/ttyUSB1"),
                         115200,
                         QSerialPort::Data5,
                         QSerialPort::OneAndHalfStop,
                         QSerialPort::MarkParity,
                         QSerialPort::SoftwareControl};
        QTest::newRow("odd choices") << odd;
        // QSettings takes an unquoted comma in an INI value as a list separator, so this name
        // proves that a comma is written in a form that reads back as one text.
        PortSettings spaced{QStringLiteral("COM 3, adapter"),
                            1200,
                            QSerialPort::Data6,
                            QSerialPort::TwoStop,
                            QSerialPort::SpaceParity,
                            QSerialPort::NoFlowControl};
        QTest::newRow("name with a comma") << spaced;
    }
    // Goes round twice: through the texts in memory, which tests the conversion alone, then
    // through an INI file, which adds QSettings and its escaping.
    void roundTrip() {
        QFETCH(PortSettings, settings);
        Texts texts;
        for (const auto& [key, text] : deln::StoredPortValues(settings)) {
            texts[key] = text;
        }
        QString problem;
        const std::optional<PortSettings> back = Parse(texts, problem);
        QVERIFY2(back.has_value(), qPrintable(problem));
        QVERIFY(*back == settings);

        // And through a file.
        const QString path = FilePath("roundtrip.ini");
        // The rows of this test share one path, so the previous row's file has to go first.
        QFile::remove(path);
        // The temporary PortMemory ends with this statement and its QSettings with it, which
        // writes out pending changes before the file is opened again.
        PortMemory(Ini(path)).Remember(PortRole::Reference, settings);
        const PortMemory again(Ini(path));
        QCOMPARE(again.Problem(), QString());
        QVERIFY(again.Remembered(PortRole::Reference) == settings);
        // Entries are kept per role: remembering the reference port must not create one for the
        // device.
        QVERIFY(!again.Remembered(PortRole::Device));
    }

    // An entry with one key missing or holding nonsense is refused, naming the key.
    void nonsense_data() {
        // A missing key is reported as "нет key", a refused value as "key = «text»" with the text
        // quoted just as it was stored.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");  // "<missing>": the key is left out
        QTest::addColumn<QString>("problem");
        QTest::newRow("no name") << "name"
                                 << "<missing>"
                                 << "нет name";
        QTest::newRow("empty name") << "name"
                                    << ""
                                    << "name = «»";
        QTest::newRow("control character") << "name"
                                           << "tty\nS0"
                                           << "name = «tty\nS0»";
        QTest::newRow("speed a word") << "baudRate"
                                      << "fast"
                                      << "baudRate = «fast»";
        QTest::newRow("speed zero") << "baudRate"
                                    << "0"
                                    << "baudRate = «0»";
        QTest::newRow("speed negative") << "baudRate"
                                        << "-9600"
                                        << "baudRate = «-9600»";
        // 4294967296 is 2 to the power 32, one above the largest unsigned 32-bit number; cut down
        // to 32 bits it would turn into 0.
        QTest::newRow("speed beyond 32 bits") << "baudRate"
                                              << "4294967296"
                                              << "baudRate = «4294967296»";
        QTest::newRow("nine data bits") << "dataBits"
                                        << "9"
                                        << "dataBits = «9»";
        // Parity is stored as a word. 2 is the value of QSerialPort::EvenParity, but the number is
        // not accepted in its place.
        QTest::newRow("parity by number") << "parity"
                                          << "2"
                                          << "parity = «2»";
        QTest::newRow("stop bits with a comma") << "stopBits"
                                                << "1,5"
                                                << "stopBits = «1,5»";
        QTest::newRow("no flow control key") << "flowControl"
                                             << "<missing>"
                                             << "нет flowControl";
        // The words are case-sensitive.
        QTest::newRow("flow control in capitals") << "flowControl"
                                                  << "HARDWARE"
                                                  << "flowControl = «HARDWARE»";
    }
    void nonsense() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        Texts texts = GoodEntry();
        if (text == QStringLiteral("<missing>")) {
            texts.erase(key);
        } else {
            texts[key] = text;
        }
        QString said;
        QVERIFY(!Parse(texts, said).has_value());
        QCOMPARE(said, problem);
    }

    // A file Qt cannot read, or cannot make sense of, is ignored whole with one line; an entry
    // that makes no sense is ignored alone.
    void files_data() {
        QTest::addColumn<QByteArray>("content");  // "<folder>": a folder in the file's place
        QTest::addColumn<bool>("deviceKept");
        QTest::addColumn<bool>("referenceKept");
        QTest::addColumn<QString>("problemHas");
        // A valid entry put after a damaged device entry, so the rows show whether the damage
        // stays in its own group or takes the whole file.
        const QByteArray reference =
            "[reference]\nname=/dev/ttyUSB1\nbaudRate=9600\ndataBits=8\nparity=none\n"
            "stopBits=1\nflowControl=hardware\n";
        QTest::newRow("good") << QByteArray(
                                     "[device]\nname=/dev/ttyUSB0\nbaudRate=4800\n"
                                     "dataBits=8\nparity=none\nstopBits=1\n"
                                     "flowControl=hardware\n") +
                                     reference
                              << true << true << "";
        // A file with nothing remembered is no problem: both ports are absent and the message
        // stays empty.
        QTest::newRow("empty file") << QByteArray() << false << false << "";
        QTest::newRow("other groups only")
            << QByteArray("[window]\ngeometry=1\n") << false << false << "";
        QTest::newRow("bad speed in one entry")
            << QByteArray(
                   "[device]\nname=/dev/ttyUSB0\nbaudRate=abc\ndataBits=8\nparity=none\n"
                   "stopBits=1\nflowControl=hardware\n") +
                   reference
            << false << true << "device/baudRate = «abc»";
        // QSettings reads the unquoted a,b as a list of two, so there is no single text to take as
        // the name and the entry is refused.
        QTest::newRow("a list where a name goes")
            << QByteArray(
                   "[device]\nname=a,b\nbaudRate=4800\ndataBits=8\nparity=none\n"
                   "stopBits=1\nflowControl=hardware\n") +
                   reference
            << false << true << "device/name = «»";
        // Five keys are missing here, and the message is expected to name baudRate.
        QTest::newRow("half an entry") << QByteArray("[device]\nname=/dev/ttyUSB0\n") + reference
                                       << false << true << "device/нет baudRate";
        // An unclosed header is a format error of the whole file, so the valid reference entry
        // after it is lost as well.
        QTest::newRow("broken group header")
            << QByteArray("[device\nname=/dev/ttyUSB0\n") + reference << false << false
            << "(ошибка формата)";
        // The length is passed because the data holds zero bytes; without it the array would end
        // at the first one, after 8 of the 20 bytes.
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\xa8", 20)
                                   << false << false << "(ошибка формата)";
        QTest::newRow("a line without a value")
            << QByteArray("[device]\nname=/dev/ttyUSB0\nbaudRate\n") << false << false
            << "(ошибка формата)";
        QTest::newRow("a folder") << QByteArray("<folder>") << false << false << "(нет доступа)";
    }
    void files() {
        QFETCH(QByteArray, content);
        QFETCH(bool, deviceKept);
        QFETCH(bool, referenceKept);
        QFETCH(QString, problemHas);
        // The tag is unique to the row, so each row gets a fresh path, and it also stands in the
        // message checked below.
        const QString path = FilePath(QTest::currentDataTag());
        if (content == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else {
            Write(path, content);
        }
        const PortMemory memory(Ini(path));
        QCOMPARE(memory.Remembered(PortRole::Device).has_value(), deviceKept);
        QCOMPARE(memory.Remembered(PortRole::Reference).has_value(), referenceKept);
        // Handled apart because contains is true for any string when given an empty one, and would
        // let an unexpected problem pass.
        if (problemHas.isEmpty()) {
            QCOMPARE(memory.Problem(), QString());
        } else {
            QVERIFY2(memory.Problem().contains(problemHas), qPrintable(memory.Problem()));
            QVERIFY2(memory.Problem().contains(path), qPrintable(memory.Problem()));
            // The problem has to fit on one line, even when it quotes a value and a path.
            QVERIFY(!memory.Problem().contains(QLatin1Char('\n')));
        }
    }

    // The command line, then the remembered entry, then the first serial port.
    void startSettings() {
        const QString path = FilePath("start.ini");
        QFile::remove(path);
        PortSettings usb = deln::DevicePortSettings(QStringLiteral("/dev/ttyUSB0"));
        // Set by hand, so that the comparison below covers a stored speed as well as the name.
        usb.baudRate = 2400;
        PortMemory memory(Ini(path));
        memory.Remember(PortRole::Device, usb);

        QVERIFY(deln::StartSettings(PortRole::Device, std::nullopt, &memory) == usb);
        // A name from the command line takes the role's default settings; nothing of the
        // remembered entry, such as its 2400 baud, is mixed in.
        QVERIFY(deln::StartSettings(PortRole::Device, QStringLiteral("/dev/pts/4"), &memory) ==
                deln::DevicePortSettings(QStringLiteral("/dev/pts/4")));
        // Just the device was remembered, so the reference falls through to the first port. The
        // expected side asks for that name too, so the result does not depend on the machine's
        // ports.
        QVERIFY(deln::StartSettings(PortRole::Reference, std::nullopt, &memory) ==
                deln::ReferencePortSettings(deln::FirstSerialPortName()));
        // The memory may be null, which counts as nothing remembered.
        QVERIFY(deln::StartSettings(PortRole::Device, std::nullopt, nullptr) ==
                deln::DevicePortSettings(deln::FirstSerialPortName()));
    }
};

// Supplies main and runs the private slots; the moc output follows because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(PortMemoryTest)
#include "port_memory_test.moc"
