// The journal's costs on this machine's disk, beside their limits:
//   - an entry's commit (Journal::Append of a write intent) against a bare insert of the same row
//     into a file of the same layout, each its own transaction, WAL and synchronous=FULL, taking
//     turns in one run;
//   - on a journal of many entries (1 million over 200 meters by default, filled with AppendAll
//     in batches of 10 000): the history of one serial number, the newest entries with and
//     without a time range, and the bytes an entry takes in the file after a checkpoint.
//   journal-bench [--entries N] [--meters M] [--commits K] [--queries Q] [--dir DIR] [--keep]
// The files go to a temporary folder under DIR (default: the system's temporary folder) and are
// removed at the end, unless --keep. Exit code 1 when a limit is missed, 2 when the run itself
// failed.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal/hash.h"
#include "journal/journal.h"
#include "link/text.h"

namespace {

using deln::Content;
using deln::Entry;
using deln::EntryKind;
using deln::Journal;
using Clock = std::chrono::steady_clock;

// Compared with the median of Journal::Append alone. The bare insert and the differences are
// printed beside it but don't change the exit code.
constexpr double kCommitLimitMs = 2.0;
// Applies to the median of the runs after the first, and just to the two History calls in Run. The
// other queries are timed without a limit.
constexpr double kHistoryLimitMs = 50.0;
constexpr int kBatch = 10000;

struct Options {
    qint64 entries = 1000000;
    int meters = 200;
    int commits = 200;
    // One run is set apart as the first, so 21 leaves 20 samples for the statistics.
    int queries = 21;
    QString dir = QDir::tempPath();
    bool keep = false;
};

// Clock is steady_clock, so a change of the system time during a run can't distort or reverse a
// measurement.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double median = 0;
    double min = 0;
    double max = 0;
    double p10 = 0;
    double p90 = 0;
};

// Takes the samples by value, so the sort leaves the caller's order alone. At least one sample is
// needed: front(), back() and size() - 1 have no meaning on an empty vector.
Stats StatsOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    // Picks the nearest rank without interpolating, so each figure is a time really measured. With
    // 200 samples the median is index 0.5 * 199 + 0.5 = 100, the 10 % point is 20.4 cut to 20, and
    // the 90 % point is 179.6 cut to 179.
    const auto at = [&samples](double q) {
        return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)];
    };
    // The order follows the fields of Stats: median, min, max, p10, p90. Reordering the fields
    // would silently mix up the figures.
    return {at(0.5), samples.front(), samples.back(), at(0.1), at(0.9)};
}

QString Spread(const Stats& s) {
    return QStringLiteral("median %1 ms (%2-%3, 10-90 %: %4-%5)")
        .arg(s.median, 0, 'f', 3)
        .arg(s.min, 0, 'f', 3)
        .arg(s.max, 0, 'f', 3)
        .arg(s.p10, 0, 'f', 3)
        .arg(s.p90, 0, 'f', 3);
}

// The meters of the journal: serial numbers, bus numbers and program versions.
struct Meter {
    QString serial;
    QString number;
    QString version;
};

// Serial numbers are 137 apart and so differ between meters: index 1 gets 4020137. Bus numbers run
// from 1 to 32 and then repeat, so index 33 shares number 2 with index 1. A query for one meter
// therefore has to go by the serial number.
std::vector<Meter> MetersOf(int count) {
    std::vector<Meter> meters;
    for (int i = 0; i < count; ++i) {
        meters.push_back({QString::number(4020000 + 137 * i), QString::number(1 + i % 32),
                          i % 3 == 0 ? QStringLiteral("2.5") : QStringLiteral("2.6")});
    }
    return meters;
}

