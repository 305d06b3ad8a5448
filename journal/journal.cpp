// Opening a journal, for appending or for reading only, and appending to its chain. The queries
// are in journal_queries.cpp, an entry's contents and texts in entry.cpp.

#include "journal/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "journal/hash.h"
#include "journal/schema.h"
#include "link/text.h"

namespace deln {

namespace {

constexpr const char* kSchema[] = {
    "CREATE TABLE entries ("
    " seq INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " time TEXT NOT NULL,"
    " user TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " port TEXT NOT NULL,"
    " meter_number TEXT,"
    " serial_number TEXT,"
    " version TEXT,"
    " content TEXT NOT NULL,"
    " prev_hash TEXT NOT NULL,"
    " hash TEXT NOT NULL)",
    "CREATE UNIQUE INDEX entries_seq ON entries (seq)",
    "CREATE INDEX entries_serial ON entries (serial_number, seq)",
    "CREATE INDEX entries_meter ON entries (meter_number, seq)",
    "CREATE INDEX entries_kind ON entries (kind, seq)",
    "CREATE INDEX entries_time ON entries (julianday(time))",
};

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("deln-journal-%1").arg(++counter);
}

[[noreturn]] void ThrowAppendFailed(const QString& path, const QSqlError& error) {
    const std::string_view reason = ReasonOf(error);
    throw TextError(
        MarkedText{DELN_TR_NOOP("deln", "Запись в журнал %1 не удалась: %2"),
                   {path.toStdString(), reason.empty() ? TextArg(error.text().toStdString())
                                                       : TextArg::Marked(reason)}});
}

void Exec(QSqlQuery& query, const QString& path) {
    if (!query.exec()) {
        ThrowAppendFailed(path, query.lastError());
    }
}

void Exec(QSqlDatabase& db, const QString& sql, const QString& path) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        ThrowAppendFailed(path, query.lastError());
    }
}

// Rolls back a write transaction left by an error.
class WriteTransaction {
  public:
    WriteTransaction(QSqlDatabase& db, const QString& path) : db_(db) {
        // IMMEDIATE takes the write lock before the last hash is read, so two writers cannot
        // both build on the same entry.
        Exec(db_, QStringLiteral("BEGIN IMMEDIATE"), path);
    }
    void Commit(const QString& path) {
        Exec(db_, QStringLiteral("COMMIT"), path);
        done_ = true;
    }
    ~WriteTransaction() {
        if (!done_) {
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

  private:
    QSqlDatabase& db_;
    bool done_ = false;
};

// The driver binds a null QString as NULL: an empty text must stay a text.
QVariant Text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant Bindable(const std::optional<QString>& value) {
    return value ? Text(*value) : QVariant(QMetaType(QMetaType::QString));
}

// Checks a journal that has entries and sets the connection up for appending: write-ahead log,
// each commit on the disk.
void SetUpForAppending(QSqlDatabase& db, const QString& path, bool empty) {
    // Each statement finished before the next: one left open would hold the file.
    if (!empty) {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            ThrowUnavailable(path, check.lastError());
        }
        if (check.value(0).toString() != QLatin1String("ok")) {
            ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл повреждён"));
        }
    }
    {
        QSqlQuery mode(db);
        if (!mode.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !mode.next()) {
            ThrowUnavailable(path, mode.lastError());
        }
        if (mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл доступен только для чтения"));
        }
    }
    {
        QSqlQuery sync(db);
        if (!sync.exec(QStringLiteral("PRAGMA synchronous = FULL"))) {
            ThrowUnavailable(path, sync.lastError());
        }
    }
}

// Creates the tables in an empty file.
void LayOutTables(QSqlDatabase& db, const QString& path) {
    WriteTransaction transaction(db, path);
    // Another program may have laid the tables out since Open looked.
    bool stillEmpty = false;
    if (const std::string_view problem = SchemaProblem(db, path, stillEmpty); !problem.empty()) {
        ThrowUnavailable(path, problem);
    }
    if (stillEmpty) {
        for (const char* sql : kSchema) {
            Exec(db, QString::fromLatin1(sql), path);
        }
        Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kJournalSchemaVersion), path);
    }
    transaction.Commit(path);
}

}  // namespace

Journal::Journal(QString path, QString connection)
    : path_(std::move(path)), connection_(std::move(connection)) {}

