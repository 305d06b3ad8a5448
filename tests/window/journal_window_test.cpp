// "Журнал" over a journal written in a temporary folder: the list newest first and its filters,
// an entry's details with a write's before, after and outcome, a meter's parameter history, the
// CSV export of all that the filter matches, and files that are not a journal.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "app/dialogs/journal_entries_model.h"
#include "app/dialogs/journal_window.h"
#include "journal/captions.h"
#include "journal/journal.h"
#include "service/text/languages.h"

using deln::Entry;
using deln::EntryKind;
using deln::JournalWindow;

namespace {

// Fills one SQLite journal with a fixed set of entries, then has the tests open windows on it, set
// filters, select rows and export, and compares what the widgets and the CSV hold with expected
// texts. The helpers reach widgets by object name and translate between a seq and its row, so the
// tests can name entries by seq alone. That makes the order of the sample entries part of every
// expected list. Tests that need another state of the file (too many entries, not a database,
// absent) use a path of their own and leave the common journal as it is.
Entry At(int day, EntryKind kind, const char* meter, const char* serial, deln::Content content) {
    Entry e;
    e.kind = kind;
    e.time = deln::JournalTime(QDateTime(QDate(2026, 12, day), QTime(12, 0)));
    e.user = QStringLiteral("engineer");
    e.host = QStringLiteral("stand-1");
    e.port = QStringLiteral("/dev/ttyUSB0");
    // A null meter stands for an entry that belongs to no device, such as the bus scan: number,
    // serial and version then all stay at their defaults.
    if (meter != nullptr) {
        e.meterNumber = QString::fromUtf8(meter);
        e.serialNumber = QString::fromUtf8(serial);
        e.version = QStringLiteral("3.2");
    }
    e.content = std::move(content);
    return e;
}

// Two meters over three days; the seq of each is its place here, from 1.
std::vector<Entry> Sample() {
    // Entries 3 and 4 are one answered write, 8 and 9 one refused by the check; each outcome
    // carries the seq of its intent. Entry 5 has no outcome and 7 partly repeats 1, and both facts
    // are tested. An entry added or moved here shifts the seqs, so the literal 3 and 8 and the
    // expected lists must move with it.
    return {
        At(15, EntryKind::Read, "1", "4711", {{"Диаметр", "150"}, {"A", "0,5"}, {"B", "2"}}),
        At(16, EntryKind::Read, "2", "4712", {{"A", "1"}}),
        At(16, EntryKind::WriteIntent, "1", "4711",
           {{"register", "50"},
            {"parameter", "A; B; N"},
            {"value-before", "0,5; 2; не считано"},
            {"value-sent", "0,7; 2; 0,25"},
            {"origin", "введено"}}),
        At(16, EntryKind::WriteOutcome, "1", "4711",
           deln::WriteOutcomeContent(3, deln::OutcomeAnswered())),
        At(17, EntryKind::Clock, "2", "4712",
           {{"meter-time", "17.12.26 11:58:00"}, {"pc-time", "17.12.26 12:00:00"}}),
        At(17, EntryKind::BusScan, nullptr, nullptr,
           {{"from", "1"}, {"to", "10"}, {"found", "1 (4711, 3.2); 2 (4712, 3.2)"}}),
        At(17, EntryKind::Read, "1", "4711", {{"Диаметр", "150"}, {"A", "0,7"}, {"B", "2"}}),
        At(17, EntryKind::WriteIntent, "2", "4712",
           {{"register", "21"},
            {"parameter", "Диаметр"},
            {"value-before", "150"},
            {"value-sent", "0"},
            {"origin", "введено"}}),
        At(17, EntryKind::WriteOutcome, "2", "4712",
           deln::WriteOutcomeContent(
               8, deln::OutcomeCheckRefused("Неверно задан диаметр трубопровода"))),
    };
}

// Looks through all descendants for the object name and the type together. A miss ends the whole
// test run through qFatal, so callers can use the result without a null check. Renaming a widget
// in the window therefore stops the run here.
template <typename T>
T* Child(const QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no %s", name);
    }
    return child;
}

// The seq column of the list, top to bottom.
QList<qint64> ShownSeqs(const JournalWindow& w) {
    QList<qint64> seqs;
    // Reads the view's model rather than painted cells, so rows outside the visible area count too
    // and the window need not be shown.
    const QAbstractItemModel* model = Child<QTableView>(w, "JournalEntries")->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        seqs << model->index(r, deln::JournalEntriesModel::kSeq).data().toLongLong();
    }
    return seqs;
}

