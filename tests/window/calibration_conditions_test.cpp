// The conditions of a calibration's points in the window: the dialog and its refusals, the
// conditions remembered, a capture that averages repeated readings and one that waits for the
// flow (and Esc giving it up), the decision rule switched in the view, and the run after an
// adjustment, offered only once the meter holds the suggested coefficient.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/calibration/capture_control.h"
#include "app/dialogs/conditions_dialog.h"
#include "app/widgets/string_grid.h"
#include "calib/report.h"
#include "calibration_window.h"
#include "service/session/calibration_session.h"
#include "service/session/session.h"
#include "support.h"

using calibration_support::CalibrationWindow;
using calibration_support::Factor;
using calibration_support::kDevice;
using calibration_support::kReference;
using calibration_support::LastPoint;
using calibration_support::Reading;
using testing_support::Float;
using testing_support::Framed;
using testing_support::ReplyContent;

namespace {

constexpr int kVerdictColumn = 8;
constexpr int kUColumn = 6;

deln::CalibrationSession& Calibration(TForm1& f) {
    return f.MeterSession().Calibration();
}

QString LabelText(const TForm1& f, const char* name) {
    const auto* label = f.findChild<QLabel*>(QLatin1String(name));
    return label != nullptr ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QStringList Column(const deln::StringGrid* grid, int column) {
    QStringList out;
    for (int k = 1; k <= 5; ++k) {
        out << grid->cell(column, k);
    }
    return out;
}

void SetConditions(TForm1& f, const std::function<void(deln::CaptureConditions&)>& change) {
    deln::CaptureConditions c = Calibration(f).Conditions();
    change(c);
    Calibration(f).SetConditions(c);
}

// Both meters answer a last-point request once.
void Answer(CalibrationWindow& w, const Reading& device, const Reading& reference) {
    w.port2->inject(LastPoint(reference));
    w.port1->inject(LastPoint(device));
    QCoreApplication::processEvents();
}

}  // namespace

class CalibrationConditionsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each field refuses what makes no sense with a message naming it; the dialog stays open and
    // the conditions it began with stay.
    void dialogRefuses_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString time = QStringLiteral("Время установления, с: введите число от 0 до 60");
        const QString tolerance =
            QStringLiteral("Допуск установления, %: введите число больше 0 и не больше 100");
        const QString readings =
            QStringLiteral("Отсчётов в точке: введите целое число от 1 до 100");
        const QString reference =
            QStringLiteral("Погрешность эталона, %: введите число больше 0 и не больше 100");
        QTest::newRow("letters in the time") << "SettlingTime"
                                             << "десять" << time;
        QTest::newRow("negative time") << "SettlingTime"
                                       << "-5" << time;
        QTest::newRow("zero tolerance") << "SettlingTolerance"
                                        << "0" << tolerance;
        QTest::newRow("zero readings") << "Readings"
                                       << "0" << readings;
        QTest::newRow("over 100 readings") << "Readings"
                                           << "101" << readings;
        QTest::newRow("negative reference") << "ReferenceError"
                                            << "-0,5" << reference;
        QTest::newRow("letters in the reference") << "ReferenceError"
                                                  << "abc" << reference;
    }
    void dialogRefuses() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        deln::ConditionsDialog dialog(deln::CaptureConditions{});
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>(field);
        QVERIFY(edit != nullptr);
        edit->setText(text);
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.message->text(), message);
        QVERIFY(dialog.message->isVisibleTo(&dialog));
    }

    // "Условия калибровки ..." opens the dialog with the conditions; OK puts what was typed into
    // the session, and into the settings file, from where the next run takes them.
    void conditionsRemembered() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("deln-setup.ini"));
        CalibrationWindow w;
        TForm1& f = *w.form;
        QCOMPARE(f.Capture().Remember(std::make_unique<QSettings>(file, QSettings::IniFormat)),
                 QString());
        QCOMPARE(Calibration(f).Conditions(), deln::CaptureConditions{});
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<deln::ConditionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->settlingTime->text(), QStringLiteral("0"));
            QCOMPARE(dialog->readings->text(), QStringLiteral("1"));
            dialog->settlingTime->setText(QStringLiteral("10"));
            dialog->settlingTolerance->setText(QStringLiteral("0,5"));
            dialog->readings->setText(QStringLiteral("5"));
            dialog->referenceError->setText(QStringLiteral("0,25"));
            dialog->accept();
        });
        f.ConditionsItem->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        deln::CaptureConditions expected;
        expected.settlingTime = 10;
        expected.settlingTolerance = 0.5;
        expected.readings = 5;
        expected.referenceError = 0.25;
        QCOMPARE(Calibration(f).Conditions(), expected);
        // The rule is remembered with them.
        auto* rule = f.findChild<QComboBox*>(QStringLiteral("DecisionRule"));
        QVERIFY(rule != nullptr);
        rule->setCurrentIndex(1);
        expected.rule = deln::DecisionRule::kGuardBand;
        QCOMPARE(Calibration(f).Conditions(), expected);

        CalibrationWindow next;
        QCOMPARE(
            next.form->Capture().Remember(std::make_unique<QSettings>(file, QSettings::IniFormat)),
            QString());
        QCOMPARE(Calibration(*next.form).Conditions(), expected);
        QCOMPARE(next.form->findChild<QComboBox*>(QStringLiteral("DecisionRule"))->currentIndex(),
                 1);

        // An entry that makes no sense keeps its default and is named.
        {
            QSettings edited(file, QSettings::IniFormat);
            edited.setValue(QStringLiteral("calibration/readings"), QStringLiteral("500"));
        }
        CalibrationWindow third;
        const QString problem =
            third.form->Capture().Remember(std::make_unique<QSettings>(file, QSettings::IniFormat));
        QVERIFY2(problem.contains(QStringLiteral("calibration/readings")), qPrintable(problem));
        QCOMPARE(Calibration(*third.form).Conditions().readings, 1);
        QCOMPARE(Calibration(*third.form).Conditions().settlingTime, 10.0);
    }

    // Three readings of each meter make the point: their mean goes into the table, and with a
    // stated reference error the point has its U.
    void meanOfRepeatedReadings() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        SetConditions(f, [](deln::CaptureConditions& c) {
            c.readings = 3;
            c.referenceError = 1;
        });
        f.N19->trigger();
        // Each meter is asked at once, then once a second.
        QCOMPARE(w.port1->writes.size(), 1);
        QCOMPARE(w.port2->writes.size(), 1);
        QCOMPARE(LabelText(f, "CaptureStatus"), QStringLiteral("Отсчёт 1 из 3"));
        Answer(w, {4.9F, 6, 0, 25}, {5.0F, 6, 20, 0});
        QCOMPARE(f.DeviceRecord.pointCount, 0);
        QCOMPARE(LabelText(f, "CaptureStatus"), QStringLiteral("Отсчёт 2 из 3"));
        f.N19->trigger();  // a second Ctrl+G while one runs changes nothing
        QCOMPARE(w.port1->writes.size(), 1);
        Answer(w, {5.0F, 6, 0, 25}, {5.0F, 6, 20, 0});
        Answer(w, {5.1F, 6, 0, 25}, {5.0F, 6, 20, 0});
        QCOMPARE(f.DeviceRecord.pointCount, 1);
        QCOMPARE(f.ReferenceRecord.pointCount, 1);
        QCOMPARE(f.CalibrationTable->cell(3, 1), QStringLiteral("5,000"));
        QCOMPARE(f.CalibrationTable->cell(5, 1), QStringLiteral("0,00"));
        // The device's s = 0,1 m/s over 3 readings of 5 m/s: 0,1/√3/5 = 1,155 %; the reference
        // 1/√3 = 0,577 %; U = 2·√(0,333 + 1,333 + resolutions) = 2,58 %.
        QCOMPARE(f.CalibrationTable->cell(kUColumn, 1), QStringLiteral("2,58"));
        QVERIFY(!Calibration(f).Capturing());
        QCOMPARE(f.N19->text(), QStringLiteral("Считать точку 2 из 5"));
    }

    // A settling time: Ctrl+G on a ramp waits, shows the wait, and Esc gives it up with no point;
    // once the flow has held, the next reading is the point; after a minute unsettled it gives up.
    void waitsForASettledFlow() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        double now = 100;
        Calibration(f).SetClock([&now] { return now; });
        SetConditions(f, [](deln::CaptureConditions& c) {
            c.settlingTime = 5;
            c.settlingTolerance = 0.5;
        });
        f.N19->trigger();
        QCOMPARE(LabelText(f, "CaptureStatus"),
                 QStringLiteral("Ожидание установления потока: 0 с из 60 (Esc — отказаться)"));
        for (int s = 0; s < 3; ++s) {
            now += 1;
            Answer(w, {2.0F + s, 6, 0, 25}, {2.0F + s, 6, 20, 0});
        }
        QCOMPARE(LabelText(f, "CaptureStatus"),
                 QStringLiteral("Ожидание установления потока: 3 с из 60 (Esc — отказаться)"));
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(LabelText(f, "CaptureStatus"), QStringLiteral("Снятие точки прервано"));
        QVERIFY(!Calibration(f).Capturing());

        f.N19->trigger();
        for (int s = 0; s <= 6; ++s) {
            now += 1;
            Answer(w, {8.1F, 6, 0, 25}, {8.0F, 6, 20, 0});
        }
        QCOMPARE(f.DeviceRecord.pointCount, 1);
        QCOMPARE(f.CalibrationTable->cell(1, 1), QStringLiteral("8,000"));
        QCOMPARE(LabelText(f, "CaptureStatus"), QStringLiteral("Поток установился"));

        f.N19->trigger();
        for (int s = 0; s < 61; ++s) {
            now += 1;
            Answer(w, {8.0F, 6, 0, 25}, {(s % 2) != 0 ? 8.0F : 8.2F, 6, 20, 0});
        }
        Calibration(f).CaptureTick();
        QCOMPARE(LabelText(f, "CaptureStatus"),
                 QStringLiteral("Точка не снята: поток не установился за 60 с"));
        QCOMPARE(f.DeviceRecord.pointCount, 1);
    }

    // The rule switched in the view judges the same points afresh: point 5 (-1,60 %) with
    // U = 1,15 % against 2 % is fit by simple acceptance and undecided under the guard band.
    void ruleSwitchChangesVerdicts() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        SetConditions(f, [](deln::CaptureConditions& c) { c.referenceError = 1; });
        w.captureAll();
        f.PermittedError->setText(QStringLiteral("2"));
        Q_EMIT f.PermittedError->editingFinished();
        const QString unfit = QStringLiteral("не годен");
        QCOMPARE(Column(f.CalibrationTable, kVerdictColumn),
                 (QStringList{unfit, unfit, unfit, unfit, QStringLiteral("годен")}));
        QCOMPARE(f.CalibrationTable->cell(kUColumn, 5), QStringLiteral("1,15"));
        auto* rule = f.findChild<QComboBox*>(QStringLiteral("DecisionRule"));
        QCOMPARE(rule->currentText(), QStringLiteral("простое принятие"));
        rule->setCurrentIndex(1);
        QCOMPARE(rule->currentText(), QStringLiteral("с защитной полосой"));
        QCOMPARE(Column(f.CalibrationTable, kVerdictColumn),
                 (QStringList{unfit, unfit, unfit, unfit, QStringLiteral("не определено")}));
        const deln::CalibrationReport report = f.Report(QDateTime::currentDateTime());
        QCOMPARE(report.conditions.front().second, std::string("с защитной полосой"));
        QCOMPARE(report.points[4][kVerdictColumn], std::string("не определено"));
    }

    // "Калибровка после регулировки" is offered only once the meter holds the suggested
    // coefficient; it keeps the first run as the one before and starts five new points, and the
    // record's verdict is the one after.
    void asLeftOnlyAfterTheCoefficientIsWritten() {
        CalibrationWindow w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        w.captureAll();
        f.PermittedError->setText(QStringLiteral("2"));
        Q_EMIT f.PermittedError->editingFinished();
        QVERIFY(!f.ItemEnabled(f.AsLeftItem));
        f.ApplyCoefficient->click();
        QVERIFY(!f.ItemEnabled(f.AsLeftItem));  // in the cell, not in the meter
        const auto suggested = static_cast<float>(Factor());
        w.port1->inject(Framed(ReplyContent(50, Float(suggested * 2))));
        QCoreApplication::processEvents();
        QVERIFY(!f.ItemEnabled(f.AsLeftItem));  // the meter holds another value
        w.port1->inject(Framed(ReplyContent(50, Float(suggested))));
        QCoreApplication::processEvents();
        QVERIFY(f.ItemEnabled(f.AsLeftItem));
        QCOMPARE(LabelText(f, "RunCaption"), QStringLiteral("Калибровка до регулировки"));
        const QStringList before = Column(f.CalibrationTable, 5);

        f.AsLeftItem->trigger();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        QVERIFY(!f.ItemEnabled(f.AsLeftItem));
        QCOMPARE(LabelText(f, "RunCaption"), QStringLiteral("Калибровка после регулировки"));
        QCOMPARE(f.N19->text(), QStringLiteral("Считать точку 1 из 5"));
        QCOMPARE(Column(f.CalibrationTable, 5), (QStringList{"", "", "", "", ""}));
        auto* asFound = f.findChild<deln::StringGrid*>(QStringLiteral("AsFoundTable"));
        QVERIFY(asFound != nullptr);
        QCOMPARE(Column(asFound, 1), before);
        QVERIFY(asFound->isVisibleTo(&f));
        QVERIFY(!f.CorrectionTable->isVisibleTo(&f));
        QCOMPARE(LabelText(f, "CorrectedVerdict"),
                 QStringLiteral("До регулировки: Прибор не годен"));

        // Five points after: the device now reads within 1 %.
        for (int k = 0; k < 5; ++k) {
            Reading device = kReference[k];
            device.speed *= 1.01F;
            w.capture(device, kReference[k]);
        }
        QCOMPARE(LabelText(f, "DeviceVerdict"), QStringLiteral("Прибор годен"));
        const deln::CalibrationReport report = f.Report(QDateTime::currentDateTime());
        QVERIFY(report.asFound.has_value());
        QCOMPARE(report.asFound->verdict, std::string("Прибор не годен"));
        QCOMPARE(report.verdict, std::string("Прибор годен"));
        const std::string csv = deln::ReportCsv(report, ",");
        QVERIFY(csv.find("Итоговое заключение;Прибор годен") != std::string::npos);
        // Starting the calibration over forgets the run before.
        f.N24->trigger();
        QVERIFY(!Calibration(f).AsFound().has_value());
        QCOMPARE(LabelText(f, "RunCaption"), QStringLiteral("Калибровка до регулировки"));
    }
};

QTEST_MAIN(CalibrationConditionsTest)
#include "calibration_conditions_test.moc"
