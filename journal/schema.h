#pragma once

// What the journal's file holds, shared by the writer and the verifier.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <string_view>

#include "link/text.h"

namespace deln {

inline constexpr int kJournalSchemaVersion = 1;

// The columns in the order the queries read them.
inline constexpr const char* kEntryColumns =
    "seq, kind, time, user, host, port, meter_number, serial_number, version, content, "
    "prev_hash, hash";

// Whether the file begins as every SQLite database does; an absent or empty file counts too.
bool LooksLikeSqlite(const QString& path);

// A connection of its own name; `readOnly` opens without creating or writing anything.
QSqlDatabase OpenConnection(const QString& path, const QString& name, bool readOnly,
                            int busyTimeoutMs);

// The reason, in the engineer's words, that SQLite gave `error`.
std::string_view ReasonOf(const QSqlError& error);

// "Журнал %1 недоступен: %2" with a marked reason, or SQLite's own words when none fits.
[[noreturn]] void ThrowUnavailable(const QString& path, std::string_view reason);
[[noreturn]] void ThrowUnavailable(const QString& path, const QSqlError& error);

// The table layout check: an error reason if the file is not a journal of this program.
// `empty` tells whether the file holds nothing yet (no table, version 0).
std::string_view SchemaProblem(QSqlDatabase& db, const QString& path, bool& empty);

}  // namespace deln
