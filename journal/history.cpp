#include "journal/history.h"

#include <QHash>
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
        for (std::size_t row = 1; row < kParamRowInfo.size(); ++row) {
            out.insert(QString::fromUtf8(kParamRowInfo[row].name));
        }
        return out;
    }();
    return names;
}

const QString& NotRead() {
    static const QString text = QString::fromUtf8(DELN_TR_NOOP("deln", "не считано"));
    return text;
}

class Tracker {
  public:
    void Found(const QString& time, const QString& name, const QString& value, qint64 seq) {
        if (!ParameterNames().contains(name) || value == NotRead()) {
            return;
        }
        const auto known = last_.constFind(name);
        if (known != last_.cend() && *known == value) {
            return;
        }
        Add(time, name, value, kHowRead, seq);
    }
    void Written(const QString& time, const QString& name, const QString& value, qint64 seq) {
        if (ParameterNames().contains(name)) {
            Add(time, name, value, kHowWritten, seq);
        }
    }
    std::vector<HistoryRow> Take() { return std::move(rows_); }

  private:
    void Add(const QString& time, const QString& name, const QString& value, std::string_view how,
             qint64 seq) {
        last_.insert(name, value);
        rows_.push_back({time, name, value, QString::fromUtf8(how.data(), how.size()), seq});
    }

    QHash<QString, QString> last_;
    std::vector<HistoryRow> rows_;
};

}  // namespace

std::vector<HistoryRow> ParameterHistory(const std::vector<StoredEntry>& entries) {
    std::vector<const StoredEntry*> ordered;
    ordered.reserve(entries.size());
    QHash<qint64, const StoredEntry*> intents;
    for (const StoredEntry& stored : entries) {
        ordered.push_back(&stored);
        if (stored.entry.kind == EntryKind::WriteIntent) {
            intents.insert(stored.seq, &stored);
        }
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const StoredEntry* a, const StoredEntry* b) { return a->seq < b->seq; });

    Tracker tracker;
    for (const StoredEntry* stored : ordered) {
        const Entry& e = stored->entry;
        if (e.kind == EntryKind::Read) {
            for (const auto& [key, value] : e.content) {
                tracker.Found(e.time, key, value, stored->seq);
            }
            continue;
        }
        if (e.kind != EntryKind::WriteOutcome ||
            e.Value(QLatin1String(kKeyOutcome)) != OutcomeAnswered()) {
            continue;
        }
        bool numbered = false;
        const qint64 intentSeq =
            e.Value(QLatin1String(kKeyIntent)).value_or(QString()).toLongLong(&numbered);
        const StoredEntry* intent = numbered ? intents.value(intentSeq) : nullptr;
        if (intent == nullptr) {
            continue;  // a clock step, or an intent not among the entries
        }
        const QStringList names = intent->entry.Value(QLatin1String(kKeyParameter))
                                      .value_or(QString())
                                      .split(QStringLiteral("; "));
        const QStringList sent = intent->entry.Value(QLatin1String(kKeyValueSent))
                                     .value_or(QString())
                                     .split(QStringLiteral("; "));
        for (qsizetype i = 0; i < names.size() && i < sent.size(); ++i) {
            tracker.Written(e.time, names[i], sent[i], intent->seq);
        }
    }
    return tracker.Take();
}

}  // namespace deln