Journal::Journal(Journal&& other) noexcept
    : path_(std::move(other.path_)), connection_(std::exchange(other.connection_, QString())) {}

Journal::~Journal() {
    if (connection_.isEmpty()) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase Journal::Db() const {
    return QSqlDatabase::database(connection_, false);
}

Journal Journal::Open(const QString& path, int busyTimeoutMs) {
    const QFileInfo info(path);
    // Checked before SQLite sees the file: it would take any file for an empty database.
    if (!LooksLikeSqlite(path)) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не является базой данных SQLite"));
    }
    if (info.exists() && !info.isWritable()) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл доступен только для чтения"));
    }
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не удаётся открыть"));
    }

    // From here on the connection is closed by the journal's destructor, also on a throw.
    Journal journal(path, NextConnectionName());
    QSqlDatabase db = OpenConnection(path, journal.connection_, false, busyTimeoutMs);
    if (!db.isOpen()) {
        ThrowUnavailable(path, db.lastError());
    }
    bool empty = false;
    if (const std::string_view problem = SchemaProblem(db, path, empty); !problem.empty()) {
        ThrowUnavailable(path, problem);
    }
    SetUpForAppending(db, path, empty);
    if (empty) {
        LayOutTables(db, path);
    }
    return journal;
}

qint64 Journal::Append(const Entry& entry) {
    return AppendAll(std::span<const Entry>(&entry, 1));
}

qint64 Journal::AppendAll(std::span<const Entry> entries) {
    return AppendWith(entries, nullptr);
}

qint64 Journal::AppendWith(std::span<const Entry> entries,
                           const std::function<void(QSqlDatabase&, size_t, qint64)>& alongside) {
    QSqlDatabase db = Db();
    WriteTransaction transaction(db, path_);
    QSqlQuery last(db);
    last.prepare(QStringLiteral("SELECT seq, hash FROM entries ORDER BY seq DESC LIMIT 1"));
    Exec(last, path_);
    qint64 seq = 0;
    QString prevHash = GenesisHash();
    if (last.next()) {
        seq = last.value(0).toLongLong();
        prevHash = last.value(1).toString();
    }
    last.finish();

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO entries (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?)")
                       .arg(QLatin1String(kEntryColumns)));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        ++seq;
        const EntryColumns columns = ColumnsOf(seq, entry);
        const QString hash = EntryHash(prevHash, columns);
        insert.addBindValue(seq);
        insert.addBindValue(Text(columns.kind));
        insert.addBindValue(Text(columns.time));
        insert.addBindValue(Text(columns.user));
        insert.addBindValue(Text(columns.host));
        insert.addBindValue(Text(columns.port));
        insert.addBindValue(Bindable(columns.meterNumber));
        insert.addBindValue(Bindable(columns.serialNumber));
        insert.addBindValue(Bindable(columns.version));
        insert.addBindValue(Text(columns.content));
        insert.addBindValue(prevHash);
        insert.addBindValue(hash);
        Exec(insert, path_);
        prevHash = hash;
        if (alongside) {
            alongside(db, i, seq);
        }
    }
    transaction.Commit(path_);
    return seq;
}

// Reading only: the window's view of a journal another part of the program may be writing.

Journal Journal::OpenForReading(const QString& path) {
    if (!LooksLikeSqlite(path)) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не является базой данных SQLite"));
    }
    Journal journal(path, NextConnectionName());
    if (QFileInfo(path).exists()) {
        bool empty = false;
        {
            QSqlDatabase db = OpenConnection(path, journal.connection_, true, 5000);
            if (!db.isOpen()) {
                ThrowUnavailable(path, db.lastError());
            }
            if (const std::string_view problem = SchemaProblem(db, path, empty); !problem.empty()) {
                ThrowUnavailable(path, problem);
            }
            if (!empty) {
                return journal;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(journal.connection_);
        journal.connection_ = NextConnectionName();
    }
    // No journal yet: an empty one in memory answers every query, and no file is made.
    QSqlDatabase memory =
        OpenConnection(QStringLiteral(":memory:"), journal.connection_, false, 5000);
    if (!memory.isOpen()) {
        ThrowUnavailable(path, memory.lastError());
    }
    for (const char* sql : kSchema) {
        Exec(memory, QString::fromLatin1(sql), path);
    }
    return journal;
}

}  // namespace deln