// Makes the entry current, as a click on its row would, so that the details and the history have
// an entry to follow. The seq must be in the list as filtered at that moment. By default a failed
// QVERIFY marks the test failed but returns only from this helper, not from the test that called
// it.
void Select(const JournalWindow& w, qint64 seq) {
    auto* view = Child<QTableView>(w, "JournalEntries");
    const int row = static_cast<int>(ShownSeqs(w).indexOf(seq));
    QVERIFY(row >= 0);
    view->setCurrentIndex(view->model()->index(row, 0));
}

QString Detail(const JournalWindow& w, const QString& name) {
    const auto* details = Child<QTableWidget>(w, "JournalDetails");
    for (int r = 0; r < details->rowCount(); ++r) {
        if (details->item(r, 0)->text() == name) {
            return details->item(r, 1)->text();
        }
    }
    return QStringLiteral("<none>");
}

// Splits on CRLF, the line end the export is expected to write. The empty piece after the last
// line end is dropped, so the size is the header plus one line per entry. A file that can't be
// opened gives an empty list.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.pop_back();
    }
    return lines;
}

}  // namespace

// The tests share one folder and one journal, which they only read after it is filled; each makes
// a window of its own, so no filter or selection carries over from one test to the next.
class JournalWindowTest : public QObject {
    Q_OBJECT

  private:
    QString Path() const { return dir_.filePath(QStringLiteral("journal.sqlite")); }

    // Removed with its contents when the test object goes, which also clears the exports and the
    // fake database that tests put there.
    QTemporaryDir dir_;

  private Q_SLOTS:
    // Qt Test runs this once before the first test. The entries must be appended just once, since
    // a second pass would give seqs from 10 on. The journal object ends with this function, before
    // a window opens the file.
    void initTestCase() {
        deln::Journal journal = deln::Journal::Open(Path());
        journal.AppendAll(Sample());
    }

