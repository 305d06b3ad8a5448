/*
 * Keeps one hash chain on a PostgreSQL server that several PCs append to. Open connects, checks
 * the layout and creates it if asked; Deliver then appends parcels in one transaction, and Verify
 * walks the stored chain. Writers are kept apart by an advisory lock that Transaction takes first,
 * so the newest entry read after it stays the newest until commit. The id of each parcel makes a
 * repeated delivery find the earlier row instead of adding a second one. Database errors reach the
 * caller as ServerUnavailable, with a reason worded by ReasonOf.
 */
#include "journal/server_journal.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <atomic>
#include <map>

#include "journal/hash.h"

namespace deln {

namespace {

// The columns as the server stores them; "user" is a reserved word there.
constexpr const char* kServerColumns =
    "seq, kind, time, \"user\", host, port, meter_number, serial_number, version, content, "
    "prev_hash, hash, id, delivered";

// Every writer of the chain, on every PC, takes this lock for its transaction.
constexpr const char* kTakeChainLock = "SELECT pg_advisory_xact_lock(4020, 1)";

// seq has no database sequence behind it: Deliver assigns the numbers under the chain lock, so a
// rolled back transaction leaves no gap. UNIQUE on id lets a parcel be stored only once. The
// columns that may be NULL are the optional fields of Entry.
constexpr const char* kSchema[] = {
    "CREATE TABLE journal_schema (version integer NOT NULL)",
    "CREATE TABLE entries ("
    " seq bigint PRIMARY KEY,"
    " kind text NOT NULL,"
    " time text NOT NULL,"
    " \"user\" text NOT NULL,"
    " host text NOT NULL,"
    " port text NOT NULL,"
    " meter_number text,"
    " serial_number text,"
    " version text,"
    " content text NOT NULL,"
    " prev_hash text NOT NULL,"
    " hash text NOT NULL,"
    " id text NOT NULL UNIQUE,"
    " delivered text NOT NULL)",
    "CREATE INDEX entries_serial ON entries (serial_number, seq)",
    "CREATE INDEX entries_meter ON entries (meter_number, seq)",
    "CREATE INDEX entries_kind ON entries (kind, seq)",
};

struct KnownError {
    const char* sqlState;  // empty: matched on the words only
    const char* words;     // a pattern of the server's or libpq's words
    const char* reason;
};

// The password first: libpq says it inside "connection to server ... failed".
constexpr std::array<KnownError, 13> kKnownErrors{{
    {"28P01", "password authentication failed",
     DELN_TR_NOOP("deln", "сервер не принял пароль (он берётся из ~/.pgpass или PGPASSWORD)")},
    {"", "no password supplied",
     DELN_TR_NOOP("deln", "сервер не принял пароль (он берётся из ~/.pgpass или PGPASSWORD)")},
    {"42501", "permission denied",
     DELN_TR_NOOP("deln", "у роли нет прав добавлять записи в журнал на сервере")},
    {"3D000", "database \".*\" does not exist",
     DELN_TR_NOOP("deln", "на сервере нет такой базы данных")},
    {"", "role \".*\" does not exist", DELN_TR_NOOP("deln", "сервер не знает такой роли")},
    {"28000", "no pg_hba.conf entry", DELN_TR_NOOP("deln", "сервер не пускает эту роль")},
    {"", "Connection refused", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"", "could not connect", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"", "timeout expired", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"", "could not translate host name", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"", "server closed the connection", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"", "no connection to the server", DELN_TR_NOOP("deln", "сервер не отвечает")},
    {"57P01", "terminating connection", DELN_TR_NOOP("deln", "сервер не отвечает")},
}};

TextArg ReasonOf(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    // Both texts are searched, since an error may come from the server or from the driver. The
    // line break between them keeps ".*" in a pattern from matching across the two.
    const QString words = error.databaseText() + QLatin1Char('\n') + error.driverText();
    // The first match wins, by code or by words, so the order of the table matters. The words are
    // needed for failures that carry no SQLSTATE, such as a refused connection.
    for (const KnownError& known : kKnownErrors) {
        if ((*known.sqlState != '\0' && state == QLatin1String(known.sqlState)) ||
            words.contains(QRegularExpression(QLatin1String(known.words),
                                              QRegularExpression::CaseInsensitiveOption))) {
            return TextArg::Marked(known.reason);
        }
    }
    // Catches what the table does not list: class 08 is connection failures, and 57P codes include
    // a server that is still starting up (57P03).
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) {
        return TextArg::Marked(DELN_TR_NOOP("deln", "сервер не отвечает"));
    }
    // The server's own words; libpq never puts a password in them.
    const QString text = error.databaseText().trimmed();
    // simplified() folds a message of several lines into one.
    return TextArg((text.isEmpty() ? error.text() : text).simplified().toStdString());
}

// The names are unique within the process, even across threads. addDatabase with a name already in
// use would replace the connection another ServerJournal holds.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("deln-server-journal-%1").arg(++counter);
}

