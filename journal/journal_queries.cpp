// Reading the journal: the entries a filter matches, one entry, and a write's outcome.

#include "journal/journal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "journal/hash.h"
#include "journal/schema.h"

namespace deln {

namespace {

// Keeps SQL NULL apart from an empty string: NULL becomes nullopt, while '' becomes an optional
// holding an empty text.
std::optional<QString> Nullable(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// The entry at the query's row; nullopt for a kind this program does not write (the verifier
// says what is wrong with it).
std::optional<StoredEntry> ReadRow(const QSqlQuery& query) {
    // The column numbers here and below follow the order of kEntryColumns (0 is seq, 1 is kind, 11
    // is hash), so a change to that list must be made here too.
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
    // Content that does not decode becomes an empty list, so the row still shows up with its other
    // fields instead of vanishing from the listing.
    e.content = DecodeContent(query.value(9).toString()).value_or(Content{});
    stored.prevHash = query.value(10).toString();
    stored.hash = query.value(11).toString();
    return stored;
}

// Rows of an unknown kind are skipped after SQLite has counted them towards LIMIT, so a limit of
// 100 may yield fewer than 100 entries although more rows match.
std::vector<StoredEntry> ReadEntries(QSqlQuery& query) {
    std::vector<StoredEntry> out;
    while (query.next()) {
        if (std::optional<StoredEntry> stored = ReadRow(query)) {
            out.push_back(std::move(*stored));
        }
    }
    return out;
}

// Stored times carry their own UTC offsets, so the bounds are compared as instants through
// julianday, not as text. A bound of 18:02:03.123+03:00 is passed as 15:02:03.123Z.
QString JulianBound(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// The entries `filter` matches, newest first, executed and ready to step through.
QSqlQuery SelectEntries(const QSqlDatabase& db, const QString& path, const EntryFilter& filter) {
    // Each condition adds its "?" and its value together. The placeholders are positional, so the
    // two lists must grow in the same order.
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
    // Sorted by place in the chain, not by time: a PC clock set back does not reorder the entries.
    sql +=
        filter.oldestFirst ? QStringLiteral(" ORDER BY seq") : QStringLiteral(" ORDER BY seq DESC");
    if (filter.limit > 0) {
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    }
    QSqlQuery query(db);
    // Must be set before exec(). The driver then need not keep the rows already passed, which is
    // what lets ForEach step through a long journal.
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

// Gives nullopt both for a number that is not in the file and for a row whose kind ReadRow does
// not know.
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

std::optional<Entry> Journal::OutcomeEntryOf(qint64 intentSeq) const {
    QSqlQuery query(Db());
    // The intent's number is the first pair of an outcome's content.
    query.prepare(
        QStringLiteral("SELECT content FROM entries WHERE kind = ? AND seq > ? AND "
                       "content LIKE ? ORDER BY seq"));
    // An outcome is appended after its intent, hence the search among greater numbers only. For
    // intent 12 the pattern is "intent=12", a line break, then anything; the line break keeps 123
    // from matching.
    query.addBindValue(KindName(EntryKind::WriteOutcome));
    query.addBindValue(intentSeq);
    query.addBindValue(QStringLiteral("%1=%2\n%").arg(QLatin1String(kKeyIntent)).arg(intentSeq));
    if (!query.exec()) {
        ThrowUnavailable(path_, query.lastError());
    }
    // LIKE only narrows the search, and it ignores ASCII case, so the decoded first pair is
    // compared exactly. The earliest match wins.
    while (query.next()) {
        std::optional<Content> content = DecodeContent(query.value(0).toString());
        if (content && !content->empty() &&
            content->front() ==
                std::pair(QString::fromLatin1(kKeyIntent), QString::number(intentSeq))) {
            // Only the kind and the content are filled in; time, user, port and the meter's fields
            // keep their defaults.
            Entry outcome;
            outcome.kind = EntryKind::WriteOutcome;
            outcome.content = std::move(*content);
            return outcome;
        }
    }
    return std::nullopt;
}

// An outcome entry without an outcome pair reads the same as no outcome entry at all.
QString Journal::OutcomeOf(qint64 intentSeq) const {
    const std::optional<Entry> outcome = OutcomeEntryOf(intentSeq);
    return outcome ? outcome->Value(QLatin1String(kKeyOutcome)).value_or(OutcomeUnknown())
                   : OutcomeUnknown();
}

void Journal::ForEach(const EntryFilter& filter,
                      const std::function<void(const StoredEntry&)>& visit) const {
    QSqlQuery query = SelectEntries(Db(), path_, filter);
    while (query.next()) {
        if (const std::optional<StoredEntry> stored = ReadRow(query)) {
            visit(*stored);
        }
    }
    // next() returns false at the end of the rows and on an error alike; only lastError() tells
    // them apart. By then `visit` may already have received some entries.
    if (query.lastError().isValid()) {
        ThrowUnavailable(path_, query.lastError());
    }
}

}  // namespace deln
