// The program against the simulated meter: the engineer's keys and clicks on the real window,
// the bytes the meter received, and what the window shows of its replies.

#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <array>
#include <cstring>

#include "app/widgets/string_grid.h"
#include "link/decode.h"
#include "link/errors.h"
#include "link/numtext.h"
#include "meter_session.h"
#include "service/text/window_texts.h"

using e2e::EndSession;
using e2e::Frame;
using e2e::kWaitMs;
using e2e::Registers;
using e2e::Session;

namespace {

// What goes on the line, written out here rather than taken from the program's own tables.
constexpr std::array<std::uint8_t, 12> kReadAll = {1, 2, 9, 17, 19, 20, 21, 22, 25, 50, 53, 10};
constexpr std::array<std::uint8_t, 3> kPoll = {52, 25, 10};
constexpr std::uint8_t kIgnoredRead = 26;  // the meter answers, the window shows nothing

const QString kDevicePrefix = QStringLiteral("Поверяемый прибор :ДЕЛН4.020-Ex №");
const QString kLinkOk = QString::fromUtf8(deln::text::kLinkOk);

QString Identity(int serial, int major, int minor) {
    return kDevicePrefix + QString::number(serial) + QStringLiteral(" версия ") +
           QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

QString Real(double value) {
    return QString::fromStdString(deln::RealToText(value, ","));
}

template <typename T>
QByteArray Raw(T value) {
    QByteArray out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);  // little-endian, as the meter
    return out;
}

// The grids' rows below the heading, by their names in column 0.
const QStringList kParameterNames = {
    "Rтепловое", "Tперепад", "Tпоправка",  "Давление",    "Диаметр",   "Коеф скорости", "A",
    "B",         "N",        "Начало сут", "Уров сброса", "Плотность", "Min скорость"};
const QStringList kCompositionNames = {
    "Воздух",   "Метан",    "Пропан",   "Этан",      "Водород",   "Угл.газ",   "Окись угл.",
    "Азот",     "Пар воды", "н-Бутана", "н-Пентана", "н-Гексана", "н-Гептана", "н-Октана",
    "н-Нонана", "н-Декана", "Этилена",  "Пропилена", "Бутены",    "Остаток"};
// The meter's composition index shown in each row: the remainder (index 8) comes last.
constexpr std::array<std::size_t, 20> kCompositionIndexOfRow = {
    0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 8};

QStringList Named(const QStringList& names, const QStringList& values) {
    QStringList out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        out << names[i] + QLatin1Char('=') + values.value(i);
    }
    return out;
}

// "name=value" for each row of a grid below its heading.
QStringList Rows(const deln::StringGrid& grid) {
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r) {
        out << grid.cell(0, r) + QLatin1Char('=') + grid.cell(1, r);
    }
    return out;
}

// Types into the value cell of the row with this name, as the engineer does.
bool SetValue(deln::StringGrid& grid, const QString& name, const QString& text) {
    return e2e::TypeValue(grid, name, text);
}

QStringList ParametersShown(const TForm1& f) {
    return Rows(*f.StringGrid3);
}
QStringList CompositionShown(const TForm1& f) {
    return Rows(*f.StringGrid1);
}
// Hours, minutes, seconds, day, month, year.
QStringList ClockShown(const TForm1& f) {
    return {f.Edit23->text(), f.Edit24->text(), f.Edit25->text(),
            f.Edit26->text(), f.Edit28->text(), f.Edit29->text()};
}
QStringList FlowsShown(const TForm1& f) {
    return {f.Edit13->text(), f.Edit14->text(), f.Edit15->text()};
}

QStringList ParametersOf(const deln::sim::RegisterBank& b) {
    const QString notRead = QStringLiteral("Неизвестно");  // no register fills "Уров сброса"
    return Named(kParameterNames,
                 {Real(b.thermalResistance), Real(deln::RoundUpHundredths(b.tempDrop)),
                  Real(deln::RoundUpThousandths(b.tempCorrection)), Real(b.pressure),
                  QString::number(b.pipeDiameter), Real(b.speedCoefficient),
                  Real(b.coefficients[0]), Real(b.coefficients[1]), Real(b.coefficients[2]),
                  QString::number(b.dayStart), notRead, Real(b.density), Real(b.lowerSpeedLimit)});
}

QStringList CompositionOf(const deln::sim::RegisterBank& b) {
    QStringList values;
    for (std::size_t index : kCompositionIndexOfRow) {
        values << Real(b.composition[index]);
    }
    return Named(kCompositionNames, values);
}

