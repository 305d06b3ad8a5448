#include "service/journal/meter_journal.h"

#include <QTimer>

#include "service/journal/entry_contents.h"
#include "service/journal/journal_keeper.h"
#include "service/session/meter_line.h"
#include "link/register_table.h"
#include "link/registers.h"

namespace deln {

namespace {

// The registers a read-all pass must hear from before its entry is whole: every value on the
// grids, the identity and the clock.
bool Awaited(const RegisterInfo& info, PortRole role) {
    if (!info.Readable() || (info.deviceOnly && role != PortRole::Device)) {
        return false;
    }
    return info.grid != Grid::None || info.reg == reg::kSerialNumber || info.reg == reg::kVersion ||
           info.reg == reg::kClock;
}

}  // namespace

MeterJournal::MeterJournal(JournalKeeper& keeper, MeterLine& line, std::function<QString()> port,
                           std::function<std::optional<QString>()> number,
                           std::function<std::string()> separator, QObject* parent)
    : QObject(parent),
      keeper_(keeper),
      line_(line),
      port_(std::move(port)),
      number_(std::move(number)),
      separator_(std::move(separator)),
      readQuiet_(new QTimer(this)),
      echoWait_(new QTimer(this)) {
    for (QTimer* timer : {readQuiet_, echoWait_}) {
        timer->setSingleShot(true);
        timer->setInterval(kAnswerWaitMs);
    }
    connect(readQuiet_, &QTimer::timeout, this, &MeterJournal::WriteRead);
    connect(echoWait_, &QTimer::timeout, this, &MeterJournal::GiveUpEchoes);
    connect(&line_, &MeterLine::readAllBegun, this, &MeterJournal::ReadAllBegun);
    connect(&line_, &MeterLine::replied, this, &MeterJournal::Replied);
    // The grids emptied: the answers so far are all the read will have.
    connect(&line_, &MeterLine::gridsReset, this, &MeterJournal::WriteRead);
}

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

void MeterJournal::Flush() {
    WriteRead();
}

// ---- reads -------------------------------------------------------------------------------------

void MeterJournal::ReadAllBegun() {
    WriteRead();
    readWaiting_ = true;
    readNumber_ = number_();
    readSoFar_.reset();
}

void MeterJournal::ReadAllEnded() {
    if (!readWaiting_) {
        return;
    }
    if (ReadComplete()) {
        WriteRead();
    } else {
        readQuiet_->start();
    }
}

bool MeterJournal::ReadComplete() const {
    for (const RegisterInfo& info : kRegisterTable) {
        if (Awaited(info, line_.Role()) && !line_.Answered(info.reg)) {
            return false;
        }
    }
    return true;
}

void MeterJournal::Replied(const DecodeResult& result) {
    if (const auto it = awaiting_.find(result.reg); it != awaiting_.end() && !it->second.empty()) {
        const qint64 intent = it->second.front();
        it->second.pop_front();
        Outcome(intent, OutcomeAnswered());
        return;
    }
    if (!readWaiting_) {
        return;
    }
    readSoFar_ = MakeEntry(EntryKind::Read, ReadContent(line_));
    if (ReadComplete()) {
        WriteRead();
    } else if (readQuiet_->isActive()) {
        readQuiet_->start();
    }
}

void MeterJournal::WriteRead() {
    readQuiet_->stop();
    if (!readWaiting_) {
        return;
    }
    readWaiting_ = false;
    if (readSoFar_) {
        keeper_.Append(*std::exchange(readSoFar_, std::nullopt));
    }
}

// ---- writes ------------------------------------------------------------------------------------

WriteWatch MeterJournal::Watch() {
    return WriteWatch{
        [this](const WriteRequest& request) { Sending(request); },
        [this](bool full) { Sent(full); },
        [this](std::uint8_t reg, const std::string& message) { Refused(reg, message); }};
}

void MeterJournal::Sending(const WriteRequest& request) {
    const bool read = number_() == readNumber_;
    const std::optional<qint64> seq =
        request.reg == reg::kClock
            ? Record(EntryKind::Clock, ClockContent(line_, read, request))
            : Record(EntryKind::WriteIntent, IntentContent(line_, read, request, separator_()));
    sending_.emplace(request.reg, seq);
}

void MeterJournal::Sent(bool full) {
    if (!sending_) {
        return;
    }
    const auto [reg, intent] = *std::exchange(sending_, std::nullopt);
    if (!intent) {
        return;
    }
    if (full) {
        awaiting_[reg].push_back(*intent);
    } else {
        Outcome(*intent, OutcomeLinkFailed());
    }
}

void MeterJournal::Refused(std::uint8_t reg, const std::string& message) {
    if (const std::optional<qint64> intent =
            Record(EntryKind::WriteIntent, RefusedContent(line_, number_() == readNumber_, reg))) {
        Outcome(*intent, OutcomeCheckRefused(QString::fromStdString(message)));
    }
}

void MeterJournal::WriteEnded() {
    echoWait_->start();
}

void MeterJournal::GiveUpEchoes() {
    echoWait_->stop();
    for (auto& [reg, intents] : std::exchange(awaiting_, {})) {
        for (const qint64 intent : intents) {
            Outcome(intent, OutcomeNoAnswer());
        }
    }
}

void MeterJournal::Outcome(qint64 intent, const QString& outcome) {
    Record(EntryKind::WriteOutcome, WriteOutcomeContent(intent, outcome));
}

}  // namespace deln
