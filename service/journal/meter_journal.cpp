/*
 * Turns the events of one meter line into journal entries and appends them through the keeper,
 * which gives back an entry's number or nothing. A read is held in memory as a snapshot: begun,
 * replaced on each answer, appended once when it settles. A write takes two entries, an intent
 * first and later an outcome that carries the intent's number, so the caller has to keep that
 * number until the outcome is known.
 */
#include "service/journal/meter_journal.h"

#include "link/register_table.h"
#include "link/registers.h"
#include "service/journal/entry_contents.h"
#include "service/journal/journal_keeper.h"
#include "service/session/meter_line.h"
#include "service/session/write_step.h"

namespace deln {

MeterJournal::MeterJournal(JournalKeeper& keeper, MeterLine& line, std::function<QString()> port,
                           std::function<std::optional<QString>()> number,
                           std::function<std::string()> separator, QObject* parent)
    : QObject(parent),
      keeper_(keeper),
      line_(line),
      port_(std::move(port)),
      number_(std::move(number)),
      separator_(std::move(separator)) {}

MeterJournal::~MeterJournal() = default;

Entry MeterJournal::MakeEntry(EntryKind kind, Content content) const {
    Entry entry;
    entry.kind = kind;
    entry.port = port_();
    entry.meterNumber = number_();
    // The identity read belongs to the meter read; another number addressed since is another
    // meter, whose identity is not known.
    if (entry.meterNumber == readNumber_) {
        const MeterIdentity identity = IdentityOf(line_);
        entry.serialNumber = identity.serialNumber;
        entry.version = identity.version;
    }
    entry.content = std::move(content);
    return entry;
}

std::optional<qint64> MeterJournal::Record(EntryKind kind, Content content) {
    return keeper_.Append(MakeEntry(kind, std::move(content)));
}

std::optional<qint64> MeterJournal::RecordLine(EntryKind kind, Content content) {
    Entry entry;
    entry.kind = kind;
    entry.port = port_();
    entry.content = std::move(content);
    return keeper_.Append(std::move(entry));
}

// ---- reads -------------------------------------------------------------------------------------

void MeterJournal::ReadBegun() {
    reading_ = true;
    // Kept after the read settles, so that later entries can still be matched with the meter the
    // identity came from.
    readNumber_ = number_();
    readSoFar_.reset();
}

void MeterJournal::ReadAnswered() {
    if (reading_) {
        // Each answer rebuilds the whole entry from the line's values of that moment, so emptying
        // the grids or addressing another meter before the read settles does not change what is
        // appended.
        readSoFar_ = MakeEntry(EntryKind::Read, ReadContent(line_));
    }
}

void MeterJournal::ReadSettled() {
    reading_ = false;
    if (readSoFar_) {
        // The exchange empties the held entry, so a second settle appends nothing.
        keeper_.Append(*std::exchange(readSoFar_, std::nullopt));
    }
}

// ---- writes ------------------------------------------------------------------------------------

std::optional<qint64> MeterJournal::Intent(const WriteRequest& request) {
    const bool read = SameMeterAsRead();
    return request.reg == reg::kClock
               ? Record(EntryKind::Clock, ClockContent(line_, read, request))
               : Record(EntryKind::WriteIntent, IntentContent(line_, read, request, separator_()));
}

MarkedText MeterJournal::Why() const {
    return keeper_.LastFailure();
}

void MeterJournal::Refused(std::uint8_t reg, const std::string& message) {
    // The outcome needs the intent's number; when the intent cannot be appended, no outcome is
    // written either.
    if (const std::optional<qint64> intent =
            Record(EntryKind::WriteIntent, RefusedContent(line_, SameMeterAsRead(), reg))) {
        Record(EntryKind::WriteOutcome,
               WriteOutcomeContent(*intent, OutcomeCheckRefused(QString::fromStdString(message))));
    }
}

void MeterJournal::Outcome(qint64 intent, const WriteStep& step) {
    Record(EntryKind::WriteOutcome, StepOutcomeContent(intent, step));
}

}  // namespace deln
