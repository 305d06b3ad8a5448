/*
 * Checks that a journal's entries still form one hash chain and finds the first that does not
 * hold. VerifyJournalCommand sends a server address to VerifyServerJournal and a file path to
 * VerifyJournal, which opens a connection of its own; Walk then checks the schema, selects the
 * rows in order and passes them to WalkChain. A broken chain is a normal result, returned as a
 * JournalVerdict, while a journal that cannot be read ends in a TextError.
 */
#include "journal/verify.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>
#include <optional>

#include "journal/hash.h"
#include "journal/location.h"
#include "journal/schema.h"
#include "journal/server_journal.h"

namespace deln {

namespace {

// Keeps NULL apart from an empty string, which toString() alone would merge before the columns are
// hashed.
std::optional<QString> Nullable(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

JournalVerdict Walk(QSqlDatabase& db, const QString& path) {
    bool empty = false;
    if (const std::string_view problem = SchemaProblem(db, path, empty); !problem.empty()) {
        ThrowUnavailable(path, problem);
    }
    if (empty) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не является журналом этой программы"));
    }
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    // rowid second: of two rows with one number, the one added later is the extra one.
    if (!rows.exec(QStringLiteral("SELECT %1 FROM entries ORDER BY seq, rowid")
                       .arg(QLatin1String(kEntryColumns)))) {
        ThrowUnavailable(path, rows.lastError());
    }
    const JournalVerdict verdict = WalkChain(rows, false);
    // next() returns false on a read error as well as at the end, so without this test a walk cut
    // short would pass for a shorter chain that holds.
    if (rows.lastError().isValid()) {
        ThrowUnavailable(path, rows.lastError());
    }
    return verdict;
}

}  // namespace

// Each row is tested against its own hash, then its number, then its link to the row before;
// prevSeq and prevHash move on only when all three hold. The order matters: the later tests trust
// the number and stored previous hash, which the first has just confirmed.
JournalVerdict WalkChain(QSqlQuery& rows, bool arrival) {
    JournalVerdict verdict;
    QHash<QString, qint64> earlier;  // hash of each entry that held -> its number
    qint64 prevSeq = 0;
    QString prevHash = GenesisHash();
    const auto fail = [&verdict](ChainBreak problem, qint64 seq) {
        if (verdict.Holds()) {
            verdict.problem = problem;
            verdict.seq = seq;
        }
    };
    while (rows.next()) {
        ++verdict.entries;
        // After the first break there is no sound predecessor to compare with, so the remaining
        // rows only add to `entries`.
        if (!verdict.Holds()) {
            continue;  // counting the rest
        }
        bool numbered = false;
        const qint64 seq = rows.value(0).toLongLong(&numbered);
        const EntryColumns columns{rows.value(0).toString(), rows.value(1).toString(),
                                   rows.value(2).toString(), rows.value(3).toString(),
                                   rows.value(4).toString(), rows.value(5).toString(),
                                   Nullable(rows.value(6)),  Nullable(rows.value(7)),
                                   Nullable(rows.value(8)),  rows.value(9).toString()};
        const QString storedPrev = rows.value(10).toString();
        const QString storedHash = rows.value(11).toString();
        const std::optional<Arrival> came =
            arrival ? std::optional<Arrival>(
                          Arrival{rows.value(12).toString(), rows.value(13).toString()})
                    : std::nullopt;
        if (!numbered || EntryHash(storedPrev, columns, came) != storedHash) {
            // A number that does not read as an integer cannot be reported, so the expected one
            // stands in: after entry 4 the row is called 5.
            fail(ChainBreak::Changed, numbered ? seq : prevSeq + 1);
        } else if (seq <= prevSeq) {
            // After 1, 2, 3 a second row numbered 3 lands here, since 3 <= 3; so does a first row
            // numbered 0 or below.
            fail(ChainBreak::Inserted, seq);
        } else if (seq > prevSeq + 1) {
            // After 3 comes 5: 5 > 4, so the verdict names 4, the first number missing.
            fail(ChainBreak::Deleted, prevSeq + 1);
        } else if (storedPrev != prevHash) {
            if (earlier.contains(storedPrev) || storedPrev == GenesisHash()) {
                // Built on an earlier entry than the one before it: the chain branches there.
                fail(ChainBreak::Inserted, seq);
            } else if (prevSeq == 0) {
                // The first entry has no predecessor to blame, so a previous hash other than the
                // genesis one counts against the entry itself.
                fail(ChainBreak::Changed, seq);
            } else {
                // The entry before it no longer has the hash this one was built on: rewritten
                // with its hash made anew.
                fail(ChainBreak::Changed, prevSeq);
            }
        } else {
            earlier.insert(storedHash, seq);
            prevSeq = seq;
            prevHash = storedHash;
        }
    }
    return verdict;
}

MarkedText JournalVerdict::Text() const {
    const std::string n = std::to_string(entries);
    const std::string at = std::to_string(seq);
    switch (problem) {
        case ChainBreak::None:
            return {DELN_TR_NOOP("deln", "Журнал в порядке: записей %1"), {n}};
        case ChainBreak::Changed:
            return {DELN_TR_NOOP("deln", "Запись %1 изменена: её хеш не сходится с содержимым"),
                    {at}};
        case ChainBreak::Deleted:
            return {DELN_TR_NOOP("deln", "Запись %1 удалена: в цепочке пропуск"), {at}};
        case ChainBreak::Inserted:
            return {DELN_TR_NOOP("deln", "Запись %1 вставлена: она лишняя в цепочке"), {at}};
    }
    return {};
}

JournalVerdict VerifyJournal(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файла нет"));
    }
    if (!info.isFile()) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не удаётся открыть"));
    }
    if (!LooksLikeSqlite(path)) {
        ThrowUnavailable(path, DELN_TR_NOOP("deln", "файл не является базой данных SQLite"));
    }
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("deln-journal-verify-%1").arg(++counter);
    // Result and error live outside the block because the QSqlDatabase handle must be destroyed
    // before removeDatabase; Qt otherwise warns that the connection is still in use. An exception
    // is therefore held and thrown again after the removal.
    std::optional<JournalVerdict> verdict;
    std::optional<TextError> error;
    {
        QSqlDatabase db = OpenConnection(path, name, true, 5000);
        try {
            if (!db.isOpen()) {
                ThrowUnavailable(path, db.lastError());
            }
            verdict = Walk(db, path);
        } catch (const TextError& e) {
            error = e;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (error) {
        throw *error;
    }
    return *verdict;
}

int VerifyJournalCommand(const QString& path, FILE* out, FILE* err,
                         const std::function<std::string(std::string_view)>& translate) {
    try {
        const JournalLocation location = ParseJournalLocation(path);
        const JournalVerdict verdict =
            location.server ? VerifyServerJournal(*location.server) : VerifyJournal(path);
        std::fprintf(out, "%s\n", verdict.Text().Compose(translate).c_str());
        // A broken chain and an unreadable journal both return 1; the caller tells them apart by
        // whether the text went to `out` or `err`.
        return verdict.Holds() ? 0 : 1;
    } catch (const TextError& e) {
        // An error without a marked text falls back to what(), which is printed untranslated.
        const std::string text =
            e.text().empty() ? std::string(e.what()) : e.text().Compose(translate);
        std::fprintf(err, "%s\n", text.c_str());
        return 1;
    }
}

QString DefaultJournalPath() {
    // Not AppDataLocation: the application's name is the window's title, and the folder must
    // stay the same in every language.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/deln-setup/journal.sqlite");
}

}  // namespace deln
