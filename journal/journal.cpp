#include "journal/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>
#include <array>
#include <atomic>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

#include "journal/hash.h"
#include "journal/schema.h"
#include "link/text.h"

namespace deln {

namespace {

constexpr std::array<std::pair<EntryKind, const char*>, 7> kKindNames{{
    {EntryKind::Read, "read"},
    {EntryKind::WriteIntent, "write-intent"},
    {EntryKind::WriteOutcome, "write-outcome"},
    {EntryKind::Clock, "clock"},
    {EntryKind::Calibration, "calibration"},
    {EntryKind::ConfigFile, "config-file"},
    {EntryKind::BusScan, "bus-scan"},
}};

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

std::optional<QString> Nullable(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// The driver binds a null QString as NULL: an empty text must stay a text.
QVariant Text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant Bindable(const std::optional<QString>& value) {
    return value ? Text(*value) : QVariant(QMetaType(QMetaType::QString));
}

// The entry at the query's row; nullopt for a kind this program does not write (the verifier
// says what is wrong with it).
std::optional<StoredEntry> ReadRow(const QSqlQuery& query) {
    const std::optional<EntryKind> kind = KindNamed(query.value(1).toString());
    if (!kind) {
        return std::nullopt;
    }
    StoredEntry stored;
    stored.seq = query.value(0).toLongLong();
    Entry& e = stored.entry;
    e.kind = *kind;
    e.time = query.value(2).toString();
    e.user = query.value(3).toString();
    e.host = query.value(4).toString();
    e.port = query.value(5).toString();
    e.meterNumber = Nullable(query.value(6));
    e.serialNumber = Nullable(query.value(7));
    e.version = Nullable(query.value(8));
    e.content = DecodeContent(query.value(9).toString()).value_or(Content{});
    stored.prevHash = query.value(10).toString();
    stored.hash = query.value(11).toString();
    return stored;
}

std::vector<StoredEntry> ReadEntries(QSqlQuery& query) {
    std::vector<StoredEntry> out;
    while (query.next()) {
        if (std::optional<StoredEntry> stored = ReadRow(query)) {
            out.push_back(std::move(*stored));
        }
    }
    return out;
}

QString JulianBound(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// The entries `filter` matches, newest first, executed and ready to step through.
QSqlQuery SelectEntries(const QSqlDatabase& db, const QString& path, const EntryFilter& filter) {
    QStringList where;
    QVariantList binds;
    if (filter.serialNumber) {
        where << QStringLiteral("serial_number = ?");
        binds << *filter.serialNumber;
    }
    if (filter.meterNumber) {
        where << QStringLiteral("meter_number = ?");
        binds << *filter.meterNumber;
    }
    if (filter.kind) {
        where << QStringLiteral("kind = ?");
        binds << KindName(*filter.kind);
    }
    if (filter.from) {
        where << QStringLiteral("julianday(time) >= julianday(?)");
        binds << JulianBound(*filter.from);
    }
    if (filter.to) {
        where << QStringLiteral("julianday(time) <= julianday(?)");
        binds << JulianBound(*filter.to);
    }
    QString sql = QStringLiteral("SELECT %1 FROM entries").arg(QLatin1String(kEntryColumns));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    sql +=
        filter.oldestFirst ? QStringLiteral(" ORDER BY seq") : QStringLiteral(" ORDER BY seq DESC");
    if (filter.limit > 0) {
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& bind : binds) {
        query.addBindValue(bind);
    }
    if (!query.exec()) {
        ThrowUnavailable(path, query.lastError());
    }
    return query;
}

}  // namespace

QString KindName(EntryKind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

std::optional<EntryKind> KindNamed(const QString& name) {
    for (const auto& [k, text] : kKindNames) {
        if (name == QLatin1String(text)) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<QString> Entry::Value(const QString& key) const {
    for (const auto& [k, v] : content) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

QString JournalTime(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString CurrentUser() {
    for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty()) {
            return user;
        }
    }
#ifdef Q_OS_UNIX
    // A service or a container may set none of them.
    if (const passwd* entry = getpwuid(geteuid())) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    return {};
}

QString CurrentHost() {
    return QSysInfo::machineHostName();
}

Content WriteIntentContent(const QString& reg, const std::optional<QString>& before,
                           const QString& sent) {
    return {{QLatin1String(kKeyRegister), reg},
            {QLatin1String(kKeyValueBefore),
             before ? *before : QString::fromUtf8(DELN_TR_NOOP("deln", "не считано"))},
            {QLatin1String(kKeyValueSent), sent}};
}

QString OutcomeAnswered() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "ответ прибора"));
}

QString OutcomeCheckRefused(const QString& message) {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "отказ проверки: %1")).arg(message);
}

QString OutcomeLinkFailed() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "Сбой связи"));
}