    void listsNewestFirst() {
        JournalWindow w(Path());
        QCOMPARE(w.windowTitle(), QStringLiteral("Журнал"));
        QCOMPARE(ShownSeqs(w), (QList<qint64>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
        // Newest first, row r holds seq 9 - r: row 6 is the write intent 3, row 3 the bus scan 6
        // and row 2 the read 7.
        const QAbstractItemModel* model = Child<QTableView>(w, "JournalEntries")->model();
        QCOMPARE(model->index(6, deln::JournalEntriesModel::kKind).data().toString(),
                 QStringLiteral("Запись: намерение"));
        QCOMPARE(model->index(3, deln::JournalEntriesModel::kKind).data().toString(),
                 QStringLiteral("Поиск приборов"));
        QCOMPARE(model->index(2, deln::JournalEntriesModel::kSerial).data().toString(),
                 QStringLiteral("4711"));
        QCOMPARE(model->index(2, deln::JournalEntriesModel::kSummary).data().toString(),
                 QStringLiteral("Диаметр: 150; A: 0,7; B: 2"));
        QVERIFY(Child<QLabel>(w, "JournalNote")->text().isEmpty());
    }

    // Most rows set a single filter, so a failure points at that filter; an empty text, -1 or 0
    // leaves the others open.
    void filters_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<int>("kind");     // -1: all
        QTest::addColumn<int>("fromDay");  // 0: not set
        QTest::addColumn<int>("toDay");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("serial") << "4711"
                                << "" << -1 << 0 << 0 << QList<qint64>{7, 4, 3, 1};
        QTest::newRow("meter") << ""
                               << "2" << -1 << 0 << 0 << QList<qint64>{9, 8, 5, 2};
        QTest::newRow("kind") << ""
                              << "" << int(EntryKind::Read) << 0 << 0 << QList<qint64>{7, 2, 1};
        QTest::newRow("from") << ""
                              << "" << -1 << 17 << 0 << QList<qint64>{9, 8, 7, 6, 5};
        QTest::newRow("to") << ""
                            << "" << -1 << 0 << 15 << QList<qint64>{1};
        // Both ends are inclusive: with from and to on the 16th, entries made at noon that day
        // must still match.
        QTest::newRow("one day") << ""
                                 << "" << -1 << 16 << 16 << QList<qint64>{4, 3, 2};
        // The spaces around the serial must not stop the match. Of the entries of meter 1, serial
        // 4711, the kind then leaves only 3: 1 and 7 are reads and 4 is an outcome.
        QTest::newRow("all together")
            << " 4711 "
            << "1" << int(EntryKind::WriteIntent) << 16 << 17 << QList<qint64>{3};
        QTest::newRow("nothing") << "9999"
                                 << "" << -1 << 0 << 0 << QList<qint64>{};
    }
    void filters() {
        QFETCH(QString, serial);
        QFETCH(QString, meter);
        QFETCH(int, kind);
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(QList<qint64>, expected);
        JournalWindow w(Path());
        Child<QLineEdit>(w, "JournalSerial")->setText(serial);
        Child<QLineEdit>(w, "JournalMeter")->setText(meter);
        auto* kinds = Child<QComboBox>(w, "JournalKind");
        kinds->setCurrentIndex(kinds->findData(kind));
        // Checks that the kind is really in the box: findData gives -1 for an unknown value, which
        // would clear the choice and leave the test running with a different filter.
        QCOMPARE(kinds->currentData().toInt(), kind);
        // With day 0 the box is unticked but the date is still set, to 1 December. An unticked
        // date must be ignored: in the "from" row, a "to" of 1 December would otherwise leave
        // nothing of 9 to 5.
        const auto setDay = [&w](const char* check, const char* edit, int day) {
            Child<QCheckBox>(w, check)->setChecked(day != 0);
            Child<QDateEdit>(w, edit)->setDate(QDate(2026, 12, day == 0 ? 1 : day));
        };
        setDay("JournalFromOn", "JournalFrom", fromDay);
        setDay("JournalToOn", "JournalTo", toDay);
        // Goes through the button, so its connection is tested as well; the export test calls
        // Apply() directly.
        QTest::mouseClick(Child<QPushButton>(w, "JournalApply"), Qt::LeftButton);
        QCOMPARE(ShownSeqs(w), expected);
    }

    void detailsOfAWriteAndTheClock() {
        JournalWindow w(Path());
        // The intent itself holds what was sent; its outcome comes from entry 4, which names seq
        // 3.
        Select(w, 3);
        QCOMPARE(Detail(w, QStringLiteral("Вид")), QStringLiteral("Запись: намерение"));
        QCOMPARE(Detail(w, QStringLiteral("Регистр")), QStringLiteral("50"));
        QCOMPARE(Detail(w, QStringLiteral("Параметр")), QStringLiteral("A; B; N"));
        QCOMPARE(Detail(w, QStringLiteral("Откуда значение")), QStringLiteral("введено"));
        QCOMPARE(Detail(w, QStringLiteral("Было")), QStringLiteral("<none>"));  // said once
        QCOMPARE(Detail(w, QStringLiteral("Значение до")), QStringLiteral("0,5; 2; не считано"));
        QCOMPARE(Detail(w, QStringLiteral("Отправлено")), QStringLiteral("0,7; 2; 0,25"));
        // An answer written before outcomes carried the echo's value: the value sent, as then.
        QCOMPARE(Detail(w, QStringLiteral("Значение после")), QStringLiteral("0,7; 2; 0,25"));
        QCOMPARE(Detail(w, QStringLiteral("Исход")), QStringLiteral("ответ прибора"));

        // A clock step without an outcome: what was sent, and nothing after.
        Select(w, 5);
        QCOMPARE(Detail(w, QStringLiteral("Значение до")), QStringLiteral("17.12.26 11:58:00"));
        QCOMPARE(Detail(w, QStringLiteral("Отправлено")), QStringLiteral("17.12.26 12:00:00"));
        QCOMPARE(Detail(w, QStringLiteral("Значение после")), QString());
        QCOMPARE(Detail(w, QStringLiteral("Исход")), QStringLiteral("исход неизвестен"));

        // Entry 9 refuses this write, so the 0 that was sent must not appear as the value after,
        // unlike entry 3, whose answer makes the sent values the values after.
        Select(w, 8);
        QCOMPARE(Detail(w, QStringLiteral("Исход")),
                 QStringLiteral("отказ проверки: Неверно задан диаметр трубопровода"));
        QCOMPARE(Detail(w, QStringLiteral("Значение после")), QString());  // nothing was written

        // A read has no outcome.
        Select(w, 1);
        QCOMPARE(Detail(w, QStringLiteral("Диаметр")), QStringLiteral("150"));
        QCOMPARE(Detail(w, QStringLiteral("Исход")), QStringLiteral("<none>"));
    }

    void historyOfTheSelectedMeter() {
        JournalWindow w(Path());
        auto* button = Child<QPushButton>(w, "JournalHistoryButton");
        Select(w, 6);  // the bus scan belongs to no meter
        QVERIFY(!button->isEnabled());
        Select(w, 7);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Child<QTabWidget>(w, "JournalTabs")->currentIndex(), 1);
        const QAbstractItemModel* table = Child<QTableView>(w, "JournalHistory")->model();
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            // Column 0 is left out of the comparison; the last cell compared is the seq of the
            // entry the value came from.
            for (int c = 1; c < table->columnCount(); ++c) {
                cells << table->index(r, c).data().toString();
            }
            rows << cells.join(QLatin1Char('/'));
        }
        // Oldest first, and only changes get a row. Entry 1 gives three values; entry 3 adds A,
        // changed from 0,5 to 0,7, and N, which had no value before, but not B, sent as the same
        // 2. Entry 7 reads 150, 0,7 and 2 again and adds nothing.
        QCOMPARE(rows, (QStringList{"Диаметр/150/считано/1", "A/0,5/считано/1", "B/2/считано/1",
                                    "A/0,7/записано/3", "N/0,25/записано/3"}));
    }

    // The tab chosen by itself follows the selected entry's meter; without one it says what to do.
    void historyTabFollowsTheSelection() {
        JournalWindow w(Path());
        auto* tabs = Child<QTabWidget>(w, "JournalTabs");
        const QAbstractItemModel* table = Child<QTableView>(w, "JournalHistory")->model();
        Select(w, 6);  // the bus scan belongs to no meter
        tabs->setCurrentIndex(1);
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!Child<QLabel>(w, "JournalHistoryTitle")->text().isEmpty());
        // Goes back to the list so that choosing tab 1 below is a change again: QTabWidget emits
        // currentChanged only when the index differs.
        tabs->setCurrentIndex(0);
        Select(w, 7);
        tabs->setCurrentIndex(1);
        // The same five rows that the history button gives for this meter, here without pressing
        // it.
        QCOMPARE(table->rowCount(), 5);
    }

    void exportsWhatTheFilterMatches() {
        JournalWindow w(Path());
        Child<QLineEdit>(w, "JournalSerial")->setText(QStringLiteral("4711"));
        w.Apply();
        const QString csv = dir_.filePath(QStringLiteral("4711.csv"));
        QVERIFY(w.ExportTo(csv));
        const QStringList lines = Lines(csv);
        // The header and the four entries of serial 4711.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith(QStringLiteral("Номер записи;Вид;Время;")));
        QStringList seqs;
        for (const QString& line : lines.mid(1)) {
            // A plain cut at the first separator is enough, as the seq comes first and the quoted
            // field with separators of its own comes later.
            seqs << line.section(QLatin1Char(';'), 0, 0);
        }
        QCOMPARE(seqs, (QStringList{"7", "4", "3", "1"}));
        QVERIFY(lines[3].startsWith(QStringLiteral("3;Запись: намерение;")));
        // The content holds the separator, so it is quoted.
        QVERIFY2(lines[3].endsWith(QStringLiteral(
                     ";4711;3.2;\"register: 50 | parameter: A; B; N | value-before: 0,5; 2; "
                     "не считано | value-sent: 0,7; 2; 0,25 | origin: введено\";ответ прибора")),
                 qPrintable(lines[3]));
        QVERIFY(Child<QLabel>(w, "JournalMessage")->text().contains(csv));
    }

    // The parent folder doesn't exist, so the file can't be created. Only the start of the message
    // is compared, because the reason after the colon may differ between systems.
    void failedExportNamesTheFile() {
        JournalWindow w(Path());
        const QString csv = dir_.filePath(QStringLiteral("no-such-folder/journal.csv"));
        QVERIFY(!w.ExportTo(csv));
        const QString message = Child<QLabel>(w, "JournalMessage")->text();
        QVERIFY2(message.startsWith(QStringLiteral("Журнал не выгружен в %1: ").arg(csv)),
                 qPrintable(message));
        QVERIFY(!QFile::exists(csv));
    }

    // The list stops at the newest 1000 and says so; the export takes them all.
    void listCappedExportWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.sqlite"));
        {
            // The inner block ends the journal object before the window opens the same file.
            deln::Journal journal = deln::Journal::Open(path);
            // Identical entries are enough, as only their seqs matter: 1 to 1003, of which the
            // list shows 1003 down to 4.
            journal.AppendAll(std::vector<Entry>(JournalWindow::kShownEntries + 3,
                                                 At(17, EntryKind::Read, "1", "4711", {})));
        }
        JournalWindow w(path);
        const QList<qint64> seqs = ShownSeqs(w);
        QCOMPARE(seqs.size(), JournalWindow::kShownEntries);
        QCOMPARE(seqs.front(), JournalWindow::kShownEntries + 3);
        QCOMPARE(Child<QLabel>(w, "JournalNote")->text(),
                 QStringLiteral("Показаны последние 1000 записей"));
        const QString csv = dir.filePath(QStringLiteral("all.csv"));
        QVERIFY(w.ExportTo(csv));
        // All 1003 entries and the header, so 1004 lines: the export must not take its rows from
        // the capped list.
        QCOMPARE(Lines(csv).size(), JournalWindow::kShownEntries + 3 + 1);
    }

    void notAJournalShowsWhy() {
        const QString path = dir_.filePath(QStringLiteral("notes.sqlite"));
        {
            // Leaving the block closes the file, so the text is on disk before the window tries to
            // read it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("these are notes, not a database\n");
        }
        JournalWindow w(path);
        const auto* message = Child<QLabel>(w, "JournalMessage");
        QCOMPARE(
            message->text(),
            QStringLiteral("Журнал %1 недоступен: файл не является базой данных SQLite").arg(path));
        // The window is never shown, so isVisible() would be false for every child; isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(!message->isHidden());
        QVERIFY(Child<QTabWidget>(w, "JournalTabs")->isHidden());
        QVERIFY(!Child<QPushButton>(w, "JournalExport")->isEnabled());
        // The disabled button isn't the only guard: a direct call must report failure too.
        QVERIFY(!w.ExportTo(dir_.filePath(QStringLiteral("x.csv"))));
    }

    // An absent journal counts as an empty one, not as an error, so no message appears. Looking
    // must not create anything either; checking the parent folder covers the file inside it as
    // well.
    void missingJournalIsEmptyAndNotMade() {
        const QString path = dir_.filePath(QStringLiteral("none/journal.sqlite"));
        JournalWindow w(path);
        QVERIFY(ShownSeqs(w).isEmpty());
        QVERIFY(Child<QLabel>(w, "JournalMessage")->isHidden());
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("none"))));
    }

    // Kinds, stored texts and the window's own captions in English; the stored keys as they are.
    void inEnglish() {
        // Done before the window is made, so that captions set while it is built are already
        // English.
        QCOMPARE(deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::English),
                 QStringList());
        JournalWindow w(Path());
        const QAbstractItemModel* model = Child<QTableView>(w, "JournalEntries")->model();
        QCOMPARE(model->headerData(deln::JournalEntriesModel::kKind, Qt::Horizontal).toString(),
                 QStringLiteral("Kind"));
        QCOMPARE(model->index(6, deln::JournalEntriesModel::kKind).data().toString(),
                 QStringLiteral("Write: intent"));
        Select(w, 3);
        // Only the stored phrase is translated; the numbers keep their decimal comma and the list
        // its separators.
        QCOMPARE(Detail(w, QStringLiteral("Value before")), QStringLiteral("0,5; 2; not read"));
        QCOMPARE(Detail(w, QStringLiteral("Outcome")), QStringLiteral("meter answered"));
        Select(w, 5);
        QCOMPARE(Detail(w, QStringLiteral("Outcome")), QStringLiteral("outcome unknown"));
        Select(w, 8);
        QCOMPARE(Detail(w, QStringLiteral("Outcome")),
                 QStringLiteral("check refused: Invalid pipe diameter"));
        QCOMPARE(Child<QPushButton>(w, "JournalExport")->text(),
                 QStringLiteral("Export to CSV ..."));
        // Puts back the language that the expected texts of the other tests are written in.
        deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included here, after
// the class.
QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"
