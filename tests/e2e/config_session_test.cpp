// A configuration carried from one meter to another through a file: meter A is read and saved,
// the program is pointed at meter B, the file is loaded and written with Ctrl+F1, and B, read
// again, answers with A's values for every written parameter. Both meters run in one deln-sim:
// A on its device terminal, B (a bank of other values) on its reference terminal.

#include <QTemporaryDir>

#include "app/dialogs/configuration_files.h"
#include "link/registers.h"
#include "meter_session.h"

using e2e::ChooseInPortDialog;
using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Session;
using e2e::ToQt;

namespace {

// The registers Ctrl+F1 writes with a value of the grid, in the order it writes them.
constexpr std::uint8_t kWritten[] = {deln::reg::kDiameter,        deln::reg::kCoefficients,
                                     deln::reg::kLowerSpeedLimit, deln::reg::kSpeedCoefficient,
                                     deln::reg::kDayStart,        deln::reg::kDensity};

// What a meter with `bank` puts on the line when asked for `reg`.
QByteArray ReplyOf(const deln::sim::RegisterBank& bank, std::uint8_t reg) {
    deln::sim::Meter meter(bank);
    const QByteArray request = Frame(bank.deviceNumber, deln::Command::Read, reg);
    const auto replies = meter.Receive({reinterpret_cast<const std::uint8_t*>(request.constData()),
                                        static_cast<std::size_t>(request.size())});
    return replies.empty() ? QByteArray() : ToQt(replies.front());
}

// The value bytes of a register as a meter with `bank` holds them.
QByteArray ValueOf(const deln::sim::RegisterBank& bank, std::uint8_t reg) {
    const auto bytes = deln::sim::Meter(bank).ValueBytes(reg);
    return bytes ? ToQt(*bytes) : QByteArray();
}

QList<QByteArray> Writes(const QList<QByteArray>& frames) {
    QList<QByteArray> out;
    for (const QByteArray& f : frames) {
        if (f.size() > deln::kFrameRegister &&
            static_cast<std::uint8_t>(f[deln::kFrameCommand]) ==
                static_cast<std::uint8_t>(deln::Command::Write) &&
            static_cast<std::uint8_t>(f[deln::kFrameRegister]) != deln::reg::kClock) {
            out << f;
        }
    }
    return out;
}

}  // namespace

class ConfigSessionTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Session> session_;

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { EndSession(session_, false); }

    void meterAToMeterB() {
        session_ = std::make_unique<Session>();
        QString error;
        QVERIFY2(session_->start({QStringLiteral("--reference")}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("meter-a.json"));
        f.ConfigFiles().SetPathChooser(
            [&file](deln::ConfigCommand, const QString&) { return file; });
        deln::sim::RegisterBank a = deln::sim::DeviceBank();
        deln::sim::RegisterBank b = deln::sim::ReferenceBank();

        // Meter A: read and save.
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(static_cast<qsizetype>(deln::kReadAllList.size())));
        QVERIFY(s.waitAnswered());
        QVERIFY(f.ConfigFiles().MeterRead());
        f.SaveConfigItem->trigger();
        QVERIFY2(s.messages.isEmpty(), qPrintable(s.messages.join('|')));
        QVERIFY(QFile::exists(file));

        // Meter B, named in the port settings, read: its parameters are not A's.
        ChooseInPortDialog(s.sim.referencePath());
        f.N15->trigger();
        QCOMPARE(f.ComPort1->name(), s.sim.referencePath());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QByteArray fromB;
        QObject::connect(f.ComPort1, &deln::SerialPort::received, &f,
                         [&fromB](const QByteArray& bytes) { fromB += bytes; });
        s.press(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(f.ConfigFiles().MeterRead(), kWaitMs);
        QCOMPARE(f.DeviceRecord.serialNumber, b.serialNumber);
        QVERIFY(!fromB.contains(ReplyOf(a, deln::reg::kCoefficients)));
        QVERIFY(!fromB.contains(ReplyOf(a, deln::reg::kSpeedCoefficient)));

        // A's file into the cells, nothing sent; then Ctrl+F1.
        const qsizetype requested = s.sim.referenceRequests().size();
        f.LoadConfigItem->trigger();
        QCOMPARE(s.messages.size(), 1);
        QVERIFY2(s.messages[0].contains(QStringLiteral("A: 1,18 → 1,25")),
                 qPrintable(s.messages[0]));
        QCOMPARE(s.sim.referenceRequests().size(), requested);
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QList<QByteArray> expected;
        for (std::uint8_t reg : kWritten) {
            expected << Frame(1, deln::Command::Write, reg, ValueOf(a, reg));
        }
        expected << Frame(1, deln::Command::Write, deln::reg::kCloseWrite);
        QTRY_COMPARE_WITH_TIMEOUT(Writes(s.sim.referenceRequests()), expected, kWaitMs);

        // B read again answers with A's values.
        fromB.clear();
        s.press(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(f.ConfigFiles().MeterRead(), kWaitMs);
        for (std::uint8_t reg : kWritten) {
            QVERIFY2(fromB.contains(ReplyOf(a, reg)), qPrintable(QString::number(reg)));
        }
        QCOMPARE(f.DeviceRecord.serialNumber, b.serialNumber);
        QCOMPARE(s.messages.size(), 1);
    }
};

QTEST_MAIN(ConfigSessionTest)
#include "config_session_test.moc"
