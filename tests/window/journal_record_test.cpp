// What the window records in the journal, against an in-memory meter that answers as the
// simulated meter does: a read-all pass with every value as found, each write step's intent with
// the value it replaces and its outcome (the meter's echo, the check's refusal, a failed line),
// the clock, and a journal that cannot be used: its reason shown, and a question before every
// write.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/dialogs/configuration_files.h"
#include "app/dialogs/journal_window.h"
#include "calibration_window.h"
#include "journal/delivery_queue.h"
#include "journal/journal.h"
#include "journal/verify.h"
#include "link/registers.h"
#include "meter_window.h"
#include "service/journal/journal_keeper.h"
#include "service/journal/meter_journal.h"
#include "service/line_service.h"
#include "service/text/window_texts.h"
#include "tests/journal_entries.h"

using testing_support::MeterWindow;
using testing_support::TypeCell;

namespace {

namespace row = deln::param_row;

struct JournalWindow : MeterWindow {
    explicit JournalWindow(const QString& path) {
        form->SetJournal(path);
        form->SetQuestionHook([this](const QString& question) {
            questions << question;
            return answer;
        });
    }

    // Ctrl+F1, and the echoes taken in.
    void write() {
        form->N26->trigger();
        QTRY_VERIFY(!form->LinesBusy());
        QCoreApplication::processEvents();
    }

