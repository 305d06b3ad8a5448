// The journal window opened on a journal of 1 000 000 entries, offscreen: from the constructor
// to the window shown with its newest 1000 entries and the first one's details painted. The
// limit is 1 s. With --export, the CSV export of all entries is timed too.
//   journal-window-bench [--runs N] [--export] [JOURNAL.sqlite]
// A journal path that does not exist is filled first (and kept for the next run); without a
// path the journal lives in a temporary folder.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/dialogs/journal_window.h"
#include "journal/journal.h"
#include "link/rows.h"

namespace {

// Keep this a multiple of kBatch: Fill steps by whole batches and Batch always makes kBatch
// entries, so 1,000,000 gives exactly 100 calls, while 1,005,000 would store 1,010,000.
constexpr int kEntries = 1'000'000;
constexpr int kBatch = 10'000;
constexpr int kMeters = 8;

// A stand's day: mostly reads of every row, now and then a write with its outcome.
std::vector<deln::Entry> Batch(qint64 firstSeq, const QDateTime& start) {
    std::vector<deln::Entry> batch;
    batch.reserve(kBatch);
    for (int i = 0; i < kBatch; ++i) {
        const qint64 seq = firstSeq + i;
        // Meters cycle from 1 to 8: entry 1 belongs to meter 2, entry 8 to meter 1. The serial
        // number follows as 4700 + meter, so 4701 to 4708.
        const int meter = static_cast<int>(seq % kMeters) + 1;
        deln::Entry e;
        // Entries lie 2 s apart, 43,200 to a full day; the last one falls 2,000,000 s after the
        // start, on 24 January.
        e.time = deln::JournalTime(start.addSecs(seq * 2));
        e.user = QStringLiteral("engineer");
        e.host = QStringLiteral("stand-1");
        e.port = QStringLiteral("/dev/ttyUSB0");
        e.meterNumber = QString::number(meter);
        e.serialNumber = QString::number(4700 + meter);
        e.version = QStringLiteral("3.2");
        // The last digit picks the kind: 8 is an intent, 9 its outcome, the other eight are reads.
        // Batches start at 1, 10001 and so on, so a pair never straddles two of them.
        if (seq % 10 == 8) {
            e.kind = deln::EntryKind::WriteIntent;
            e.content = {{"register", "50"},
                         {"parameter", "A; B; N"},
                         {"value-before", "0,5; 2; 0,25"},
                         {"value-sent", QStringLiteral("0,%1; 2; 0,25").arg(seq % 9 + 1)},
                         {"origin", "введено"}};
        } else if (seq % 10 == 9) {
            e.kind = deln::EntryKind::WriteOutcome;
            // The outcome refers to its intent by number: entry 19 points to entry 18.
            e.content = deln::WriteOutcomeContent(seq - 1, deln::OutcomeAnswered());
        } else {
            e.kind = deln::EntryKind::Read;
            // Row 0 is skipped. The value joins row and seq % 97, so row 3 of entry 100 reads
            // "3,3".
            for (std::size_t row = 1; row < deln::kParamRowInfo.size(); ++row) {
                e.content.emplace_back(QString::fromUtf8(deln::kParamRowInfo[row].name),
                                       QStringLiteral("%1,%2").arg(row).arg(seq % 97));
            }
            e.content.emplace_back(QStringLiteral("Часы прибора"),
                                   start.addSecs(seq * 2).toString("dd.MM.yy HH:mm:ss"));
        }
        batch.push_back(std::move(e));
    }
    return batch;
}

// The journal object is local, so it is destroyed before main opens a window on the same path. The
// printed time includes opening it.
void Fill(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    deln::Journal journal = deln::Journal::Open(path);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), QTimeZone(3 * 3600));
    for (qint64 first = 1; first <= kEntries; first += kBatch) {
        journal.AppendAll(Batch(first, start));
    }
    std::printf("filled %d entries in %.1f s\n", kEntries, timer.elapsed() / 1000.0);
}

// Apply with a filter in each field: the queries the engineer waits for after the opening.
void Filtered(deln::JournalWindow& window) {
    // findChild returns null for an unknown name, so these must stay equal to the object names set
    // in the window.
    auto* serial = window.findChild<QLineEdit*>(QStringLiteral("JournalSerial"));
    auto* kind = window.findChild<QComboBox*>(QStringLiteral("JournalKind"));
    auto* fromOn = window.findChild<QCheckBox*>(QStringLiteral("JournalFromOn"));
    auto* from = window.findChild<QDateEdit*>(QStringLiteral("JournalFrom"));
    auto* toOn = window.findChild<QCheckBox*>(QStringLiteral("JournalToOn"));
    auto* to = window.findChild<QDateEdit*>(QStringLiteral("JournalTo"));
    // The clock covers Apply alone; the fields are changed before it starts.
    const auto timed = [&window](const char* what) {
        QElapsedTimer timer;
        timer.start();
        window.Apply();
        std::printf("  filter %s: %.1f ms\n", what,
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
    };
    // Serial number 4703 is meter 3, which has 125,000 of the entries.
    serial->setText(QStringLiteral("4703"));
    timed("serial number");
    serial->clear();
    // Batch makes no Clock entries, so this query has no match in a journal filled here.
    kind->setCurrentIndex(kind->findData(static_cast<int>(deln::EntryKind::Clock)));
    timed("kind with no entry");
    kind->setCurrentIndex(0);
    fromOn->setChecked(true);
    toOn->setChecked(true);
    from->setDate(QDate(2026, 1, 3));
    to->setDate(QDate(2026, 1, 3));
    timed("one day");
    // This day precedes the first entry. Moving the start first keeps it no later than the end.
    from->setDate(QDate(2025, 1, 1));
    to->setDate(QDate(2025, 1, 1));
    timed("a day with no entry");
    fromOn->setChecked(false);
    toOn->setChecked(false);
    // Untimed: it drops the date filter so that the history starts from the full list.
    window.Apply();
    QElapsedTimer timer;
    timer.start();
    window.ShowHistory();  // the newest entry's meter: an eighth of the journal
    std::printf("  history of one meter: %.1f ms\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    bool exportToo = false;
    QString path;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            // Text that is not a number converts to 0 and becomes one run, so the median always
            // has a value to take.
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--export")) {
            exportToo = true;
        } else {
            path = args[i];
        }
    }
    // Declared at main's level so that the temporary journal outlives every run.
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("journal.sqlite"));
    }
    // An existing journal is used as it stands, whatever its size.
    if (!QFileInfo::exists(path)) {
        Fill(path);
    }

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        deln::JournalWindow window(path);
        window.show();
        // show() leaves painting to the event loop; handling the pending events here brings it
        // into the measured time.
        QApplication::processEvents();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        std::printf("run %d: opened in %.1f ms\n", run + 1, ms);
        // The extra queries come after this run's time is stored, so they do not add to it.
        if (run == 0) {
            Filtered(window);
        }
        if (exportToo && run == 0) {
            QTemporaryDir out;
            timer.restart();
            const bool ok = window.ExportTo(out.filePath(QStringLiteral("all.csv")));
            std::printf("export of all entries: %s in %.1f s\n", ok ? "done" : "FAILED",
                        timer.elapsed() / 1000.0);
        }
    }
    std::sort(times.begin(), times.end());
    // With an even number of runs this is the upper of the two middle values: for 4 runs, the
    // third smallest.
    const double median = times[times.size() / 2];
    std::printf("median %.1f ms (limit 1000 ms): %s\n", median, median <= 1000 ? "within" : "OVER");
    return median <= 1000 ? 0 : 1;
}
