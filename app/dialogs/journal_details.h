#pragma once

// What the journal window shows of one entry: its columns, every content pair, and for a write
// intent or a clock step the values before and after and how it ended.

#include <QString>
#include <vector>

#include "journal/journal.h"

namespace deln {

struct DetailRow {
    QString name;
    QString value;
};

// In the window's language. `outcome` is Journal::OutcomeOf the entry; unused for kinds that
// have none.
std::vector<DetailRow> EntryDetails(const StoredEntry& stored, const QString& outcome,
                                    const std::optional<QString>& valueAfter = std::nullopt);

}  // namespace deln
