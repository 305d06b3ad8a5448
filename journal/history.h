#pragma once

// Each parameter's value over time for one meter, from its journal entries: what the reads
// found and what the answered writes set, one row per change.

#include <QHash>
#include <QString>
#include <vector>

#include "journal/journal.h"

namespace deln {

struct HistoryRow {
    QString time;       // the entry's time as stored
    QString parameter;  // the parameter's row name (kParamRowInfo), as stored
    QString value;      // as the grid showed it
    QString how;        // kHowRead or kHowWritten
    qint64 seq = 0;     // the read, or the write intent

    bool operator==(const HistoryRow&) const = default;
};

// `entries` of one meter, in any order; the rows oldest first. A read gives a row for each
// parameter whose value differs from the one last known (the first value found counts as a
// change); "не считано" tells nothing. A write intent whose outcome entry says the meter
// answered gives a row for each parameter with the value the meter's echo carried (ValueAfter),
// at the outcome's time and place. Only the
// parameter rows 1..13 take part.
std::vector<HistoryRow> ParameterHistory(const std::vector<StoredEntry>& entries);

// The same, built from entries handed over oldest first one at a time (Journal::ForEach with
// oldestFirst), so a meter's whole journal need not be held: only the write intents that wait
// for their outcome are kept.
class ParameterHistoryBuilder {
  public:
    void Add(const StoredEntry& stored);
    std::vector<HistoryRow> Take();

  private:
    void Found(const QString& time, const QString& name, const QString& value, qint64 seq);
    void Written(const QString& time, const QString& name, const QString& value, qint64 seq);
    void Row(const QString& time, const QString& name, const QString& value, const QString& how,
             qint64 seq);

    QHash<QString, QString> last_;  // parameter -> the value last known
    QHash<qint64, Entry> pending_;  // intent's seq -> the intent
    std::vector<HistoryRow> rows_;
};

}  // namespace deln
