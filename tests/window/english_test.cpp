// The window in English: no Cyrillic letter in any caption, menu item, heading, label, cell,
// tooltip or spoken name of the window, nor in the messages of a read, a write and a calibration.
// The texts are not listed here: the test walks the widgets. Numbers keep the locale's decimal
// separator whatever the language.
//
// With DELN_WINDOW_SHOT=FILE set, the main window after F1 is saved there as a picture.

#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/calibration/report_printer.h"
#include "app/dialogs/about_window.h"
#include "app/dialogs/port_dialog.h"
#include "app/widgets/string_grid.h"
#include "calib/assessment.h"
#include "calib/report.h"
#include "cyrillic.h"
#include "link/registers.h"
#include "link/text_patterns.h"
#include "scan_dialog.h"
#include "service/port/line_passes.h"
#include "service/text/identity_caption.h"
#include "service/text/languages.h"
#include "service/text/texts.h"
#include "service/text/window_texts.h"
#include "support.h"
#include "trend/trend_texts.h"

using cyrillic::CyrillicTexts;
using cyrillic::HasCyrillic;
using testing_support::Bytes;
using testing_support::Float;
using testing_support::Framed;
using testing_support::ReplyContent;
using testing_support::TypeCell;
using testing_support::Window;

namespace {

// The device's answers to a read-all pass: identity, parameters, clock and flows.
QList<QByteArray> ReadAllReplies() {
    return {Framed(ReplyContent(1, Bytes({0xB7, 0x04}))),  // serial number 1207
            Framed(ReplyContent(2, Bytes({3, 4}))),        // version 3.4
            Framed(ReplyContent(9, Bytes({0xC8, 0x00}))),  // diameter 200
            Framed(ReplyContent(17, Float(1.5F) + Float(0.25F) + Float(3))),
            Framed(ReplyContent(20, Float(1.2F))),
            Framed(ReplyContent(21, Bytes({3, 0, 0, 0}))),
            Framed(ReplyContent(25, Bytes({9, 7, 14, 5, 2, 124, 5}))),
            Framed(ReplyContent(50, Float(1))),
            Framed(ReplyContent(53, Float(0.3F))),
            Framed(ReplyContent(10, Float(1) + Float(2) + Float(3) + QByteArray(9, '\0'))),
            Framed(ReplyContent(51, Float(1))),
            Framed(ReplyContent(32, Float(100)))};
}

// F1, and the meter answers.
void ReadDevice(Window& w) {
    w.form->N18->trigger();
    for (const QByteArray& reply : ReadAllReplies()) {
        w.port1->inject(reply);
    }
    QCoreApplication::processEvents();
}

QByteArray LastPoint(float speed, float overheat, float third, float fourth) {
    return Framed(ReplyContent(52, Float(speed) + Float(overheat) + Float(third) + Float(fourth)));
}

// Every marked pattern with arguments that plain code and the window's text tables hand up as a
// deln::MarkedText, from the lists they keep.
QStringList ListedPatterns() {
    QStringList patterns;
    const auto add = [&patterns](const auto& list) {
        for (const char* p : list) {
            patterns << QString::fromUtf8(p);
        }
    };
    add(deln::kLinkTextPatterns);
    add(deln::kCalibTextPatterns);
    add(deln::kIdentityTextPatterns);
    add(deln::text::kWindowTextPatterns);
    add(deln::kPassTextPatterns);
    add(deln::kTrendTextPatterns);
    return patterns;
}

// Every text marked with DELN_TR_NOOP in plain code and the window's text tables that has a
// placeholder, read from the sources, so a pattern missing from the lists is found.
QStringList MarkedPatternsInSources() {
    static const QRegularExpression marked(
        QStringLiteral(R"re(DELN_TR_NOOP\(\s*"deln"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QStringList found;
    for (const char* folder : {"link", "params", "calib", "trend", "app/text"}) {
        QDirIterator files(QStringLiteral(DELN_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly)) {
                qWarning() << "not readable:" << file.fileName();
                return {};
            }
            const QString source = QString::fromUtf8(file.readAll());
            for (auto m = marked.globalMatch(source); m.hasNext();) {
                QString text;
                const QString literals = m.next().captured(1);
                for (auto p = piece.globalMatch(literals); p.hasNext();) {
                    text += p.next().captured(1);
                }
                text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                if (text.contains(placeholder)) {
                    found << text;
                }
            }
        }
    }
    return found;
}

}  // namespace

class EnglishTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::English),
                 QStringList());
    }
    void cleanupTestCase() {
        deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian);
    }
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A whole session in English: the window at start, a read, then the calibration view with a
    // write of refused values, a calibration with its analysis and a command that fails; then
    // the About window and the port settings dialog.
    void noCyrillicAnywhere() {
        Window w;
        TForm1& f = *w.form;
        QStringList found = CyrillicTexts(f);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("at start:\n") + found.join('\n')));

        ReadDevice(w);
        QVERIFY(f.GroupBox2->title().contains(QStringLiteral("1207")));
        if (const QByteArray shot = qgetenv("DELN_WINDOW_SHOT"); !shot.isEmpty()) {
            QVERIFY(f.grab().save(QString::fromLocal8Bit(shot)));
        }
        f.ShowCalibrationView();

        // Ctrl+F1 with a diameter and a density that are refused.
        TypeCell(f, deln::Grid::Parameters, deln::param_row::kDiameter, QStringLiteral("abc"));
        TypeCell(f, deln::Grid::Parameters, deln::param_row::kDensity, QStringLiteral("-1"));
        f.N26->trigger();
        QVERIFY(w.messages.size() >= 2);

        // Five points from both meters, the analysis, a sixth capture refused, and an analysis
        // stopped by a cell that is no number.
        w.port2->open();
        for (int k = 0; k < 5; ++k) {
            f.N19->trigger();
            w.port1->inject(LastPoint(1.5F + k, 6.0F - k, 0, 25.0F - k));
            w.port2->inject(LastPoint(2.0F + k, 6.0F - k, 20, 0));
            QCoreApplication::processEvents();
        }
        f.N19->trigger();
        f.N23->trigger();
        // The permitted error: the verdicts, the suggested coefficient and the corrected
        // deviations; then the coefficient applied to its cell.
        QTest::keyClicks(f.PermittedError, QStringLiteral("2"));
        QTest::keyClick(f.PermittedError, Qt::Key_Return);
        QVERIFY(f.ApplyCoefficient->isEnabled());
        f.ApplyCoefficient->click();
        // The report as printed and as saved.
        const deln::CalibrationReport report = f.Report(QDateTime::currentDateTime());
        QVERIFY(!report.verdict.empty());
        QStringList inReport;
        const QString document = deln::ReportDocument(report);
        if (HasCyrillic(document)) {
            inReport << QStringLiteral("printed report: ") + document;
        }
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("report.csv"));
        f.SaveReport(csv, QDateTime::currentDateTime());
        QFile saved(csv);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        if (const QString text = QString::fromUtf8(saved.readAll()); HasCyrillic(text)) {
            inReport << QStringLiteral("saved report: ") + text;
        }
        QVERIFY2(inReport.isEmpty(), qPrintable(inReport.join('\n')));

        TypeCell(f, deln::Grid::Composition, 2, QStringLiteral("x"));
        f.N23->trigger();
        // A command through the guard that fails: a device number beyond one byte.
        f.Edit12->setText(QStringLiteral("300"));
        f.Button1->click();
        const int messages = static_cast<int>(w.messages.size());
        QVERIFY2(messages >= 4, qPrintable(w.messages.join('\n')));

        found = CyrillicTexts(f);
        for (const QString& m : w.messages) {
            if (HasCyrillic(m)) {
                found << QStringLiteral("message: ") + m;
            }
        }
        TForm2 about(&f);
        found << CyrillicTexts(about);
        deln::PortSettingsDialog dialog(f.ComPort1->settings(), &f);
        found << CyrillicTexts(dialog);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // "Поиск приборов" in English: a scan that finds meter 2 and stops where the line is held,
    // then one that finds no meter.
    void scanDialog() {
        Window w;
        testing_support::MemoryPort* port = w.port1;
        port->onWrite = [port](const QByteArray& frame) {
            const auto number = static_cast<std::uint8_t>(frame.at(testing_support::kFrameDevice));
            const int reg = testing_support::RegisterOf(frame);
            if (number == 4) {
                port->shortBy = 1;
            } else if (number == 2 && reg == deln::reg::kSerialNumber) {
                port->inject(Framed(ReplyContent(reg, Bytes({0xB7, 0x04}), -1, number)));
            } else if (number == 2 && reg == deln::reg::kVersion) {
                port->inject(Framed(ReplyContent(reg, Bytes({3, 4}), -1, number)));
            }
        };
        QStringList found;
        scan_dialog::InDialog(*w.form, [&found, port](scan_dialog::Dialog& d) {
            QVERIFY(d.scan(1, 5));
            QCOMPARE(d.rows(), QStringList{QStringLiteral("2 1207 3.4")});
            found << CyrillicTexts(d.dialog);
            port->shortBy = 0;
            QVERIFY(d.scan(6, 7));
            QCOMPARE(d.found->rowCount(), 0);
            found << CyrillicTexts(d.dialog);
        });
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The English captions fit their group boxes, the identity caption after a read too.
    void captionsFit() {
        Window w;
        TForm1& f = *w.form;
        f.ShowCalibrationView();
        ReadDevice(w);
        for (const QGroupBox* g : f.findChildren<QGroupBox*>()) {
            QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) + 16 <= g->width(),
                     qPrintable(g->title()));
        }
    }

    // Every pattern with arguments has its English, and the arguments land in it: plain values as
    // they are, each once per placeholder. A pattern marked in the sources but left out of the
    // lists fails too.
    void everyPatternInEnglish() {
        const QStringList listed = ListedPatterns();
        const QStringList inSources = MarkedPatternsInSources();
        QVERIFY(!inSources.isEmpty());
        for (const QString& p : inSources) {
            QVERIFY2(listed.contains(p), qPrintable(QStringLiteral("not listed: ") + p));
        }
        static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
        for (const QString& pattern : listed) {
            const QByteArray source = pattern.toUtf8();
            QVERIFY2(deln::Tr(source.constData()) != pattern,
                     qPrintable(QStringLiteral("no translation: ") + pattern));
            int count = 0;
            for (auto m = placeholder.globalMatch(pattern); m.hasNext();) {
                count = std::max(count, m.next().captured(1).toInt());
            }
            QVERIFY2(count > 0, qPrintable(pattern));
            deln::MarkedText text{source.constData(), {}};
            for (int n = 1; n <= count; ++n) {
                // "%1" inside an argument must not be filled again.
                text.args.emplace_back(QStringLiteral("<arg%1 %1>").arg(n).toStdString());
            }
            const QString english = deln::Tr(text);
            QVERIFY2(!cyrillic::HasCyrillic(english), qPrintable(english));
            for (int n = 1; n <= count; ++n) {
                const QString arg = QStringLiteral("<arg%1 %1>").arg(n);
                QCOMPARE(english.count(arg),
                         pattern.count(QStringLiteral("%") + QString::number(n)));
            }
        }
    }

    // Arguments that are marked texts are translated with their pattern: the reasons without a
    // suggested coefficient, and the configuration commands refused before a read.
    void markedArgumentsInEnglish() {
        using deln::NoSuggestion;
        for (const NoSuggestion reason : {NoSuggestion::kTooFewPoints, NoSuggestion::kNoCoefficient,
                                          NoSuggestion::kZeroSpeeds, NoSuggestion::kNoFit}) {
            deln::CalibrationAssessment a;
            a.noSuggestion = reason;
            const QString english = deln::Tr(deln::SuggestionText(a, "."));
            QVERIFY2(!english.isEmpty() && !cyrillic::HasCyrillic(english), qPrintable(english));
            QVERIFY(english != deln::Tr(deln::MarkedText{deln::kNoSuggestionText, {}}));
        }
        Window w;
        TForm1& f = *w.form;
        f.SaveConfigItem->trigger();
        f.LoadConfigItem->trigger();
        f.CompareConfigItem->trigger();
        QCOMPARE(w.messages.size(), qsizetype(3));
        for (const QString& m : w.messages) {
            QVERIFY2(!cyrillic::HasCyrillic(m), qPrintable(m));
        }
        QCOMPARE(w.messages.removeDuplicates(), qsizetype(0));
    }

    // The placeholders of numbers not yet read take the locale's decimal separator, as the
    // values do: at start, after F1 and after the reference view is cleared.
    void placeholdersFollowTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("noValue");
        QTest::newRow("Russian locale") << QLocale(QLocale::Russian, QLocale::Russia) << "0,0";
        QTest::newRow("English locale")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << "0.0";
    }
    void placeholdersFollowTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, noValue);
        QLocale::setDefault(locale);
        Window w;
        TForm1& f = *w.form;
        const QString atStart = QStringLiteral(" ") + noValue;
        for (QLineEdit* e : {f.Edit7, f.Edit10, f.Edit13, f.Edit14, f.Edit15}) {
            QCOMPARE(e->text(), atStart);
        }
        f.N18->trigger();
        QCoreApplication::processEvents();
        for (QLineEdit* e : {f.Edit7, f.Edit13, f.Edit14, f.Edit15}) {
            QCOMPARE(e->text().trimmed(), noValue);
        }
        f.ClearReferenceView();
        QCOMPARE(f.Edit10->text(), noValue);
        QCOMPARE(f.Edit11->text(), noValue);
    }

    // The values keep the locale's decimal separator in English.
    void separatorFollowsTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("density");
        QTest::newRow("Russian locale")
            << QLocale(QLocale::Russian, QLocale::Russia) << "1,20000004768372";
        QTest::newRow("English locale")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << "1.20000004768372";
    }
    void separatorFollowsTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, density);
        QLocale::setDefault(locale);
        Window w;
        w.port1->open();
        w.port1->inject(Framed(ReplyContent(20, Float(1.2F))));
        QCoreApplication::processEvents();
        QCOMPARE(w.form->StringGrid3->cell(1, deln::param_row::kDensity), density);
        QCOMPARE(w.form->StringGrid3->cell(0, deln::param_row::kDensity),
                 QStringLiteral("Density"));
    }
};

QTEST_MAIN(EnglishTest)
#include "english_test.moc"