// Qt binds a null QString as SQL NULL, which the NOT NULL columns would refuse. A value that is
// present but null is therefore sent as an empty string, and only a missing one becomes NULL.
QVariant Bindable(const std::optional<QString>& value) {
    return value ? QVariant(value->isNull() ? QStringLiteral("") : *value)
                 : QVariant(QMetaType(QMetaType::QString));
}

// A query whose failures throw ServerUnavailable, so callers need not check each result. It keeps
// a reference to the address, which must outlive it.
class Statement {
  public:
    Statement(QSqlDatabase& db, const ServerAddress& address) : query_(db), address_(address) {}
    QSqlQuery& Prepare(const QString& sql) {
        if (!query_.prepare(sql)) {
            throw ServerUnavailable(address_, ReasonOf(query_.lastError()));
        }
        return query_;
    }
    // For binding values to a prepared statement before Run(). Positions start again after each
    // run, so one statement can serve a whole loop.
    QSqlQuery& Query() { return query_; }
    QSqlQuery& Run() {
        if (!query_.exec()) {
            throw ServerUnavailable(address_, ReasonOf(query_.lastError()));
        }
        return query_;
    }
    QSqlQuery& Run(const QString& sql) {
        if (!query_.exec(sql)) {
            throw ServerUnavailable(address_, ReasonOf(query_.lastError()));
        }
        return query_;
    }

  private:
    QSqlQuery query_;
    const ServerAddress& address_;
};

// Rolls back a transaction left by an error.
class Transaction {
  public:
    // Begins first and locks second, because the lock belongs to the transaction: the server
    // releases it at commit or rollback, and there is no unlock call. The wait for another writer
    // is bounded by the statement_timeout from ConnectOptions, after which this throws.
    Transaction(QSqlDatabase& db, const ServerAddress& address) : db_(db), address_(address) {
        if (!db_.transaction()) {
            throw ServerUnavailable(address_, ReasonOf(db_.lastError()));
        }
        Statement(db_, address_).Run(QString::fromLatin1(kTakeChainLock));
    }
    void Commit() {
        if (!db_.commit()) {
            throw ServerUnavailable(address_, ReasonOf(db_.lastError()));
        }
        // Set only once the commit has succeeded, so a failed commit still ends in the
        // destructor's rollback.
        done_ = true;
    }
    ~Transaction() {
        if (!done_) {
            db_.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    QSqlDatabase& db_;
    const ServerAddress& address_;
    bool done_ = false;
};

// The layout's version, 0 when there is none.
int SchemaVersion(QSqlDatabase& db, const ServerAddress& address) {
    // to_regclass gives NULL for a missing table where a plain SELECT would fail. In PostgreSQL a
    // failed statement spoils the whole transaction, and Open calls this inside one.
    Statement exists(db, address);
    QSqlQuery& found =
        exists.Run(QStringLiteral("SELECT to_regclass('journal_schema') IS NOT "
                                  "NULL AND to_regclass('entries') IS NOT NULL"));
    if (!found.next() || !found.value(0).toBool()) {
        return 0;
    }
    Statement version(db, address);
    QSqlQuery& row = version.Run(QStringLiteral("SELECT max(version) FROM journal_schema"));
    return row.next() ? row.value(0).toInt() : 0;
}

}  // namespace

// The base class is built first and copies `reason` into the message; moving it into reason_
// afterwards takes nothing from that text.
ServerUnavailable::ServerUnavailable(const ServerAddress& address, TextArg reason)
    : TextError(MarkedText{DELN_TR_NOOP("deln", "Журнал %1 недоступен: %2"),
                           {address.Text().toStdString(), reason}}),
      reason_(std::move(reason)) {}

ServerJournal::ServerJournal(ServerAddress address, QString connection)
    : address_(std::move(address)), connection_(std::move(connection)) {}

// The source is left with an empty connection name, which tells its destructor that it no longer
// owns the connection.
ServerJournal::ServerJournal(ServerJournal&& other) noexcept
    : address_(other.address_), connection_(std::exchange(other.connection_, QString())) {}

ServerJournal::~ServerJournal() {
    if (connection_.isEmpty()) {
        return;
    }
    {
        // The inner block ends the handle's life before removeDatabase, since Qt wants no handle
        // to a connection left when it is removed. The `false` argument keeps a closed connection
        // from being reopened just to be closed.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase ServerJournal::Db() const {
    return QSqlDatabase::database(connection_, false);
}

ServerJournal ServerJournal::Open(const ServerAddress& address, bool create, int connectTimeoutS) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
#ifdef Q_OS_WIN
        // The Windows build carries the drivers it has beside the program; there is no package
        // to add.
        throw ServerUnavailable(address,
                                TextArg::Marked(DELN_TR_NOOP(
                                    "deln",
                                    "журнала на сервере нет в этой сборке для Windows: в ней нет "
                                    "драйвера PostgreSQL; записи остаются в файле журнала на ПК")));
#else
        throw ServerUnavailable(
            address, TextArg::Marked(DELN_TR_NOOP(
                         "deln", "нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)")));
#endif
    }
    // Made before the connection so that a throw further down still closes and removes it. `db` is
    // declared later and so destroyed earlier, which leaves no handle when the journal's
    // destructor removes the connection.
    ServerJournal journal(address, NextConnectionName());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), journal.connection_);
    db.setHostName(address.host);
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    if (address.port) {
        db.setPort(*address.port);
    }
    // No password here: libpq reads ~/.pgpass and PGPASSWORD itself.
    db.setConnectOptions(address.ConnectOptions(connectTimeoutS));
    if (!db.open()) {
        throw ServerUnavailable(address, ReasonOf(db.lastError()));
    }
    const int version = SchemaVersion(db, address);
    // Refused even for reading, as a newer layout may hold things this program would misread.
    if (version > kServerSchemaVersion) {
        throw ServerUnavailable(
            address, TextArg::Marked(DELN_TR_NOOP(
                         "deln", "журнал на сервере записан более новой версией программы")));
    }
    if (version == 0) {
        if (!create) {
            throw ServerUnavailable(
                address, TextArg::Marked(DELN_TR_NOOP("deln", "на сервере нет журнала")));
        }
        // Two stands starting at once: the second finds the tables the first made.
        Transaction transaction(db, address);
        if (SchemaVersion(db, address) == 0) {
            // PostgreSQL undoes CREATE TABLE on rollback too, so a failure part way leaves no
            // half-made layout. The version row goes in with the same commit, so other stands see
            // the tables and their version together.
            for (const char* sql : kSchema) {
                Statement(db, address).Run(QString::fromLatin1(sql));
            }
            Statement(db, address)
                .Run(QStringLiteral("INSERT INTO journal_schema (version) VALUES (%1)")
                         .arg(kServerSchemaVersion));
        }
        transaction.Commit();
    }
    return journal;
}

