// The calibration report on the simulated stand states what the meter holds. Five points and the
// analysis (Ctrl+E), the suggested coefficient applied ("Применить коэффициент"): the saved report
// gives the meter's coefficient among the parameters and the suggestion apart, under "Не записано
// в прибор". Written (Ctrl+F1, the frame on the wire carrying the suggestion) and read again (F1),
// the suggestion is the meter's value and nothing waits.

#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "app/widgets/string_grid.h"
#include "link/frame.h"
#include "link/registers.h"
#include "meter_session.h"
#include "stand_captures.h"

using e2e::kWaitMs;
using e2e::Session;

namespace {

const QString kCoefficientName = QStringLiteral("Коеф скорости");
const QString kParameters = QStringLiteral("Параметры прибора");
const QString kPending = QStringLiteral("Не записано в прибор");

// The report the window saves now, as its lines.
QStringList SavedLines(const TForm1& f) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    f.SaveReport(path, QDateTime::currentDateTime());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<no report at %1>").arg(path)};
    }
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

// The lines under `heading` up to the next empty line; none without the heading.
QStringList Section(const QStringList& lines, const QString& heading) {
    const qsizetype at = lines.indexOf(heading);
    QStringList out;
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
        out << lines[i];
    }
    return out;
}

// The value of the coefficient's line among the parameters; a marker text when there is none.
QString HeldCoefficient(const QStringList& lines) {
    const QString prefix = kCoefficientName + ";";
    for (const QString& line : Section(lines, kParameters)) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size());
        }
    }
    return QStringLiteral("<no line %1>").arg(kCoefficientName);
}

QByteArray FloatBytes(float value) {
    QByteArray out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);  // little-endian, as the meter
    return out;
}

// The write frames of register 50 among `frames`.
QList<QByteArray> CoefficientWrites(const QList<QByteArray>& frames) {
    QList<QByteArray> out;
    for (const QByteArray& frame : frames) {
        if (frame.size() > deln::kFrameRegister &&
            static_cast<std::uint8_t>(frame[deln::kFrameCommand]) ==
                static_cast<std::uint8_t>(deln::Command::Write) &&
            static_cast<std::uint8_t>(frame[deln::kFrameRegister]) ==
                deln::reg::kSpeedCoefficient) {
            out << frame;
        }
    }
    return out;
}

}  // namespace

class RecordTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void heldAndPending() {
        Session s;
        QString error;
        QVERIFY2(e2e::StartOnStand(s, error), qPrintable(error));
        TForm1& f = *s.form;
        e2e::StandCaptures stand(s);
        QVERIFY(s.sim.waitLine(e2e::StationLine(0)));

        s.press(Qt::Key_C, Qt::ControlModifier);  // both meters: connect and read
        QVERIFY(s.waitRequests(12));
        QVERIFY(s.waitAnswered());
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, 1.0F, kWaitMs);
        QVERIFY(stand.fivePoints());
        s.press(Qt::Key_E, Qt::ControlModifier);  // the analysis
        QCOMPARE(s.messages, QStringList{});

        // Applied, not written: the meter's 1 among the parameters, the suggestion apart.
        QVERIFY(f.ApplyCoefficient->isEnabled());
        f.ApplyCoefficient->click();
        const QString applied = f.StringGrid3->cell(1, deln::param_row::kSpeedCoefficient);
        bool number = false;
        const float suggested = QLocale().toFloat(applied, &number);
        QVERIFY2(number && suggested != 1.0F, qPrintable(applied));
        QStringList lines = SavedLines(f);
        const QString held = HeldCoefficient(lines);
        QCOMPARE(QLocale().toFloat(held, &number), 1.0F);
        QVERIFY2(number, qPrintable(held));
        QCOMPARE(Section(lines, kPending),
                 (QStringList{QStringLiteral("Параметр;В приборе;Не записано"),
                              kCoefficientName + ";" + held + ";" + applied}));

        // Ctrl+F1: the frame of register 50 carries the suggestion, and the meter takes it.
        const qsizetype sent = s.sim.requests().size();
        s.press(Qt::Key_F1, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, suggested, kWaitMs);
        QVERIFY(s.waitAnswered());
        QCOMPARE(s.messages, QStringList{});
        QCOMPARE(CoefficientWrites(s.sim.requests().mid(sent)),
                 QList<QByteArray>{e2e::Frame(1, deln::Command::Write, deln::reg::kSpeedCoefficient,
                                              FloatBytes(suggested))});
        // The meter's reply to the write is its value now.
        lines = SavedLines(f);
        QCOMPARE(HeldCoefficient(lines), applied);
        QCOMPARE(Section(lines, kPending), QStringList{});

        // F1: read again, the suggestion is what the meter holds and nothing waits.
        f.DeviceRecord.speedCoefficient = 0;
        s.press(Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(f.DeviceRecord.speedCoefficient, suggested, kWaitMs);
        QVERIFY(s.waitAnswered());
        lines = SavedLines(f);
        QCOMPARE(HeldCoefficient(lines), applied);
        QVERIFY2(!lines.join('|').contains(QStringLiteral("Не записано")),
                 qPrintable(lines.join('|')));
        QCOMPARE(s.messages, QStringList{});
        QVERIFY(s.stop());
    }
};

QTEST_MAIN(RecordTest)
#include "record_test.moc"