    QStringList questions;
    bool answer = true;
};

using testing_support::AllEntries;
using testing_support::OfKind;

// The intent for register `reg` and the outcome recorded for it.
std::pair<deln::Entry, QString> Intent(const QString& path, int reg) {
    for (const deln::StoredEntry& e : AllEntries(path)) {
        if (e.entry.kind == deln::EntryKind::WriteIntent &&
            e.entry.Value(QStringLiteral("register")) == QString::number(reg)) {
            return {e.entry, deln::Journal::Open(path).OutcomeOf(e.seq)};
        }
    }
    return {};
}

QString Value(const deln::Entry& entry, const char* key) {
    return entry.Value(QString::fromUtf8(key)).value_or(QStringLiteral("<none>"));
}

class JournalRecordTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("journal-%1.sqlite").arg(++n_));
    }

    // F1: one entry with every value as the grids show it, the meter's identity and the port.
    // Nothing is opened before: the journal comes with its first entry.
    void readIsRecordedAsFound() {
        JournalWindow w(path_);
        QVERIFY(!QFile::exists(path_));
        w.read();
        const std::vector<deln::StoredEntry> reads =
            OfKind(AllEntries(path_), deln::EntryKind::Read);
        QCOMPARE(reads.size(), std::size_t{1});
        const deln::Entry& read = reads.front().entry;
        QCOMPARE(read.port, QStringLiteral("ttyS0"));
        QCOMPARE(read.meterNumber, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(read.serialNumber,
                 std::optional<QString>(QString::number(w.meter.Bank().serialNumber)));
        QCOMPARE(read.version, std::optional<QString>(QStringLiteral("%1.%2")
                                                          .arg(w.meter.Bank().versionMajor)
                                                          .arg(w.meter.Bank().versionMinor)));
        QVERIFY(!read.user.isEmpty());
        for (const int r : {row::kDiameter, row::kSpeedCoefficient, row::kA, row::kDensity}) {
            const QString name = QString::fromUtf8(deln::kParamRowInfo[r].name);
            QCOMPARE(read.Value(name), std::optional<QString>(w.form->StringGrid3->cell(1, r)));
        }
        // The meter never sends the reset level: it stays unread.
        QCOMPARE(Value(read, "Уров сброса"), QStringLiteral("не считано"));
        QCOMPARE(Value(read, "Метан"), w.form->StringGrid1->cell(1, 2));
        QVERIFY(Value(read, "Часы прибора").contains(QLatin1Char(':')));
        QVERIFY(deln::VerifyJournal(path_).Holds());
    }

    // "Файл" → "Журнал ..." opens the journal window on the window's journal, with the read in it.
    void journalItemShowsTheJournal() {
        JournalWindow w(path_);
        w.read();
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* window = qobject_cast<deln::JournalWindow*>(QApplication::activeModalWidget());
            if (window == nullptr) {
                return;
            }
            auto* list = window->findChild<QTableView*>(QStringLiteral("JournalEntries"));
            shown = list->model()->index(0, 2).data().toString();
            window->reject();
        });
        w.form->JournalItem->trigger();
        QCOMPARE(shown, QStringLiteral("Чтение"));
    }

    // Ctrl+F1: each request's intent before it leaves, with the value it replaces and where the
    // new one came from, then the meter's echo as its outcome; the clock with the meter's time
    // before and the PC's time set.
    void writeStepsAreRecordedWithBeforeAndAfter() {
        JournalWindow w(path_);
        w.read();
        const QString before = w.form->StringGrid3->cell(1, row::kSpeedCoefficient);
        const QString abBefore = QStringList{w.form->StringGrid3->cell(1, row::kA),
                                             w.form->StringGrid3->cell(1, row::kB),
                                             w.form->StringGrid3->cell(1, row::kN)}
                                     .join(QStringLiteral("; "));
        TypeCell(*w.form, deln::Grid::Parameters, row::kSpeedCoefficient, QStringLiteral("2"));
        w.write();

        const auto [speed, speedOutcome] = Intent(path_, deln::reg::kSpeedCoefficient);
        QCOMPARE(Value(speed, "value-before"), before);
        QCOMPARE(Value(speed, "value-sent"), QStringLiteral("2"));
        QCOMPARE(Value(speed, "parameter"), QStringLiteral("Коеф скорости"));
        QCOMPARE(Value(speed, "origin"), QStringLiteral("введено"));
        QCOMPARE(speedOutcome, QStringLiteral("ответ прибора"));
        QCOMPARE(speed.serialNumber,
                 std::optional<QString>(QString::number(w.meter.Bank().serialNumber)));

        const auto [coefficients, coefficientsOutcome] = Intent(path_, deln::reg::kCoefficients);
        QCOMPARE(Value(coefficients, "parameter"), QStringLiteral("A; B; N"));
        QCOMPARE(Value(coefficients, "value-before"), abBefore);
        QCOMPARE(Value(coefficients, "value-sent"), abBefore);
        QCOMPARE(Value(coefficients, "origin"), QStringLiteral("без изменений"));
        QCOMPARE(coefficientsOutcome, QStringLiteral("ответ прибора"));

        const std::vector<deln::StoredEntry> all = AllEntries(path_);
        const std::vector<deln::StoredEntry> clocks = OfKind(all, deln::EntryKind::Clock);
        QCOMPARE(clocks.size(), std::size_t{1});
        QVERIFY(Value(clocks.front().entry, "meter-time").contains(QLatin1Char(':')));
        QVERIFY(Value(clocks.front().entry, "pc-time").contains(QLatin1Char(':')));
        QCOMPARE(deln::Journal::Open(path_).OutcomeOf(clocks.front().seq),
                 QStringLiteral("ответ прибора"));
        // Six steps, the closing request, and an outcome for each of them and the clock.
        QCOMPARE(OfKind(all, deln::EntryKind::WriteIntent).size(), std::size_t{7});
        QCOMPARE(OfKind(all, deln::EntryKind::WriteOutcome).size(), std::size_t{8});
        // Each intent is in the journal before its frame: it comes before its outcome.
        for (const deln::StoredEntry& e : OfKind(all, deln::EntryKind::WriteOutcome)) {
            QVERIFY(Value(e.entry, "intent").toLongLong() < e.seq);
        }
        QVERIFY(deln::VerifyJournal(path_).Holds());
    }

    // The check's refusal and a failed request are outcomes of their own; a silent meter's
    // request ends without an echo.
    void refusedFailedAndUnanswered() {
        JournalWindow w(path_);
        w.read();
        TypeCell(*w.form, deln::Grid::Parameters, row::kDensity, QStringLiteral("x"));
        w.port1->writeError = "Ошибка записи в порт ttyS0: Input/output error";
        w.port1->failRegister = deln::reg::kLowerSpeedLimit;
        w.write();

        const auto [density, densityOutcome] = Intent(path_, deln::reg::kDensity);
        QCOMPARE(Value(density, "value-sent"), QStringLiteral("x"));
        QCOMPARE(Value(density, "origin"), QStringLiteral("введено"));
        QCOMPARE(densityOutcome,
                 QStringLiteral("отказ проверки: Неверно задано значение плотности"));
        QCOMPARE(Intent(path_, deln::reg::kLowerSpeedLimit).second, QStringLiteral("Сбой связи"));
        QCOMPARE(Intent(path_, deln::reg::kSpeedCoefficient).second,
                 QStringLiteral("ответ прибора"));

        w.port1->writeError.clear();
        w.silent = true;
        TypeCell(*w.form, deln::Grid::Parameters, row::kDensity, QStringLiteral("3"));
        w.write();
        const std::vector<deln::StoredEntry> intents =
            OfKind(AllEntries(path_), deln::EntryKind::WriteIntent);
        const qint64 last = intents.back().seq;
        QTRY_COMPARE_WITH_TIMEOUT(deln::Journal::Open(path_).OutcomeOf(last),
                                  QStringLiteral("нет ответа прибора"),
                                  deln::LineService::kAnswerWaitMs * 3);
    }

    // Another number in Edit12 is another meter: its entries carry that number and no identity.
    void anotherNumberIsAnotherMeter() {
        JournalWindow w(path_);
        w.read();
        w.form->Edit12->setText(QStringLiteral("2"));
        w.write();
        const auto [speed, outcome] = Intent(path_, deln::reg::kSpeedCoefficient);
        QCOMPARE(speed.meterNumber, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(speed.serialNumber, std::nullopt);
        QCOMPARE(Value(speed, "value-before"), QStringLiteral("не считано"));
    }

    // A file that is no journal: named with its reason on the status line, never altered; every
    // write asks whether to go on, and "No" sends nothing.
    void unavailableJournalAsksBeforeEachWrite_data() {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void unavailableJournalAsksBeforeEachWrite() {
        QFETCH(bool, goOn);
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a journal\n");
        }
        JournalWindow w(path_);
        w.answer = goOn;
        w.read();
        QCOMPARE(w.form->Edit1->text(),
                 QStringLiteral("Журнал %1 недоступен: файл не является базой данных SQLite")
                     .arg(path_));
        const qsizetype sent = w.port1->writes.size();
        w.write();
        QCOMPARE(w.questions, QStringList{QString::fromUtf8(deln::text::kWriteWithoutJournal)});
        QCOMPARE(w.port1->writes.size() > sent, goOn);
        const qsizetype afterFirst = w.port1->writes.size();
        w.write();
        QCOMPARE(w.questions.size(), 2);
        QCOMPARE(w.port1->writes.size() > afterFirst, goOn);
        QFile file(path_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a journal\n"));
    }

    // A journal on a server that does not answer: the status line says so and where the entries
    // wait, nothing is asked before a write, and every entry waits in the local file.
    void unreachableServerKeepsTheEntriesLocally() {
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
        const auto restore = qScopeGuard([&home] { qputenv("XDG_DATA_HOME", home); });
        const QString local = deln::DefaultJournalPath();
        const QString server = QStringLiteral("postgresql://lab@127.0.0.1:1/deln");
        JournalWindow w(server);
        w.read();
        QCOMPARE(w.form->Edit1->text(),
                 QStringLiteral("Журнал %1 недоступен: сервер не отвечает; записи ждут в %2 и "
                                "будут доставлены, когда сервер ответит")
                     .arg(server, local));
        TypeCell(*w.form, deln::Grid::Parameters, row::kSpeedCoefficient, QStringLiteral("2"));
        w.write();
        QVERIFY(w.questions.isEmpty());
        const std::vector<deln::StoredEntry> entries = AllEntries(local);
        QVERIFY(!OfKind(entries, deln::EntryKind::WriteIntent).empty());
        deln::Journal journal = deln::Journal::Open(local);
        QCOMPARE(deln::DeliveryQueue(journal, server).WaitingCount(),
                 static_cast<qint64>(entries.size()));
        QVERIFY(deln::VerifyJournal(local).Holds());
    }

    // A configuration file saved and loaded back: its full path and the SHA-256 of its bytes.
    void configurationFilesAreRecorded() {
        JournalWindow w(path_);
        w.read();
        const QString file = dir_.filePath(QStringLiteral("meter.json"));
        w.form->ConfigFiles().SetPathChooser(
            [&file](deln::ConfigCommand, const QString&) { return file; });
        w.form->SaveConfigItem->trigger();
        w.form->LoadConfigItem->trigger();
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha256).toHex());
        const std::vector<deln::StoredEntry> files =
            OfKind(AllEntries(path_), deln::EntryKind::ConfigFile);
        QCOMPARE(files.size(), std::size_t{2});
        QCOMPARE(Value(files[0].entry, "action"), QStringLiteral("сохранение"));
        QCOMPARE(Value(files[1].entry, "action"), QStringLiteral("загрузка"));
        for (const deln::StoredEntry& e : files) {
            QCOMPARE(Value(e.entry, "file"), file);
            QCOMPARE(Value(e.entry, "sha256"), hash);
        }
    }

    // Ctrl+E after five points, then the suggested coefficient applied: two calibration
    // entries with the points, the verdicts and the suggestion as the view shows them.
    void calibrationIsRecorded() {
        calibration_support::CalibrationWindow w;
        TForm1& f = *w.form;
        f.SetJournal(path_);
        w.captureAll();
        f.N23->trigger();
        QVERIFY(f.ApplyCoefficient->isEnabled());
        f.ApplyCoefficient->click();
        QCOMPARE(w.messages, QStringList{});
        const std::vector<deln::StoredEntry> calibrations =
            OfKind(AllEntries(path_), deln::EntryKind::Calibration);
        QCOMPARE(calibrations.size(), std::size_t{2});
        const deln::Entry& analysed = calibrations[0].entry;
        QCOMPARE(Value(analysed, "Применён"), QStringLiteral("нет"));
        QCOMPARE(Value(calibrations[1].entry, "Применён"), QStringLiteral("да"));
        QCOMPARE(Value(analysed, "Допускаемая погрешность, %"), QStringLiteral("не задана"));
        for (int k = 1; k <= 5; ++k) {
            const QString point = Value(analysed, qPrintable(QStringLiteral("Точка %1").arg(k)));
            QVERIFY2(point.startsWith(QStringLiteral("эталон %1; прибор %2; отклонение %3 %")
                                          .arg(f.CalibrationTable->cell(1, k),
                                               f.CalibrationTable->cell(3, k),
                                               f.CalibrationTable->cell(5, k))),
                     qPrintable(point));
        }
        QCOMPARE(Value(analysed, "Предлагаемый коэффициент"),
                 f.StringGrid3->cell(1, row::kSpeedCoefficient));
        QVERIFY(deln::VerifyJournal(path_).Holds());
    }

  private:
    QTemporaryDir dir_;
    QString path_;
    int n_ = 0;
};

}  // namespace

QTEST_MAIN(JournalRecordTest)
#include "journal_record_test.moc"