namespace {

// The newest entry on the server: its number and hash, 0 and the genesis hash when none.
struct ChainTip {
    qint64 seq = 0;
    QString hash = GenesisHash();
};

// An append must call this while its Transaction holds the chain lock; otherwise two writers could
// continue from the same entry. On an empty table the defaults make the first new entry number 1,
// linked to the genesis hash.
ChainTip ReadChainTip(QSqlDatabase& db, const ServerAddress& address) {
    Statement last(db, address);
    last.Prepare(QStringLiteral("SELECT seq, hash FROM entries ORDER BY seq DESC LIMIT 1"));
    QSqlQuery& tip = last.Run();
    ChainTip chainTip;
    if (tip.next()) {
        chainTip.seq = tip.value(0).toLongLong();
        chainTip.hash = tip.value(1).toString();
    }
    return chainTip;
}

// A write outcome names its intent by local number: the server's number replaces it where it
// is known, from this delivery (`here`) or from an earlier one.
void NameIntentByServerSeq(Entry& entry, const std::map<qint64, qint64>& here,
                           const std::function<std::optional<qint64>(qint64)>& serverSeqOf) {
    // Only the first pair is looked at, which is where an outcome keeps its intent. If local
    // intent 7 became 120 on the server, its outcome's pair changes from 7 to 120.
    if (entry.kind == EntryKind::WriteOutcome && !entry.content.empty() &&
        entry.content.front().first == QLatin1String(kKeyIntent)) {
        const qint64 intent = entry.content.front().second.toLongLong();
        const auto known = here.find(intent);
        const std::optional<qint64> onServer =
            known != here.end() ? std::optional<qint64>(known->second) : serverSeqOf(intent);
        // An intent unknown to both sources keeps its local number.
        if (onServer) {
            entry.content.front().second = QString::number(*onServer);
        }
    }
}

// The values of one row of the insert, in the order of kServerColumns.
void BindEntryRow(QSqlQuery& row, qint64 seq, const EntryColumns& columns, const QString& prevHash,
                  const QString& hash, const Arrival& arrival) {
    // Binding is positional: the fourteen calls must match the fourteen names in kServerColumns.
    // Two text values swapped would be stored without an error, and the row would no longer agree
    // with its hash.
    row.addBindValue(seq);
    row.addBindValue(columns.kind);
    row.addBindValue(columns.time);
    row.addBindValue(Bindable(columns.user));
    row.addBindValue(Bindable(columns.host));
    row.addBindValue(Bindable(columns.port));
    row.addBindValue(Bindable(columns.meterNumber));
    row.addBindValue(Bindable(columns.serialNumber));
    row.addBindValue(Bindable(columns.version));
    row.addBindValue(Bindable(columns.content));
    row.addBindValue(prevHash);
    row.addBindValue(hash);
    row.addBindValue(arrival.id);
    row.addBindValue(arrival.delivered);
}

}  // namespace