QStringList StartParameters() {
    return Named(kParameterNames,
                 QStringList(kParameterNames.size(), QStringLiteral("Неизвестно")));
}
QStringList StartComposition() {
    return Named(kCompositionNames, QStringList(kCompositionNames.size(), QStringLiteral("0%")));
}

deln::ClockBytes LocalClock(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return deln::ClockFromTm(local);
}

// The clock edits show the meter's clock as it was at some second between `from` and `to`
// (the meter's clock starts from the PC's).
bool ClockShownWithin(const QStringList& shown, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t) {
        const deln::ClockBytes c = LocalClock(t);
        const QStringList expected = {QString::number(c[2]), QString::number(c[1]),
                                      QString::number(c[0]), QString::number(c[3]),
                                      QString::number(c[4]), QString::number(c[5] % 100)};
        if (shown == expected) {
            return true;
        }
    }
    return false;
}

// The clock write carries the PC's local time of some second between `from` and `to`.
bool ClockWriteWithin(const QByteArray& frame, std::time_t from, std::time_t to) {
    for (std::time_t t = from; t <= to; ++t) {
        const deln::ClockBytes c = LocalClock(t);
        if (frame == Frame(1, deln::Command::Write, 25, e2e::ToQt(c))) {
            return true;
        }
    }
    return false;
}

// Flows written by the reply decoding: numbers, not the start texts, the rate above 0.
bool FlowsFilled(const QStringList& flows) {
    try {
        for (const QString& text : flows) {
            if (text == QStringLiteral("0,0")) {
                return false;
            }
            deln::TextToDecimal(text.toStdString(), ",");
        }
        return deln::TextToDecimal(flows[0].toStdString(), ",") > 0;
    } catch (const deln::ConversionError&) {
        return false;
    }
}

bool Positive(const QString& text) {
    try {
        return deln::TextToDecimal(text.toStdString(), ",") > 0;
    } catch (const deln::ConversionError&) {
        return false;
    }
}

}  // namespace

class MeterSessionTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Session> session_;
    bool meterKilled_ = false;

    bool start(const QStringList& faults, std::uint8_t device, QString& error) {
        session_ = std::make_unique<Session>();
        meterKilled_ = false;
        return session_->start(faults, device, error);
    }

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The simulator must end cleanly: no crash, no sanitizer report.
    void cleanup() { EndSession(session_, meterKilled_); }

    // F1: exactly the twelve requests of the read-all list, and the meter's replies in the
    // window; replies that fail their checksum change nothing.
    void readAll_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("answers");  // false: no reply passes its checksum

        QTest::newRow("meter answers") << QStringList{} << 1 << true;
        QTest::newRow("noise, replies in 3-byte pieces")
            << QStringList{"--noise", "--split", "3"} << 1 << true;
        QTest::newRow("device number 2 in Edit12") << QStringList{} << 2 << true;
        QTest::newRow("every checksum wrong, noise")
            << QStringList{"--bad-checksum", "1", "--noise"} << 1 << false;
    }
    void readAll() {
        QFETCH(QStringList, faults);
        QFETCH(int, device);
        QFETCH(bool, answers);
        const auto number = static_cast<std::uint8_t>(device);
        QString error;
        QVERIFY2(start(faults, number, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        f.Edit12->setText(QString::number(device));
        s.press(Qt::Key_F1);
        // The replies are handled only after the command, so the first pass's caption has
        // the zeros of a meter not yet heard from.
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QCOMPARE(f.GroupBox2->title(), Identity(0, 0, 0));

        // A request of the test's own: whatever the pass sent lies before it on the line.
        QVERIFY(f.SendFrame(deln::Command::Read, kIgnoredRead, f.ComPort1, nullptr, 0));
        QVERIFY2(s.waitRequests(13), qPrintable(Registers(s.sim.requests())));
        QList<QByteArray> expected;
        for (std::uint8_t reg : kReadAll) {
            expected << Frame(number, deln::Command::Read, reg);
        }
        expected << Frame(number, deln::Command::Read, kIgnoredRead);
        QCOMPARE(s.sim.requests(), expected);

        QVERIFY(s.waitAnswered());
        const std::time_t now = std::time(nullptr);
        if (answers) {
            QCOMPARE(ParametersShown(f), ParametersOf(s.bank()));
            QCOMPARE(CompositionShown(f), CompositionOf(s.bank()));
            QVERIFY2(ClockShownWithin(ClockShown(f), s.started - 2, now + 2),
                     qPrintable(ClockShown(f).join(' ')));
            QVERIFY2(FlowsFilled(FlowsShown(f)), qPrintable(FlowsShown(f).join(' ')));
        } else {
            QCOMPARE(ParametersShown(f), StartParameters());
            QCOMPARE(CompositionShown(f), StartComposition());
            QCOMPARE(ClockShown(f), QStringList(6, QStringLiteral("00")));
            QCOMPARE(FlowsShown(f), QStringList(3, QStringLiteral("0,0")));
        }

        // The second pass shows the identity the meter gave in the first.
        s.press(Qt::Key_F1);
        const deln::sim::RegisterBank& b = s.bank();
        QCOMPARE(
            f.GroupBox2->title(),
            answers ? Identity(b.serialNumber, b.versionMajor, b.versionMinor) : Identity(0, 0, 0));
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QCOMPARE(s.messages, QStringList{});
    }

    // --trace: F1's twelve request frames as the meter received them, in order, then the
    // replies, each with what the decoder made of it; a spoilt checksum is traced as dropped.
    void traceOfReadAll() {
        QString error;
        QVERIFY2(start({"--bad-checksum", "0.5", "--seed", "3"}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("line.txt"));
        f.SetTrace(std::make_unique<deln::TraceFile>(path.toStdString()));

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        f.SetTrace(nullptr);  // closed: everything is in the file

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> sent;
        QStringList notes;
        const QString port = f.ComPort1->name();
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty()) {
                continue;
            }
            const auto r = deln::ParseTraceLine(line.toStdString());
            QVERIFY2(r.has_value(), line.constData());
            QCOMPARE(QString::fromStdString(r->port), port);
            if (r->direction == "TX") {
                QVERIFY2(notes.isEmpty(), "a request after the replies");
                QCOMPARE(r->note, std::string());
                sent << e2e::ToQt(r->bytes);
            } else {
                QCOMPARE(r->direction, std::string("RX"));
                QVERIFY(r->bytes.size() > 20);
                notes << QString::fromStdString(r->note);
            }
        }
        QCOMPARE(sent, s.sim.requests());
        QCOMPARE(sent.size(), 12);
        QVERIFY2(notes.size() >= 12, qPrintable(notes.join('|')));
        const qsizetype dropped = notes.filter(QStringLiteral("dropped: bad checksum")).size();
        const qsizetype decoded =
            notes.filter(QRegularExpression(QStringLiteral("^reg \\d+"))).size();
        QVERIFY2(dropped > 0 && decoded > 0, qPrintable(notes.join('|')));
        QCOMPARE(dropped + decoded, notes.size());
        for (const QString& note : notes.filter(QStringLiteral("reg 9:"))) {
            QCOMPARE(note, QStringLiteral("reg 9: %1").arg(s.bank().pipeDiameter));
        }
    }

    // "Цикл": each tick asks for 52, 25 and 10; the clock on screen runs with the meter's.
    void poll() {
        QString error;
        QVERIFY2(start({}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        const QStringList clockRead = ClockShown(f);
        QCOMPARE(f.Edit7->text(), QStringLiteral("0,0"));  // no last point before the polls

        Session::click(f.CheckBox1);
        QVERIFY(f.CheckBox1->isChecked());
        QVERIFY2(s.waitRequests(12 + 2 * 3), qPrintable(Registers(s.sim.requests())));
        const QList<QByteArray> polls = s.sim.requests().mid(12);
        for (qsizetype i = 0; i < polls.size(); ++i) {
            const auto reg = kPoll[static_cast<std::size_t>(i % 3)];
            QVERIFY2(polls[i] == Frame(1, deln::Command::Read, reg),
                     qPrintable(QStringLiteral("poll requests: ") + Registers(polls)));
        }

        QTRY_VERIFY_WITH_TIMEOUT(ClockShown(f) != clockRead, kWaitMs);
        QVERIFY2(ClockShownWithin(ClockShown(f), s.started - 2, std::time(nullptr) + 2),
                 qPrintable(ClockShown(f).join(' ')));
        QVERIFY2(Positive(f.Edit7->text()), qPrintable(f.Edit7->text()));  // speed, register 52
        QVERIFY(FlowsFilled(FlowsShown(f)));
        QCOMPARE(f.Edit1->text(), kLinkOk);
        QCOMPARE(s.messages, QStringList{});
    }

    // Ctrl+F1 after editing the grid: the seven groups and the clock in their order, byte for
    // byte, and the next F1 reads the new values back from the meter.
    void parameterWrite() {
        QString error;
        QVERIFY2(start({}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;
        const deln::sim::RegisterBank& b = s.bank();

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QCOMPARE(ParametersShown(f), ParametersOf(b));

        QVERIFY(SetValue(*f.StringGrid3, QStringLiteral("Диаметр"), QStringLiteral("150")));
        QVERIFY(SetValue(*f.StringGrid3, QStringLiteral("Min скорость"), QStringLiteral("10")));
        QVERIFY(SetValue(*f.StringGrid3, QStringLiteral("Коеф скорости"), QStringLiteral("5")));
        const std::time_t from = std::time(nullptr);
        s.press(Qt::Key_F1, Qt::ControlModifier);
        const std::time_t to = std::time(nullptr);
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(!f.CheckBox1->isChecked());

        QVERIFY2(s.waitRequests(12 + 8), qPrintable(Registers(s.sim.requests())));
        const QList<QByteArray> writes = s.sim.requests().mid(12);
        QCOMPARE(Registers(writes), QStringLiteral("9 17 53 50 21 20 25 24"));
        using deln::Command;
        QCOMPARE(writes[0], Frame(1, Command::Write, 9, QByteArray::fromHex("9600")));
        QCOMPARE(writes[1],
                 Frame(1, Command::Write, 17,
                       Raw(b.coefficients[0]) + Raw(b.coefficients[1]) + Raw(b.coefficients[2])));
        QCOMPARE(writes[2], Frame(1, Command::Write, 53, QByteArray::fromHex("00002041")));
        QCOMPARE(writes[3], Frame(1, Command::Write, 50, QByteArray::fromHex("0000A040")));
        QCOMPARE(writes[4], Frame(1, Command::Write, 21, Raw(b.dayStart)));
        QCOMPARE(writes[5], Frame(1, Command::Write, 20, Raw(b.density)));
        QCOMPARE(writes[6].size(), deln::kFrameOverhead + 7);
        QVERIFY2(ClockWriteWithin(writes[6], from, to), writes[6].toHex(' ').constData());
        QCOMPARE(writes[7], Frame(1, Command::Write, 24));

        // The meter's echoes of the writes are handled before the next read starts.
        QVERIFY(s.waitAnswered());
        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12 + 8 + 12));
        QVERIFY(s.waitAnswered());
        deln::sim::RegisterBank written = b;
        written.pipeDiameter = 150;
        written.lowerSpeedLimit = 10;
        written.speedCoefficient = 5;
        QCOMPARE(ParametersShown(f), ParametersOf(written));
        QCOMPARE(s.messages, QStringList{});
    }

    // The meter goes away while "Цикл" polls (a pulled adapter): the poll stops with
    // "Сбой связи" and exactly one message, however many ticks follow.
    void meterVanishesWhilePolling() {
        QString error;
        QVERIFY2(start({}, 1, error), qPrintable(error));
        Session& s = *session_;
        TForm1& f = *s.form;

        s.press(Qt::Key_F1);
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        Session::click(f.CheckBox1);
        QVERIFY2(s.waitRequests(12 + 3), qPrintable(Registers(s.sim.requests())));

        s.sim.kill();
        meterKilled_ = true;
        QTRY_COMPARE_WITH_TIMEOUT(f.Edit1->text(), QString::fromUtf8(deln::text::kLinkFailed),
                                  kWaitMs);
        QVERIFY(!f.CheckBox1->isChecked());
        QVERIFY(!f.ComPort1->isOpen());
        QCOMPARE(ParametersShown(f), StartParameters());
        QTRY_COMPARE_WITH_TIMEOUT(s.messages.size(), 1, kWaitMs);

        QSignalSpy ticks(f.Timer1, &QTimer::timeout);
        QVERIFY(
            QTest::qWaitFor([&] { return ticks.count() >= 3 || !f.Timer1->isActive(); }, kWaitMs));
        QCOMPARE(s.messages.size(), 1);
        QVERIFY2(s.messages[0].contains(f.ComPort1->name()), qPrintable(s.messages[0]));
    }
};

QTEST_MAIN(MeterSessionTest)
#include "meter_session_test.moc"