// Thirteen parameter rows, twenty composition rows and the meter's clock, as a read-all brings.
Content ReadContent(qint64 n) {
    Content c;
    // 1 register range + 13 parameters + 20 components + the clock + the result = 36 items.
    c.reserve(36);
    c.emplace_back(QStringLiteral("registers"), QStringLiteral("1-60"));
    static const char* const kParameters[] = {
        "Давление базовое, кПа", "Температура базовая, °C", "Диаметр трубы, мм",
        "Коэффициент скорости",  "Порог отсечки, м/с",      "Период усреднения, с",
        "Адрес на шине",         "Скорость обмена, бод",    "Число лучей",
        "Длина пути 1, мм",      "Длина пути 2, мм",        "Угол луча, °",
        "Задержка датчика, мкс"};
    int i = 0;
    for (const char* name : kParameters) {
        // The value depends on n and on the row, so neighbouring entries don't repeat the same
        // text, yet a rerun gives the same journal. It stays between 100 and 100 + 996 / 7 =
        // 242.2857; for n = 0 the second row is 100 + 1 / 7, written "100.1429".
        c.emplace_back(
            QString::fromUtf8(name),
            QString::number(100.0 + static_cast<double>((n * 7 + i++) % 997) / 7.0, 'f', 4));
    }
    static const char* const kComponents[] = {"CH4",     "C2H6",    "C3H8",  "i-C4H10", "n-C4H10",
                                              "i-C5H12", "n-C5H12", "C6H14", "C7H16",   "C8H18",
                                              "C9H20",   "C10H22",  "N2",    "CO2",     "H2S",
                                              "H2O",     "He",      "H2",    "O2",      "CO"};
    int k = 0;
    for (const char* name : kComponents) {
        // The first component is constant and the others change with n, from 0 to 399 / 97 =
        // 4.1134. For n = 0 and k = 1 the value is 31 / 97, written "0.3196".
        const double fraction = k == 0 ? 92.1534 : static_cast<double>((n + k * 31) % 400) / 97.0;
        // The last percent sign has no digit after it, so arg() leaves it in the text as the unit.
        c.emplace_back(QStringLiteral("Состав: %1, %").arg(QLatin1String(name)),
                       QString::number(fraction, 'f', 4));
        ++k;
    }
    c.emplace_back(QStringLiteral("Часы прибора"), QStringLiteral("2026-12-17 18:02:03"));
    c.emplace_back(QStringLiteral("result"), deln::OutcomeAnswered());
    return c;
}

// A write intent as the window makes it: the register, the parameter's name, the value before
// and the value sent, and where the value came from.
Content IntentContent(qint64 n) {
    // The register runs from 9 to 58 and the old value from 101.325 to 113.325, while the value
    // sent stays 101.425. The same n gives the same content.
    Content c = deln::WriteIntentContent(
        QString::number(9 + n % 50), QString::number(101.325 + static_cast<double>(n % 13), 'f', 3),
        QString::number(101.425, 'f', 3));
    // Inserting at begin() + 1 puts the name second, and needs WriteIntentContent to return at
    // least one item.
    c.insert(c.begin() + 1, {QStringLiteral("parameter"), QStringLiteral("Давление базовое, кПа")});
    c.emplace_back(QStringLiteral("origin"), QStringLiteral("таблица параметров"));
    return c;
}

// Fills what the kinds of entry have in common. The caller must still set kind and content.
Entry BaseEntry(const QDateTime& time, const Meter& meter) {
    Entry e;
    e.time = deln::JournalTime(time);
    e.user = QStringLiteral("engineer");
    e.host = QStringLiteral("stand-1");
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.meterNumber = meter.number;
    e.serialNumber = meter.serial;
    e.version = meter.version;
    return e;
}

// The journal's history: sessions of ten entries with one meter (four reads, three writes
// with their outcomes), the meters taking turns in a fixed pseudo-random order, 30 s apart.
class History {
  public:
    explicit History(int meters) : meters_(MetersOf(meters)) {}

    // A fixed offset of three hours from UTC, so the entries' times don't depend on the zone of
    // the machine, and no daylight-saving change breaks the even 30 s steps.
    static QDateTime Start() {
        return QDateTime(QDate(2026, 1, 12), QTime(8, 0), QTimeZone(3 * 3600));
    }
    // Also turns an entry count into a time span for the range queries: 2880 entries make a day,
    // and a million entries cover about 347 days.
    static constexpr int kStepSeconds = 30;

