#pragma once

// Reading a journal back in tests: every entry oldest first, and those of one kind.

#include <QString>
#include <algorithm>
#include <iterator>
#include <vector>

#include "journal/journal.h"

namespace testing_support {

inline std::vector<deln::StoredEntry> AllEntries(const QString& path) {
    const deln::Journal journal = deln::Journal::Open(path);
    deln::EntryFilter everything;
    everything.limit = 0;
    everything.oldestFirst = true;
    return journal.Entries(everything);
}

inline std::vector<deln::StoredEntry> OfKind(const std::vector<deln::StoredEntry>& entries,
                                             deln::EntryKind kind) {
    std::vector<deln::StoredEntry> out;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                 [kind](const deln::StoredEntry& e) { return e.entry.kind == kind; });
    return out;
}

}  // namespace testing_support
