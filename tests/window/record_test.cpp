// The calibration report as a record of what the meter holds: its parameters are the values the
// meter last reported, and an edit typed or applied but not written is listed apart, under
// "Не записано в прибор", with the meter's value beside it. The file saved and the report the
// window gathers say the same.

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/widgets/string_grid.h"
#include "calibration_window.h"
#include "link/registers.h"
#include "support.h"

using calibration_support::CalibrationWindow;
using calibration_support::Factor;
using testing_support::Float;
using testing_support::Framed;
using testing_support::HoldCell;
using testing_support::ReplyContent;
using testing_support::TypeCell;

namespace {

namespace row = deln::param_row;

const QDateTime kWhen(QDate(2026, 12, 16), QTime(10, 30));
const QString kCoefficientName = QStringLiteral("Коеф скорости");
// The coefficient the meter holds before the calibration: exact in binary, so its text is too.
constexpr float kHeld = 1.0625F;
const QString kHeldText = QStringLiteral("1,0625");
const QString kPendingHeading = QStringLiteral("Не записано в прибор");
const QString kPendingTitles = QStringLiteral("Параметр;В приборе;Не записано");

// The meter's reply carrying the speed coefficient, to a read or to a write alike.
QByteArray CoefficientReply(float value) {
    return Framed(ReplyContent(deln::reg::kSpeedCoefficient, Float(value)));
}

// The report saved as CSV, as its lines.
QStringList SavedLines(const TForm1& f) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    f.SaveReport(path, kWhen);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<no report at %1>").arg(path)};
    }
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}

// The lines under the heading `heading` up to the next empty line; none when there is no such
// heading.
QStringList Section(const QStringList& lines, const QString& heading) {
    const qsizetype at = lines.indexOf(heading);
    if (at < 0) {
        return {};
    }
    QStringList out;
    for (qsizetype i = at + 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        out << lines[i];
    }
    return out;
}

QStringList ParameterSection(const QStringList& lines) {
    return Section(lines, QStringLiteral("Параметры прибора"));
}

// The value the report's parameters give the row named `name`.
QString ParameterOf(const deln::CalibrationReport& report, const QString& name) {
    for (const auto& [n, value] : report.parameters) {
        if (QString::fromStdString(n) == name) {
            return QString::fromStdString(value);
        }
    }
    return QStringLiteral("<no parameter %1>").arg(name);
}

// A pending row as the CSV shows it.
QString PendingLine(const deln::PendingReportRow& p) {
    return QString::fromStdString(p.name + ";" + p.meterValue + ";" + p.pendingValue);
}

QStringList PendingLines(const deln::CalibrationReport& report) {
    QStringList out;
    for (const deln::PendingReportRow& p : report.pending) {
        out << PendingLine(p);
    }
    return out;
}

// The worked calibration with the meter holding kHeld, read from it as F1 reads it; the
// analysis run.
struct HeldCoefficientWindow : CalibrationWindow {
    HeldCoefficientWindow() {
        port1->inject(CoefficientReply(kHeld));
        QCoreApplication::processEvents();
        captureAll();
        form->N23->trigger();
    }
};

}  // namespace

class RecordTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // "Применить коэффициент": the record keeps the meter's coefficient among the parameters
    // and lists the suggestion apart; once the meter has echoed the write, and again after a
    // read, the new value is the meter's and nothing waits.
    void appliedThenWritten() {
        HeldCoefficientWindow w;
        TForm1& f = *w.form;
        QCOMPARE(f.DeviceRecord.speedCoefficient, kHeld);
        f.ApplyCoefficient->click();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        const QString applied = f.StringGrid3->cell(1, row::kSpeedCoefficient);
        bool number = false;
        QCOMPARE(QLocale().toFloat(applied, &number),
                 static_cast<float>(static_cast<double>(kHeld) * Factor()));
        QVERIFY(number);
        QVERIFY(applied != kHeldText);

        const QStringList lines = SavedLines(f);
        const QStringList parameters = ParameterSection(lines);
        QVERIFY2(parameters.contains(kCoefficientName + ";" + kHeldText),
                 qPrintable(parameters.join('|')));
        QVERIFY2(!parameters.contains(kCoefficientName + ";" + applied),
                 qPrintable(parameters.join('|')));
        const QStringList pending = Section(lines, kPendingHeading);
        QCOMPARE(pending,
                 (QStringList{kPendingTitles, kCoefficientName + ";" + kHeldText + ";" + applied}));
        // The section follows the parameters, before the composition.
        QVERIFY(lines.indexOf(kPendingHeading) >
                lines.indexOf(QStringLiteral("Параметры прибора")));
        QVERIFY(lines.indexOf(kPendingHeading) < lines.indexOf(QStringLiteral("Состав газа, %")));

        const deln::CalibrationReport report = f.Report(kWhen);
        QCOMPARE(ParameterOf(report, kCoefficientName), kHeldText);
        QCOMPARE(PendingLines(report),
                 QStringList{kCoefficientName + ";" + kHeldText + ";" + applied});

        // The new value is the meter's and nothing waits.
        const auto written = [&] {
            const QStringList saved = SavedLines(f);
            const QStringList held = ParameterSection(saved);
            QVERIFY2(held.contains(kCoefficientName + ";" + applied), qPrintable(held.join('|')));
            QVERIFY2(!saved.join('|').contains(QStringLiteral("Не записано")),
                     qPrintable(saved.join('|')));
            const deln::CalibrationReport now = f.Report(kWhen);
            QCOMPARE(ParameterOf(now, kCoefficientName), applied);
            QCOMPARE(PendingLines(now), QStringList{});
        };
        // Register 50 asked for after the edit (as Ctrl+F1 does), and the meter's reply: only a
        // reply to a request made after an edit takes the edit away.
        const float value = QLocale().toFloat(applied);
        QVERIFY(
            f.SendFrame(deln::Command::Read, deln::reg::kSpeedCoefficient, f.ComPort1, nullptr, 0));
        w.port1->inject(CoefficientReply(value));
        QCoreApplication::processEvents();
        QCOMPARE(f.DeviceRecord.speedCoefficient, value);
        written();
        if (QTest::currentTestFailed()) {
            return;
        }

        // F1: the grids start over, and the meter's reply to the read fills the row again.
        f.N18->trigger();
        QCOMPARE(ParameterOf(f.Report(kWhen), kCoefficientName), QString::fromUtf8(deln::kNotRead));
        w.port1->inject(CoefficientReply(value));
        QCoreApplication::processEvents();
        written();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
    }

    // An edit typed into the grid is no value of the meter's: it stays out of the parameters and
    // shows under "Не записано в прибор" with what the meter holds, or "Неизвестно" where the
    // meter has not been read. The held text typed back is no edit.
    void typed_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("held");  // empty: the meter has not reported the row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inMeter");  // what the parameters say
        QTest::addColumn<QStringList>("pending");
        QTest::newRow("over a held value")
            << row::kDiameter << "Диаметр"
            << "200"
            << "150"
            << "200" << QStringList{kPendingTitles, "Диаметр;200;150"};
        QTest::newRow("the coefficient typed")
            << row::kSpeedCoefficient << kCoefficientName << kHeldText << "1,1" << kHeldText
            << QStringList{kPendingTitles, kCoefficientName + ";" + kHeldText + ";1,1"};
        QTest::newRow("a row the meter has not reported")
            << row::kDensity << "Плотность"
            << ""
            << "1,25"
            << "Неизвестно" << QStringList{kPendingTitles, "Плотность;Неизвестно;1,25"};
        QTest::newRow("the held value typed back") << row::kDiameter << "Диаметр"
                                                   << "200"
                                                   << "200"
                                                   << "200" << QStringList{};
    }
    void typed() {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(QString, inMeter);
        QFETCH(QStringList, pending);
        HeldCoefficientWindow w;
        TForm1& f = *w.form;
        QCOMPARE(f.StringGrid3->cell(0, row), name);
        if (!held.isEmpty()) {
            HoldCell(f, deln::Grid::Parameters, row, held);
        }
        TypeCell(f, deln::Grid::Parameters, row, typed);
        QCOMPARE(f.StringGrid3->cell(1, row), typed);  // the grid shows the edit

        const QStringList lines = SavedLines(f);
        const QStringList parameters = ParameterSection(lines);
        QVERIFY2(parameters.contains(name + ";" + inMeter), qPrintable(parameters.join('|')));
        if (typed != inMeter) {
            QVERIFY2(!parameters.contains(name + ";" + typed), qPrintable(parameters.join('|')));
        }
        QCOMPARE(Section(lines, kPendingHeading), pending);
        const deln::CalibrationReport report = f.Report(kWhen);
        QCOMPARE(ParameterOf(report, name), inMeter);
        QCOMPARE(PendingLines(report), pending.mid(1));
    }

    // A share of the composition typed: the composition keeps the meter's share, the typed one
    // waits apart with the parameters' edits.
    void typedShare() {
        HeldCoefficientWindow w;
        TForm1& f = *w.form;
        const int methane = 2;
        QCOMPARE(f.StringGrid1->cell(0, methane), QStringLiteral("Метан"));
        TypeCell(f, deln::Grid::Composition, methane, QStringLiteral("5"));
        QCOMPARE(f.StringGrid1->cell(1, methane), QStringLiteral("5"));
        const QStringList lines = SavedLines(f);
        const QStringList composition = Section(lines, QStringLiteral("Состав газа, %"));
        QVERIFY2(composition.contains(QStringLiteral("Метан;0")),
                 qPrintable(composition.join('|')));
        QVERIFY2(!composition.contains(QStringLiteral("Метан;5")),
                 qPrintable(composition.join('|')));
        QCOMPARE(Section(lines, kPendingHeading), (QStringList{kPendingTitles, "Метан;0;5"}));
    }

    // Typed and applied edits together, in the grid's row order; the applied one typed over
    // is listed once, with the typed value.
    void typedAndApplied() {
        HeldCoefficientWindow w;
        TForm1& f = *w.form;
        HoldCell(f, deln::Grid::Parameters, row::kDiameter, QStringLiteral("200"));
        f.ApplyCoefficient->click();
        const QString applied = f.StringGrid3->cell(1, row::kSpeedCoefficient);
        TypeCell(f, deln::Grid::Parameters, row::kDiameter, QStringLiteral("150"));
        QCOMPARE(Section(SavedLines(f), kPendingHeading),
                 (QStringList{kPendingTitles, "Диаметр;200;150",
                              kCoefficientName + ";" + kHeldText + ";" + applied}));

        TypeCell(f, deln::Grid::Parameters, row::kSpeedCoefficient, QStringLiteral("1,2"));
        const QStringList lines = SavedLines(f);
        QCOMPARE(Section(lines, kPendingHeading),
                 (QStringList{kPendingTitles, "Диаметр;200;150",
                              kCoefficientName + ";" + kHeldText + ";1,2"}));
        QVERIFY2(ParameterSection(lines).contains(kCoefficientName + ";" + kHeldText),
                 qPrintable(ParameterSection(lines).join('|')));
    }
};

QTEST_MAIN(RecordTest)
#include "record_test.moc"
