/*
 * Builds a list of parameter changes from journal entries. Add sends read values to Found, and
 * holds each write intent until its outcome arrives, when the values the meter echoed go to
 * Written. Both compare with the value last known and call Row only for a change, so a read that
 * confirms a write adds nothing. Entries must come in ascending seq: an outcome that arrives
 * before its intent is dropped.
 */
#include "journal/history.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

#include "journal/captions.h"
#include "link/rows.h"

namespace deln {

namespace {

const QSet<QString>& ParameterNames() {
    static const QSet<QString> names = [] {
        QSet<QString> out;
        // Row 0 is left out on purpose; the names of the others decide which content keys count as
        // parameters.
        for (std::size_t row = 1; row < kParamRowInfo.size(); ++row) {
            out.insert(QString::fromUtf8(kParamRowInfo[row].name));
        }
        return out;
    }();
    return names;
}

// Must stay the same text as the one stored for an unread value, since Found compares against it.
const QString& NotRead() {
    static const QString text = QString::fromUtf8(DELN_TR_NOOP("deln", "не считано"));
    return text;
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ParameterHistoryBuilder::Add(const StoredEntry& stored) {
    const Entry& e = stored.entry;
    switch (e.kind) {
        case EntryKind::Read:
            for (const auto& [key, value] : e.content) {
                Found(e.time, key, value, stored.seq);
            }
            return;
        case EntryKind::WriteIntent:
            pending_.insert(stored.seq, e);
            return;
        case EntryKind::WriteOutcome:
            break;
        default:
            return;
    }
    bool numbered = false;
    // A missing key becomes an empty string, which does not parse and leaves `numbered` false.
    const qint64 intent =
        e.Value(QLatin1String(kKeyIntent)).value_or(QString()).toLongLong(&numbered);
    if (!numbered || !pending_.contains(intent)) {
        return;  // a clock step, or an intent not among the entries
    }
    // Taken out before the answer is looked at, so an unanswered write does not stay in memory.
    const Entry write = pending_.take(intent);
    // What the meter said it holds after the write; a write it did not answer tells nothing.
    const std::optional<QString> after = ValueAfter(write, e);
    if (!after) {
        return;
    }
    const QStringList names =
        write.Value(QLatin1String(kKeyParameter)).value_or(QString()).split(QStringLiteral("; "));
    const QStringList values = after->split(QStringLiteral("; "));
    // Names and values pair up by position: "A; B" with "1; 2" gives A=1 and B=2. The shorter list
    // sets the end. The row gets the outcome's time but the intent's number.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        Written(e.time, names[i], values[i], intent);
    }
}

// Intents still without an outcome are dropped, and the builder starts afresh.
std::vector<HistoryRow> ParameterHistoryBuilder::Take() {
    last_.clear();
    pending_.clear();
    return std::move(rows_);
}

void ParameterHistoryBuilder::Found(const QString& time, const QString& name, const QString& value,
                                    qint64 seq) {
    if (!ParameterNames().contains(name) || value == NotRead()) {
        return;
    }
    // Reads of 5, 5 and 7 give two rows, for 5 and for 7.
    const auto known = last_.constFind(name);
    if (known != last_.cend() && *known == value) {
        return;
    }
    Row(time, name, value, Text(kHowRead), seq);
}

void ParameterHistoryBuilder::Written(const QString& time, const QString& name,
                                      const QString& value, qint64 seq) {
    // A value written back as it was is no change.
    const auto known = last_.constFind(name);
    if (ParameterNames().contains(name) && (known == last_.cend() || *known != value)) {
        Row(time, name, value, Text(kHowWritten), seq);
    }
}

void ParameterHistoryBuilder::Row(const QString& time, const QString& name, const QString& value,
                                  const QString& how, qint64 seq) {
    // Updated together with the rows, so `last_` matches the newest row of each parameter.
    last_.insert(name, value);
    rows_.push_back({time, name, value, how, seq});
}

std::vector<HistoryRow> ParameterHistory(const std::vector<StoredEntry>& entries) {
    std::vector<const StoredEntry*> ordered;
    ordered.reserve(entries.size());
    for (const StoredEntry& stored : entries) {
        ordered.push_back(&stored);
    }
    // Sorted by chain number, not by time, as a PC's clock can be set back. Only pointers move;
    // the caller's entries are neither copied nor reordered.
    std::sort(ordered.begin(), ordered.end(),
              [](const StoredEntry* a, const StoredEntry* b) { return a->seq < b->seq; });
    ParameterHistoryBuilder builder;
    for (const StoredEntry* stored : ordered) {
        builder.Add(*stored);
    }
    return builder.Take();
}

}  // namespace deln