    // Entry number `seq` (from 1) of the history.
    Entry At(qint64 seq) {
        const qint64 n = seq - 1;
        const qint64 session = n / 10;
        // 7919 is prime, so unless the meter count is a multiple of it, the sessions visit each
        // meter once before any comes round again. With 200 meters, session 0 takes index 13 and
        // session 1 takes 7932 % 200 = 132. A million entries are 100 000 sessions, which gives
        // each of the 200 meters 500 sessions, or 5000 entries.
        const Meter& meter = meters_[static_cast<size_t>((session * 7919 + 13) % meters_.size())];
        Entry e = BaseEntry(Start().addSecs(n * kStepSeconds), meter);
        // Positions 2, 4 and 6 are intents, and 3, 5 and 7 fall to the default as their outcomes.
        // Each outcome must directly follow its intent, because it refers to it by number.
        switch (n % 10) {
            case 0:
            case 1:
            case 8:
            case 9:
                e.kind = EntryKind::Read;
                e.content = ReadContent(n);
                break;
            case 2:
            case 4:
            case 6:
                e.kind = EntryKind::WriteIntent;
                e.content = IntentContent(n);
                break;
            default:
                e.kind = EntryKind::WriteOutcome;
                // seq - 1 is the intent just before: entry 4 (n = 3) answers entry 3 (n = 2). This
                // holds when the entries go into an empty journal in order, with numbers counted
                // from 1.
                e.content = deln::WriteOutcomeContent(seq - 1, deln::OutcomeAnswered());
                break;
        }
        return e;
    }

    // The index wraps round, so any i is valid as long as there is at least one meter, which
    // ParseOptions ensures.
    const Meter& MeterAt(size_t i) const { return meters_[i % meters_.size()]; }

  private:
    std::vector<Meter> meters_;
};

