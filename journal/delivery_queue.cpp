/*
 * Keeps a delivery mark in the local journal file for each entry bound for a server. Append writes
 * the entry and its mark in one transaction, Waiting hands out the unmarked-as-taken ones in chain
 * order, and Delivered stores the server's numbers, which takes them off the list. The state lives
 * in the deliveries table: a row whose server_seq is NULL is still waiting. All of it goes through
 * the journal's own connection, so the Journal must outlive the queue.
 */
#include "journal/delivery_queue.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include "journal/schema.h"
#include "link/text.h"

namespace deln {

namespace {

[[noreturn]] void ThrowQueueFailed(const QString& path, const QSqlError& error) {
    const std::string_view reason = ReasonOf(error);
    throw TextError(
        MarkedText{DELN_TR_NOOP("deln", "Запись в журнал %1 не удалась: %2"),
                   {path.toStdString(), reason.empty() ? TextArg(error.text().toStdString())
                                                       : TextArg::Marked(reason)}});
}

void Run(QSqlQuery& query, const QString& path) {
    if (!query.exec()) {
        ThrowQueueFailed(path, query.lastError());
    }
}

}  // namespace

// Both statements are harmless on a file that already has the table. The index leads with server
// and server_seq, so the waiting rows of one server are found already sorted by seq.
DeliveryQueue::DeliveryQueue(Journal& journal, QString server)
    : journal_(journal), server_(std::move(server)) {
    QSqlDatabase db = journal_.Db();
    for (const char* sql :
         {"CREATE TABLE IF NOT EXISTS deliveries (seq INTEGER PRIMARY KEY, id TEXT NOT NULL "
          "UNIQUE, server TEXT NOT NULL, server_seq INTEGER)",
          "CREATE INDEX IF NOT EXISTS deliveries_waiting ON deliveries (server, server_seq, "
          "seq)"}) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(sql))) {
            ThrowQueueFailed(journal_.Path(), query.lastError());
        }
    }
}

qint64 DeliveryQueue::Append(const Entry& entry) {
    // Made here, so that the server can tell a second copy of this entry from a new one.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // AppendWith calls this after the entry's insert and before its commit. If the mark fails, the
    // throw rolls back the entry too, so no entry is left in the chain without its mark.
    return journal_.AppendWith(std::span<const Entry>(&entry, 1), [this, &id](QSqlDatabase& db,
                                                                              size_t, qint64 seq) {
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("INSERT INTO deliveries (seq, id, server) VALUES (?, ?, ?)"));
        mark.addBindValue(seq);
        mark.addBindValue(id);
        mark.addBindValue(server_);
        Run(mark, journal_.Path());
    });
}

std::vector<WaitingEntry> DeliveryQueue::Waiting(int limit) const {
    QSqlQuery query(journal_.Db());
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT seq, id FROM deliveries WHERE server = ? AND server_seq IS NULL "
                       "ORDER BY seq LIMIT ?"));
    query.addBindValue(server_);
    query.addBindValue(limit);
    if (!query.exec()) {
        ThrowUnavailable(journal_.Path(), query.lastError());
    }
    std::vector<std::pair<qint64, QString>> marks;
    while (query.next()) {
        marks.emplace_back(query.value(0).toLongLong(), query.value(1).toString());
    }
    // The marks are read out and the statement closed before EntryAt runs its own queries on the
    // same connection.
    query.finish();
    std::vector<WaitingEntry> waiting;
    for (auto& [seq, id] : marks) {
        std::optional<StoredEntry> stored = journal_.EntryAt(seq);
        // Stopping, not skipping, keeps the order: if entry 5 of 4, 5, 6 does not come back, only
        // 4 is returned.
        if (!stored) {
            break;  // the chain is broken here: --verify-journal names where
        }
        waiting.push_back({seq, std::move(id), std::move(stored->entry)});
    }
    return waiting;
}

qint64 DeliveryQueue::WaitingCount() const {
    QSqlQuery query(journal_.Db());
    query.prepare(
        QStringLiteral("SELECT count(*) FROM deliveries WHERE server = ? AND server_seq IS NULL"));
    query.addBindValue(server_);
    if (!query.exec() || !query.next()) {
        ThrowUnavailable(journal_.Path(), query.lastError());
    }
    return query.value(0).toLongLong();
}

void DeliveryQueue::Delivered(const std::vector<std::pair<qint64, qint64>>& seqs) {
    QSqlDatabase db = journal_.Db();
    // A mark lost to a power cut costs nothing but a second offer, which the server refuses:
    // this commit need not wait for the disk as an entry's does.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // SQLite refuses to change this setting inside a transaction, so it is lowered before BEGIN.
    // The guard is destroyed after COMMIT or ROLLBACK and restores FULL, which later appends on
    // this connection rely on.
    const auto full =
        qScopeGuard([&db] { QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = FULL")); });
    QSqlQuery begin(db);
    // Outside the try block, because a failed BEGIN leaves nothing to roll back.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        ThrowQueueFailed(journal_.Path(), begin.lastError());
    }
    try {
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("UPDATE deliveries SET server_seq = ? WHERE seq = ?"));
        for (const auto& [seq, serverSeq] : seqs) {
            // Bound in placeholder order, the reverse of the pair: (12, 40) sets server_seq to 40
            // on row 12. A number without a row changes nothing and raises no error.
            mark.addBindValue(serverSeq);
            mark.addBindValue(seq);
            Run(mark, journal_.Path());
        }
        QSqlQuery commit(db);
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            ThrowQueueFailed(journal_.Path(), commit.lastError());
        }
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

std::optional<qint64> DeliveryQueue::ServerSeqOf(qint64 seq) const {
    QSqlQuery query(journal_.Db());
    // A missing mark and a waiting one both give nullopt; without the NULL test a waiting entry
    // would read as number 0.
    query.prepare(QStringLiteral(
        "SELECT server_seq FROM deliveries WHERE seq = ? AND server_seq IS NOT NULL"));
    query.addBindValue(seq);
    if (!query.exec()) {
        ThrowUnavailable(journal_.Path(), query.lastError());
    }
    if (!query.next()) {
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

}  // namespace deln
