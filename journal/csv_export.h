#pragma once

// The journal's entries as CSV for office programs, in the calibration report's conventions:
// ";" between fields, CRLF line ends, a field quoted where it holds ";", a quote or a line
// break. The entries are read and written one at a time, so a million of them take no more
// memory than one.

#include <QIODevice>
#include <QString>
#include <functional>

#include "journal/journal.h"

namespace deln {

// Gives a stored or marked text in the reader's language; an unknown text comes back as it is.
using JournalTranslator = std::function<QString(const QString&)>;

// The heading line, without its line end.
QString JournalCsvHeading(const JournalTranslator& translate = {});
// One entry's line, without its line end: seq, kind, time, user, host, port, meter number,
// serial number, version, the content as "key: value" joined with " | ", and `outcome` (empty
// for the kinds that have none).
QString JournalCsvLine(const StoredEntry& stored, const QString& outcome,
                       const JournalTranslator& translate = {});

// Every entry `filter` matches (its limit included: 0 for all), newest first, to `out` after
// the heading. A write intent's or clock step's outcome is the one Journal::OutcomeOf gives.
// Returns the number of entries written; throws TextError naming `fileName` when `out` takes
// not all of it.
qint64 WriteJournalCsv(const Journal& journal, const EntryFilter& filter, QIODevice& out,
                       const QString& fileName, const JournalTranslator& translate = {});

// WriteJournalCsv to the file `path`, which is replaced only when all of it was written.
qint64 ExportJournalCsv(const Journal& journal, const EntryFilter& filter, const QString& path,
                        const JournalTranslator& translate = {});

}  // namespace deln