QString OutcomeNoAnswer() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "нет ответа прибора"));
}

QString OutcomeUnknown() {
    return QString::fromUtf8(DELN_TR_NOOP("deln", "исход неизвестен"));
}

Content WriteOutcomeContent(qint64 intentSeq, const QString& outcome) {
    return {{QLatin1String(kKeyIntent), QString::number(intentSeq)},
            {QLatin1String(kKeyOutcome), outcome}};
}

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
    if (empty) {
        WriteTransaction transaction(db, path);
        // Another program may have laid the tables out since the look above.
        bool stillEmpty = false;
        if (const std::string_view problem = SchemaProblem(db, path, stillEmpty);
            !problem.empty()) {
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

std::vector<StoredEntry> Journal::Entries(const EntryFilter& filter) const {
    QSqlQuery query = SelectEntries(Db(), path_, filter);
    return ReadEntries(query);
}

std::vector<StoredEntry> Journal::History(const QString& serialNumber, int limit) const {
    EntryFilter filter;
    filter.serialNumber = serialNumber;
    filter.limit = limit;
    return Entries(filter);
}

std::optional<StoredEntry> Journal::EntryAt(qint64 seq) const {
    QSqlQuery query(Db());
    query.prepare(
        QStringLiteral("SELECT %1 FROM entries WHERE seq = ?").arg(QLatin1String(kEntryColumns)));
    query.addBindValue(seq);
    if (!query.exec()) {
        ThrowUnavailable(path_, query.lastError());
    }
    std::vector<StoredEntry> found = ReadEntries(query);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

QString Journal::OutcomeOf(qint64 intentSeq) const {
    QSqlQuery query(Db());
    // The intent's number is the first pair of an outcome's content.
    query.prepare(
        QStringLiteral("SELECT content FROM entries WHERE kind = ? AND seq > ? AND "
                       "content LIKE ? ORDER BY seq"));
    query.addBindValue(KindName(EntryKind::WriteOutcome));
    query.addBindValue(intentSeq);
    query.addBindValue(QStringLiteral("%1=%2\n%").arg(QLatin1String(kKeyIntent)).arg(intentSeq));
    if (!query.exec()) {
        ThrowUnavailable(path_, query.lastError());
    }
    while (query.next()) {
        const std::optional<Content> content = DecodeContent(query.value(0).toString());
        if (!content || content->empty() ||
            content->front() !=
                std::pair(QString::fromLatin1(kKeyIntent), QString::number(intentSeq))) {
            continue;
        }
        for (const auto& [key, value] : *content) {
            if (key == QLatin1String(kKeyOutcome)) {
                return value;
            }
        }
    }
    return OutcomeUnknown();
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

void Journal::ForEach(const EntryFilter& filter,
                      const std::function<void(const StoredEntry&)>& visit) const {
    QSqlQuery query = SelectEntries(Db(), path_, filter);
    while (query.next()) {
        if (const std::optional<StoredEntry> stored = ReadRow(query)) {
            visit(*stored);
        }
    }
    if (query.lastError().isValid()) {
        ThrowUnavailable(path_, query.lastError());
    }
}

}  // namespace deln