// A plain connection with the journal's pragmas, for the bare insert and the checkpoint.
class Plain {
  public:
    // Qt keeps connections by name in one registry, and adding a name again replaces the earlier
    // connection. The running count keeps several Plain objects apart while they are alive
    // together.
    explicit Plain(const QString& path)
        : name_(QStringLiteral("journal-bench-plain-%1").arg(++count_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // Lets a statement wait up to 5 s for a lock held by another connection instead of failing
        // at once. The filled journal's file is open through Journal at the same time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            throw std::runtime_error(db.lastError().text().toStdString());
        }
        Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        // Unlike the WAL mode, which is stored in the file, this setting belongs to the connection
        // and must be made on each one. With FULL, SQLite syncs the log at each commit, and that
        // is the cost the bare insert has to share with Append.
        Exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }
    ~Plain() {
        {
            // The handle lives in a block of its own because removeDatabase must not run while a
            // QSqlDatabase for that name exists. Queries on the connection must be gone by then
            // too, so a BareInsert has to be destroyed before its Plain. The false argument keeps
            // Qt from opening the connection again.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }

    // Gives the first column of the first row, or an invalid QVariant when the statement returns
    // no row. A failure is thrown with the SQL text in front, and main turns it into exit code 2.
    QVariant Exec(const QString& sql) const {
        QSqlQuery query(Db());
        if (!query.exec(sql)) {
            throw std::runtime_error(sql.toStdString() + ": " +
                                     query.lastError().text().toStdString());
        }
        return query.next() ? query.value(0) : QVariant();
    }

  private:
    inline static int count_ = 0;
    QString name_;
};

// The same row as Append stores, inserted as it is: no lock taken first, no last entry read,
// no hash made.
class BareInsert {
  public:
    // Prepared once and run again for each row, so parsing the SQL isn't part of the measured
    // insert. SQLite compiles it against the existing table, so the entries table must be there
    // before this object is made.
    explicit BareInsert(const Plain& plain) : query_(plain.Db()) {
        query_.prepare(
            QStringLiteral("INSERT INTO entries (seq, kind, time, user, host, port, meter_number, "
                           "serial_number, version, content, prev_hash, hash) VALUES (?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }

    void Insert(const Entry& entry) {
        // The number is raised first, so rows start at 1. The count goes on through both
        // comparisons: after 10 + 200 rows in the first, the second starts at 211.
        const deln::EntryColumns columns = deln::ColumnsOf(++seq_, entry);
        // Values are bound by position, so these calls must keep the order of the column list in
        // the INSERT.
        query_.addBindValue(seq_);
        query_.addBindValue(columns.kind);
        query_.addBindValue(columns.time);
        query_.addBindValue(columns.user);
        query_.addBindValue(columns.host);
        query_.addBindValue(columns.port);
        // An absent optional is bound as a null string. BaseEntry fills all three of these fields,
        // so the rows here carry real values.
        query_.addBindValue(columns.meterNumber.value_or(QString()));
        query_.addBindValue(columns.serialNumber.value_or(QString()));
        query_.addBindValue(columns.version.value_or(QString()));
        query_.addBindValue(columns.content);
        query_.addBindValue(kHash);
        query_.addBindValue(kHash);
        // No transaction is opened, so SQLite commits each row by itself and the time of this call
        // includes the commit.
        if (!query_.exec()) {
            throw std::runtime_error(query_.lastError().text().toStdString());
        }
    }

  private:
    // Constant text fills both hash columns, so the row has them without any time spent on
    // computing a hash.
    inline static const QString kHash = QString(64, QLatin1Char('a'));
    QSqlQuery query_;
    qint64 seq_ = 0;
};

// Append against the bare insert, taking turns; both medians and their difference.
bool CompareCommits(Journal& journal, BareInsert& bare, History& history, int commits,
                    const char* where) {
    std::vector<double> append;
    std::vector<double> plain;
    std::vector<double> difference;
    const Meter& meter = history.MeterAt(0);
    // Counting from -10 keeps the first ten turns out of the samples, while i + 10 still gives
    // IntentContent a number from 0 up.
    for (int i = -10; i < commits; ++i) {  // ten of each first, not counted
        Entry e = BaseEntry(QDateTime::currentDateTime(), meter);
        e.kind = EntryKind::WriteIntent;
        e.content = IntentContent(i + 10);
        // The entry is complete before the clock starts, and both inserts get the same one, so the
        // two times differ by the work of storing it and not by its content.
        auto start = Clock::now();
        journal.Append(e);
        const double a = MsSince(start);
        start = Clock::now();
        bare.Insert(e);
        const double b = MsSince(start);
        if (i >= 0) {
            append.push_back(a);
            plain.push_back(b);
            // Both times of a pair are taken one right after the other, so a slow spell of the
            // disk tends to hit both and largely cancels here.
            difference.push_back(a - b);
        }
    }
    const Stats a = StatsOf(append);
    const Stats b = StatsOf(plain);
    const Stats d = StatsOf(difference);
    // Not the same figure as the median of the pairwise differences. For Append 1, 2, 9 and bare
    // 0, 5, 6 the medians differ by 2 - 5 = -3, while the pairs give 1, -3, 3 with median 1. Both
    // are printed.
    const double over = a.median - b.median;
    std::printf("commit, %s, %d each:\n", where, commits);
    std::printf("  Journal::Append  %s\n", qPrintable(Spread(a)));
    std::printf("  bare INSERT      %s\n", qPrintable(Spread(b)));
    std::printf("  difference of the medians %.3f ms; median of the pairwise differences %s\n",
                over, qPrintable(Spread(d)));
    std::printf(
        "  ratio Append / bare %.2f; limit: Append median <= %.1f ms: %.3f of it (%s); "
        "the difference against the same %.1f ms: %.3f of it\n",
        a.median / b.median, kCommitLimitMs, a.median / kCommitLimitMs,
        a.median <= kCommitLimitMs ? "met" : "missed", kCommitLimitMs, over / kCommitLimitMs);
    return a.median <= kCommitLimitMs;
}

// Runs `query` `runs` times; the first run apart, the median over the others.
Stats TimeQuery(const char* what, int runs, const std::function<size_t()>& query,
                double limit = 0) {
    std::vector<double> samples;
    size_t rows = 0;
    double first = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        rows = query();
        const double ms = MsSince(start);
        // The first run may have to read pages from the disk that later runs find in a cache, so
        // it is printed by itself and kept out of the median.
        if (i == 0) {
            first = ms;
        } else {
            samples.push_back(ms);
        }
    }
    // Needs runs of at least 2, or there would be no sample left. ParseOptions refuses a smaller
    // --queries.
    const Stats s = StatsOf(samples);
    std::printf("  %-44s %6zu rows, first run %.1f ms, then %s", what, rows, first,
                qPrintable(Spread(s)));
    // A limit of 0 means none. A miss is just printed here; the caller has to judge the returned
    // Stats for the exit code.
    if (limit > 0) {
        std::printf("; limit %.0f ms: %.3f of it (%s)", limit, s.median / limit,
                    s.median <= limit ? "met" : "missed");
    }
    std::printf("\n");
    return s;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        // On a match this moves i on to the value, so the loop's own step then goes past both. For
        // "--meters 50" at index 1, i becomes 2 and the loop goes on at 3. An option that comes
        // last without its value gives nullptr, falls through to the final else and ends in the
        // usage text.
        const auto value = [&](const char* name) -> const char* {
            return std::strcmp(argv[i], name) == 0 && i + 1 < argc ? argv[++i] : nullptr;
        };
        if (const char* v = value("--entries")) {
            options.entries = std::atoll(v);
        } else if (const char* v = value("--meters")) {
            options.meters = std::atoi(v);
        } else if (const char* v = value("--commits")) {
            options.commits = std::atoi(v);
        } else if (const char* v = value("--queries")) {
            options.queries = std::atoi(v);
        } else if (std::strcmp(argv[i], "--keep") == 0) {
            options.keep = true;
        } else if (const char* v = value("--dir")) {
            options.dir = QString::fromLocal8Bit(v);
        } else {
            return false;
        }
    }
    // Catches text that isn't a number as well, since atoi and atoll give 0 for it: "--entries
    // abc" is refused here.
    return options.entries > 0 && options.meters > 0 && options.commits > 0 && options.queries > 1;
}

int Run(const Options& options) {
    // Declared before the databases, so it is destroyed after them: the connections are closed by
    // the time the folder is removed, also when an exception leaves the function.
    QTemporaryDir dir(QDir(options.dir).filePath(QStringLiteral("journal-bench-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "journal-bench: no temporary folder in %s\n", qPrintable(options.dir));
        return 2;
    }
    dir.setAutoRemove(!options.keep);
    // Commit times depend on the disk and file system under the folder, so the results are printed
    // with both.
    const QStorageInfo storage(dir.path());
    std::printf("folder %s on %s (%s)\n", qPrintable(dir.path()), storage.device().constData(),
                storage.fileSystemType().constData());
    History history(options.meters);
    // Gathered with &=, which doesn't short-circuit, so a missed limit doesn't stop the later
    // measurements.
    bool met = true;

    // The bare file gets the journal's own layout (table and indexes), then plain inserts.
    const QString barePath = dir.filePath(QStringLiteral("bare.sqlite"));
    { Journal::Open(barePath); }
    Plain plain(barePath);
    // Declared after plain, so its query is destroyed before the connection it uses is removed.
    BareInsert bare(plain);
    {
        Journal fresh = Journal::Open(dir.filePath(QStringLiteral("fresh.sqlite")));
        met &= CompareCommits(fresh, bare, history, options.commits, "new journal");
    }

    const QString bigPath = dir.filePath(QStringLiteral("big.sqlite"));
    Journal big = Journal::Open(bigPath);
    auto start = Clock::now();
    for (qint64 first = 1; first <= options.entries; first += kBatch) {
        std::vector<Entry> batch;
        // One past the batch's last entry, so the last batch may be shorter. With 25 000 entries
        // the batches start at 1, 10 001 and 20 001, and the last one ends before 25 001.
        const qint64 end = std::min(options.entries + 1, first + kBatch);
        batch.reserve(static_cast<size_t>(end - first));
        for (qint64 seq = first; seq < end; ++seq) {
            batch.push_back(history.At(seq));
        }
        big.AppendAll(batch);
    }
    // Includes building the entries in History::At, so the printed rate is a little below what
    // AppendAll reaches alone.
    const double fillMs = MsSince(start);
    std::printf(
        "filled %lld entries over %d meters with AppendAll in batches of %d: %.1f s, "
        "%.0f entries/s\n",
        static_cast<long long>(options.entries), options.meters, kBatch, fillMs / 1000.0,
        static_cast<double>(options.entries) / (fillMs / 1000.0));
    {
        Plain checkpoint(bigPath);
        // Moves the log's pages into the main file and cuts the log to zero length. Without it
        // part of the entries would still be in the log, and the bytes per entry would come out
        // too low. The log's size is printed below to show whether it was emptied.
        checkpoint.Exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const qint64 bytes = QFileInfo(bigPath).size();
    std::printf("file after a checkpoint: %lld bytes, %.0f bytes per entry (wal %lld bytes)\n",
                static_cast<long long>(bytes),
                static_cast<double>(bytes) / static_cast<double>(options.entries),
                static_cast<long long>(QFileInfo(bigPath + QStringLiteral("-wal")).size()));

    // A meter from the middle of the list: with 200 meters index 100, serial number 4020000 +
    // 13700 = 4033700.
    const QString serial = history.MeterAt(options.meters / 2).serial;
    Plain bigPlain(bigPath);
    std::printf("queries, %d runs each (the first apart):\n", options.queries);
    // The filter is copied into the returned function, so the caller's variable may change or go
    // out of scope. The journal is held by reference and must outlive it.
    const auto entries = [&big](const deln::EntryFilter& filter) {
        return [&big, filter] { return big.Entries(filter).size(); };
    };
    const Stats all = TimeQuery(
        "History(serial, 0)", options.queries, [&] { return big.History(serial, 0).size(); },
        kHistoryLimitMs);
    const Stats window = TimeQuery(
        "History(serial, 1000)", options.queries, [&] { return big.History(serial, 1000).size(); },
        kHistoryLimitMs);
    met &= all.median <= kHistoryLimitMs && window.median <= kHistoryLimitMs;
    // The same rows read through a plain query, nothing decoded: what SQLite itself costs.
    const auto bareHistory = [&](int limit) {
        // limit is copied because it is a parameter of the outer lambda and is gone once that
        // returns. The serial number and the connection are taken by reference from Run.
        return [&, limit] {
            QSqlQuery query(bigPlain.Db());
            // Rows are read once from first to last, so Qt needn't keep those already passed.
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT seq, kind, time, user, host, port, meter_number, "
                                         "serial_number, version, content, prev_hash, hash FROM "
                                         "entries WHERE serial_number = ? ORDER BY seq DESC%1")
                              .arg(limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
            query.addBindValue(serial);
            if (!query.exec()) {
                throw std::runtime_error(query.lastError().text().toStdString());
            }
            size_t rows = 0;
            qsizetype chars = 0;
            while (query.next()) {
                for (int i = 0; i < 12; ++i) {
                    // Reading all twelve columns as text makes the query deliver its data, not
                    // just step over the rows. Adding up the lengths and using the sum in the
                    // result keeps the reads from being dropped as unused.
                    chars += query.value(i).toString().size();
                }
                ++rows;
            }
            return chars > 0 ? rows : 0;
        };
    };
    TimeQuery("bare SELECT of History(serial, 0)'s rows", options.queries, bareHistory(0));
    TimeQuery("bare SELECT of History(serial, 1000)'s rows", options.queries, bareHistory(1000));
    TimeQuery("Entries({}) (newest 1000)", options.queries, entries({}));
    // A day and a week in the middle of the journal's time.
    const QDateTime middle = History::Start().addSecs(options.entries / 2 * History::kStepSeconds);
    for (const auto& [what, days] : {std::pair{"Entries(from, to) one day mid-journal", 1},
                                     std::pair{"Entries(from, to) one week mid-journal", 7},
                                     std::pair{"Entries(from, to) 30 days mid-journal", 30}}) {
        deln::EntryFilter filter;
        filter.from = middle;
        filter.to = middle.addDays(days);
        TimeQuery(what, options.queries, entries(filter));
    }
    {
        // Serial number and time range together: a week holds 2016 sessions, so with 200 meters
        // about 10 of them, or 100 entries, belong to this one.
        deln::EntryFilter filter;
        filter.serialNumber = serial;
        filter.from = middle;
        filter.to = middle.addDays(7);
        TimeQuery("Entries(serial, one week mid-journal)", options.queries, entries(filter));
    }

    // Comes after the queries because it adds entries to the big journal. The bare file still has
    // few rows, so the difference now also shows what the journal's size costs Append.
    met &= CompareCommits(big, bare, history, options.commits, "on the filled journal");
    std::printf("limits: %s\n", met ? "all met" : "missed");
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's SQL drivers are plugins and need an application object, which must exist before the
    // first connection and outlive the last one.
    QCoreApplication app(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: journal-bench [--entries N] [--meters M] [--commits K] "
                     "[--queries Q] [--dir DIR] [--keep]\n");
        return 2;
    }
    try {
        // Errors are thrown from deep inside, and catching them here lets Run's objects close
        // their connections and remove the folder on the way out.
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "journal-bench: %s\n", e.what());
    }
    return 2;
}
