#pragma once

// Each parameter's value over time for one meter, from its journal entries: what the reads
// found and what the answered writes set, one row per change.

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
// answered gives a row for each parameter it sent, at the outcome's time and place. Only the
// parameter rows 1..13 take part.
std::vector<HistoryRow> ParameterHistory(const std::vector<StoredEntry>& entries);

}  // namespace deln