// Returns the server's number for each parcel, in the order given. With the chain at 41, a new
// parcel, one already stored as 30 and another new one give 42, 30 and 43, and entry 43 links to
// the hash of 42. An error before the commit leaves none of them stored.
std::vector<qint64> ServerJournal::Deliver(
    std::span<const Parcel> parcels,
    const std::function<std::optional<qint64>(qint64)>& serverSeqOf) {
    QSqlDatabase db = Db();
    Transaction transaction(db, address_);
    // Read after the lock is taken, so no other writer can append between this and the commit.
    const ChainTip tip = ReadChainTip(db, address_);
    qint64 seq = tip.seq;
    QString prevHash = tip.hash;
    Statement find(db, address_);
    find.Prepare(QStringLiteral("SELECT seq FROM entries WHERE id = ?"));
    Statement insert(db, address_);
    insert.Prepare(QStringLiteral("INSERT INTO entries (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?)")
                       .arg(QLatin1String(kServerColumns)));
    std::map<qint64, qint64> here;  // local number -> the server's, of this delivery
    std::vector<qint64> numbers;
    for (const Parcel& parcel : parcels) {
        QSqlQuery& found = find.Query();
        found.addBindValue(parcel.id);
        find.Run();
        if (found.next()) {
            // Delivered before, by a run that ended before it could mark it.
            numbers.push_back(found.value(0).toLongLong());
            // Remembered so that an outcome later in this delivery finds its intent. seq and
            // prevHash stay as they were, so a skipped parcel leaves no gap in the chain.
            here[parcel.localSeq] = numbers.back();
            continue;
        }
        // Works on a copy, as the intent number may be rewritten. That must come before hashing,
        // because the hash has to cover the content as the server stores it.
        Entry entry = parcel.entry;
        NameIntentByServerSeq(entry, here, serverSeqOf);
        ++seq;
        const EntryColumns columns = ColumnsOf(seq, entry);
        // The delivery time is read from this PC's clock. The parcel's id and this time go into
        // the hash with the entry's own columns.
        const Arrival arrival{parcel.id, JournalTime(QDateTime::currentDateTime())};
        const QString hash = EntryHash(prevHash, columns, arrival);
        BindEntryRow(insert.Query(), seq, columns, prevHash, hash, arrival);
        insert.Run();
        prevHash = hash;
        numbers.push_back(seq);
        here[parcel.localSeq] = seq;
    }
    // If the commit takes effect but its answer is lost, this throws although the rows are stored;
    // delivering the same ids again then finds them and returns their numbers.
    transaction.Commit();
    return numbers;
}

JournalVerdict ServerJournal::Verify() {
    QSqlDatabase db = Db();
    QSqlQuery rows(db);
    // Lets the driver hand over rows as they are walked instead of holding the whole journal in
    // memory.
    rows.setForwardOnly(true);
    // Takes no chain lock: a single SELECT sees one snapshot, so entries appended meanwhile do not
    // disturb the walk.
    if (!rows.exec(QStringLiteral("SELECT %1 FROM entries ORDER BY seq")
                       .arg(QLatin1String(kServerColumns)))) {
        throw ServerUnavailable(address_, ReasonOf(rows.lastError()));
    }
    const JournalVerdict verdict = WalkChain(rows, true);
    // A connection lost during the walk looks like the end of the rows, so the error is checked
    // before the verdict is returned; otherwise a part of the chain could pass for the whole.
    if (rows.lastError().isValid()) {
        throw ServerUnavailable(address_, ReasonOf(rows.lastError()));
    }
    return verdict;
}

qint64 ServerJournal::Count() {
    QSqlDatabase db = Db();
    Statement count(db, address_);
    QSqlQuery& row = count.Run(QStringLiteral("SELECT count(*) FROM entries"));
    return row.next() ? row.value(0).toLongLong() : 0;
}

// Passes `create` as false, so verifying does not make tables on a server that has none; that case
// throws ServerUnavailable. The temporary journal keeps its connection until Verify has returned.
JournalVerdict VerifyServerJournal(const ServerAddress& address) {
    return ServerJournal::Open(address, false).Verify();
}

}  // namespace deln
