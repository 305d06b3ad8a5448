#pragma once

// The journal of everything the program does to a meter: one SQLite file, entries only ever
// appended, each carrying the hash of the one before it, so a changed, deleted or inserted
// entry breaks the chain (journal/verify.h finds where).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace deln {

enum class EntryKind {
    Read,
    WriteIntent,
    WriteOutcome,
    Clock,
    Calibration,
    ConfigFile,
    BusScan,
};

// The stable name stored in the file ("read", "write-intent", ...).
QString KindName(EntryKind kind);
std::optional<EntryKind> KindNamed(const QString& name);

// Content keys of a write intent and its outcome.
inline constexpr const char* kKeyRegister = "register";
inline constexpr const char* kKeyValueBefore = "value-before";
inline constexpr const char* kKeyValueSent = "value-sent";
inline constexpr const char* kKeyIntent = "intent";
inline constexpr const char* kKeyOutcome = "outcome";
// The texts the meter's echo carried; only in an outcome the meter answered.
inline constexpr const char* kKeyValueAfter = "value-after";

using Content = std::vector<std::pair<QString, QString>>;

struct Entry {
    EntryKind kind = EntryKind::Read;
    QString time;  // local, ISO 8601 with milliseconds and UTC offset (JournalTime)
    QString user;
    QString host;
    QString port;
    std::optional<QString> meterNumber;
    std::optional<QString> serialNumber;
    std::optional<QString> version;
    Content content;

    // The value of the first pair with `key`, if any.
    std::optional<QString> Value(const QString& key) const;

    bool operator==(const Entry&) const = default;
};

// An entry as stored: its place in the chain and the hashes.
struct StoredEntry {
    qint64 seq = 0;
    Entry entry;
    QString prevHash;
    QString hash;
};

// `time` as the journal writes it: 2026-12-17T18:02:03.123+03:00.
QString JournalTime(const QDateTime& time);
// The user the process runs as and the machine's name.
QString CurrentUser();
QString CurrentHost();

// Entry builders for the kinds whose content has a fixed form. `before` empty: the value was
// never read ("не считано").
Content WriteIntentContent(const QString& reg, const std::optional<QString>& before,
                           const QString& sent);
// Outcomes of a write, as the entry states them.
QString OutcomeAnswered();
QString OutcomeCheckRefused(const QString& message);
QString OutcomeLinkFailed();
// The request went out in full and the meter did not echo it in time.
QString OutcomeNoAnswer();
// What an intent without an outcome reads.
QString OutcomeUnknown();
Content WriteOutcomeContent(qint64 intentSeq, const QString& outcome);
// The meter echoed the write with other values than those sent: "прибор сообщил 1000,
// отправлено 1234".
QString OutcomeDiffers(const QString& answered, const QString& sent);
// An outcome the meter answered: with the value its echo carried.
Content AnsweredOutcomeContent(qint64 intentSeq, const QString& outcome, const QString& valueAfter);
// The value after a write intent as its outcome entry states it: the echo's value; for an entry
// written before outcomes carried it, the value sent when the meter answered; nothing when the
// meter did not answer.
std::optional<QString> ValueAfter(const Entry& intent, const Entry& outcome);

// A filter for Entries(); an unset field matches everything. `from`/`to` bound the entry's
// instant, both ends included.
struct EntryFilter {
    std::optional<QString> serialNumber;
    std::optional<QString> meterNumber;
    std::optional<EntryKind> kind;
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    int limit = 1000;          // <= 0: no limit
    bool oldestFirst = false;  // the first entries instead of the newest
};

class Journal {
  public:
    // Opens `path`, creating the file and its tables if there is no file. Throws TextError
    // naming the file when it is not a journal this program can write; such a file is left as
    // it was.
    static Journal Open(const QString& path, int busyTimeoutMs = 5000);
    // Opens `path` for reading only: nothing is created or changed, and a missing file is an
    // empty journal. Throws TextError naming the file when it cannot be read as a journal.
    static Journal OpenForReading(const QString& path);

    Journal(Journal&& other) noexcept;
    Journal& operator=(Journal&&) = delete;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    const QString& Path() const { return path_; }

    // Appends `entry` to the chain and returns its sequence number. Another process appending
    // at the same time is waited for (up to the busy time-out), never interleaved.
    qint64 Append(const Entry& entry);
    // Appends `entries` in order in one transaction: all or none. Returns the last one's
    // sequence number (the last entry's before, when `entries` is empty).
    qint64 AppendAll(std::span<const Entry> entries);

    // Newest first, unless the filter asks for the oldest.
    std::vector<StoredEntry> Entries(const EntryFilter& filter = {}) const;
    // The entries of Entries(filter), in its order, handed over one at a time: a filter that
    // matches a million entries never holds them all.
    void ForEach(const EntryFilter& filter,
                 const std::function<void(const StoredEntry&)>& visit) const;
    // Everything done to the meter with this serial number, newest first.
    std::vector<StoredEntry> History(const QString& serialNumber, int limit = 1000) const;
    std::optional<StoredEntry> EntryAt(qint64 seq) const;
    // The outcome recorded for the write intent `intentSeq`, or OutcomeUnknown().
    QString OutcomeOf(qint64 intentSeq) const;
    // The outcome entry of the write intent `intentSeq` (its kind and content), if there is one.
    std::optional<Entry> OutcomeEntryOf(qint64 intentSeq) const;

  private:
    friend class DeliveryQueue;

    Journal(QString path, QString connection);
    QSqlDatabase Db() const;
    // AppendAll with `alongside` run in the same transaction after each entry's row, given the
    // entry's index in `entries` and its number.
    qint64 AppendWith(std::span<const Entry> entries,
                      const std::function<void(QSqlDatabase&, size_t, qint64)>& alongside);

    QString path_;
    QString connection_;
};

}  // namespace deln
