#pragma once

// Checks a journal's chain without changing the file: the first entry that does not hold, and
// why.

#include <QString>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "link/text.h"

class QSqlQuery;

namespace deln {

enum class ChainBreak {
    None,
    Changed,   // the entry's hash is not that of its content
    Deleted,   // an entry is missing before this one
    Inserted,  // an extra entry: a repeated number, or built on an earlier entry than its
               // predecessor
};

struct JournalVerdict {
    ChainBreak problem = ChainBreak::None;
    qint64 entries = 0;  // rows in the file
    qint64 seq = 0;      // the entry that does not hold (for Deleted: the first one missing)

    bool Holds() const { return problem == ChainBreak::None; }
    // "Журнал в порядке: N записей" or what is wrong with which entry.
    MarkedText Text() const;
};

// Throws TextError naming the file when it cannot be read as a journal.
JournalVerdict VerifyJournal(const QString& path);

// The check over `rows`, the columns of kEntryColumns in order of number, and with `arrival` (a
// server's entries) "id" and "delivered" after them. The caller looks at rows.lastError().
JournalVerdict WalkChain(QSqlQuery& rows, bool arrival);

// The command line's --verify-journal: the verdict on `out`, an unreadable file on `err`. `path`
// may be a postgresql:// address (journal/location.h).
// Returns 0 when the chain holds, 1 otherwise. `translate` turns a marked text into the
// reader's language.
int VerifyJournalCommand(
    const QString& path, FILE* out, FILE* err,
    const std::function<std::string(std::string_view)>& translate = [](std::string_view text) {
        return std::string(text);
    });

// Where the program keeps its journal: ~/.local/share/deln-setup/journal.sqlite on Linux.
QString DefaultJournalPath();

}  // namespace deln
