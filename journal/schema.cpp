/*
 * Opens SQLite connections, judges whether a file is a journal of this program, and turns SQLite's
 * errors into a TextError naming the file. LooksLikeSqlite needs only the path, while
 * SchemaProblem needs an open connection. A file of the wrong kind is reported as a returned
 * reason, where an empty reason means no objection; a query that fails throws through
 * ThrowUnavailable.
 */
#include "journal/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace deln {

// False means the file surely is not SQLite's; true only means there is no ground yet to refuse
// it.
bool LooksLikeSqlite(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.size() == 0) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return true;  // SQLite will say why it cannot be read
    }
    // The explicit length of 16 keeps the closing zero byte in the comparison. A shorter file
    // yields fewer bytes and so does not match.
    static const QByteArray kMagic("SQLite format 3\0", 16);
    return file.read(kMagic.size()) == kMagic;
}

// The result of open() is not reported, so the caller must check the returned connection. It stays
// registered under `name` until removeDatabase, and reusing a live name replaces that connection.
QSqlDatabase OpenConnection(const QString& path, const QString& name, bool readOnly,
                            int busyTimeoutMs) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    if (readOnly && !QFile::exists(path + QStringLiteral("-wal"))) {
        // Nothing waits in a write-ahead log, so the file alone is the journal: read it as
        // immutable, which needs no -shm or -wal beside it. A plain read-only connection would
        // make both and leave them, and could not open a copy on read-only media at all.
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?immutable=1"));
        // Without the URI option SQLite would take "?immutable=1" as part of the file name. The
        // path is percent-encoded above so that a "?" or "#" in it is not read as URI syntax.
        options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    } else {
        // Also the way for reading when a -wal file exists: an immutable connection would ignore
        // the log and miss entries committed there.
        db.setDatabaseName(path);
        if (readOnly) {
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
    }
    db.setConnectOptions(options);
    db.open();
    return db;
}

std::string_view ReasonOf(const QSqlError& error) {
    // SQLite's primary result codes, as the driver hands them over.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // The mask strips extended codes to their low byte: 261, a form of busy, gives 261 & 255 = 5.
    switch (code) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return DELN_TR_NOOP("deln", "файл занят другой программой");
        case 8:  // SQLITE_READONLY
            return DELN_TR_NOOP("deln", "файл доступен только для чтения");
        case 11:  // SQLITE_CORRUPT
            return DELN_TR_NOOP("deln", "файл повреждён");
        case 14:  // SQLITE_CANTOPEN
            return DELN_TR_NOOP("deln", "файл не удаётся открыть");
        case 26:  // SQLITE_NOTADB
            return DELN_TR_NOOP("deln", "файл не является базой данных SQLite");
        default:
            return {};
    }
}

void ThrowUnavailable(const QString& path, std::string_view reason) {
    throw TextError(MarkedText{DELN_TR_NOOP("deln", "Журнал %1 недоступен: %2"),
                               {path.toStdString(), TextArg::Marked(reason)}});
}

// An empty reason from ReasonOf means the code is not in its list; SQLite's own text is then
// shown.
void ThrowUnavailable(const QString& path, const QSqlError& error) {
    const std::string_view reason = ReasonOf(error);
    if (!reason.empty()) {
        ThrowUnavailable(path, reason);
    }
    throw TextError(MarkedText{DELN_TR_NOOP("deln", "Журнал %1 недоступен: %2"),
                               {path.toStdString(), error.text().toStdString()}});
}

// Returns no reason both for a proper journal and for a file that holds nothing yet, so the caller
// must look at `empty` as well.
std::string_view SchemaProblem(QSqlDatabase& db, const QString& path, bool& empty) {
    empty = false;
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        ThrowUnavailable(path, version.lastError());
    }
    const int userVersion = version.value(0).toInt();
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        ThrowUnavailable(path, tables.lastError());
    }
    QStringList names;
    while (tables.next()) {
        names << tables.value(0).toString();
    }
    // Checked before the table names, because a newer layout may differ and should be called
    // newer, not foreign.
    if (userVersion > kJournalSchemaVersion) {
        return DELN_TR_NOOP("deln", "журнал записан более новой версией программы");
    }
    // Version 0 with tables is some other database and falls through to the refusal below.
    if (userVersion == 0 && names.isEmpty()) {
        empty = true;
        return {};
    }
    if (userVersion != kJournalSchemaVersion || !names.contains(QStringLiteral("entries"))) {
        return DELN_TR_NOOP("deln", "файл не является журналом этой программы");
    }
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('entries')"))) {
        ThrowUnavailable(path, columns.lastError());
    }
    QStringList present;
    while (columns.next()) {
        present << columns.value(0).toString();
    }
    // The split relies on kEntryColumns using exactly ", " between names. Only missing columns are
    // refused; extra ones pass.
    for (const QString& wanted : QString::fromLatin1(kEntryColumns).split(QStringLiteral(", "))) {
        if (!present.contains(wanted)) {
            return DELN_TR_NOOP("deln", "файл не является журналом этой программы");
        }
    }
    return {};
}

}  // namespace deln
