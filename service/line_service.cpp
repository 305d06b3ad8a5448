/*
 * Follows the reads and writes of one meter line from the first frame to the last reply and, when
 * a journal is set, has them recorded. Replies are handled after their pass ends, so a read and a
 * write both have a second phase in which they wait under a single-shot timer. A write step is
 * announced in Sending, stamped with its place on the line in Sent, and closed by an echo, a
 * failed line or the end of the wait. Replied tries a reply as an echo first and as a read answer
 * second.
 */
#include "service/line_service.h"

#include <algorithm>

#include "link/register_table.h"
#include "link/registers.h"
#include "service/journal/entry_contents.h"
#include "service/journal/meter_journal.h"
#include "service/port/line_passes.h"
#include "service/session/meter_line.h"
#include "service/text/separator.h"

namespace deln {

std::vector<std::string> AnsweredTexts(const DecodeResult& result, const MeterLine& line) {
    if (result.reg == reg::kClock) {
        return {ClockText(line.Record().clock).toStdString()};
    }
    std::vector<std::string> texts;
    for (const ShowText& shown : result.show) {
        texts.push_back(shown.text);
    }
    return texts;
}

LineService::LineService(SerialPort* port, MeterLine& line, const char* packetName,
                         QObject* framerParent)
    : line_(line), channel_(port, line, packetName, framerParent) {
    for (QTimer* timer : {&readQuiet_, &echoWait_}) {
        timer->setSingleShot(true);
        timer->setInterval(kAnswerWaitMs);
    }
    connect(&readQuiet_, &QTimer::timeout, this, &LineService::SettleRead);
    connect(&echoWait_, &QTimer::timeout, this, &LineService::GiveUpEchoes);
    connect(&line_, &MeterLine::replied, this, &LineService::Replied);
    // A new read, or the grids emptied: the answers so far are all the last read will have.
    connect(&line_, &MeterLine::readAllBegun, this, [this] {
        // The earlier read is settled first, because ReadBegun discards the entry held so far.
        SettleRead();
        readWaiting_ = true;
        if (journal_ != nullptr) {
            journal_->ReadBegun();
        }
    });
    connect(&line_, &MeterLine::gridsReset, this, &LineService::SettleRead);
}

LineService::~LineService() = default;

void LineService::SetAnswerWait(int ms) {
    readQuiet_.setInterval(ms);
    echoWait_.setInterval(ms);
}

// ---- reads -------------------------------------------------------------------------------------

std::vector<std::uint8_t> LineService::Unanswered() const {
    // Whole when every value the read shows has come: the grids, the identity, the clock and
    // the flows, of the registers this line's meter answers.
    std::vector<std::uint8_t> missing;
    for (const std::uint8_t r : kReadAllList) {
        const RegisterInfo* info = FindRegister(r);
        // Registers this line's meter is not expected to answer are left out, or a reference line
        // could never become whole.
        if (info == nullptr || !info->Readable() ||
            (info->deviceOnly && line_.Role() != PortRole::Device)) {
            continue;
        }
        const bool shown = info->grid != Grid::None || r == reg::kSerialNumber ||
                           r == reg::kVersion || r == reg::kClock || r == reg::kFlows;
        if (shown && !line_.Answered(r)) {
            missing.push_back(r);
        }
    }
    return missing;
}

void LineService::ReadAll(ShortWrites shortWrites, PassFinished finished) {
    channel_.ReadAll(shortWrites, [this, finished = std::move(finished)](const PassEnd& end) {
        if (readWaiting_) {
            if (Unanswered().empty()) {
                SettleRead();
            } else {
                // The replies were held while the pass ran and are still to be handled, so the
                // quiet time starts here however the pass ended. With 3000 ms, a reply 2900 ms
                // later starts the wait afresh, and the read can then settle as late as 5900 ms
                // after the pass.
                readQuiet_.start();
            }
        }
        if (finished) {
            finished(end);
        }
    });
}

void LineService::SettleRead() {
    readQuiet_.stop();
    if (!readWaiting_) {
        return;
    }
    // Cleared before the journal and the signal are reached, so a nested call finds nothing to
    // settle.
    readWaiting_ = false;
    if (journal_ != nullptr) {
        journal_->ReadSettled();
    }
    Q_EMIT readSettled();
}

void LineService::Flush() {
    SettleRead();
}

// ---- writes ------------------------------------------------------------------------------------

void LineService::Write(ParameterWrite write,
                        std::function<void(const std::string&, bool refused)> show,
                        bool journalRequired, PassFinished finished) {
    // Closes the last write's steps while they still exist; clearing first would leave their
    // intents without an outcome.
    GiveUpEchoes();
    steps_.clear();
    sending_.reset();
    // Set before Run, which may carry the pass to its end before it returns and clear the flag in
    // the callback.
    writing_ = true;
    // The message of a step comes after its refusal is recorded.
    auto refused = std::make_shared<bool>(false);
    WriteWatch watch{[this, journalRequired](const WriteRequest& request) {
                         return Sending(request, journalRequired);
                     },
                     [this](bool full) { Sent(full); },
                     [this, refused](std::uint8_t reg, const std::string& message) {
                         if (journal_ != nullptr) {
                             journal_->Refused(reg, message);
                         }
                         *refused = true;
                     }};
    auto pass = std::make_unique<ParameterWritePass>(
        std::move(write), [this] { return channel_.DeviceNumber(); },
        [show = std::move(show), refused](const std::string& message) {
            show(message, std::exchange(*refused, false));
        },
        std::move(watch));
    channel_.Run(std::move(pass), PassKind::Command,
                 [this, finished = std::move(finished)](const PassEnd& end) {
                     writing_ = false;
                     if (EchoesAwaited()) {
                         // The wait counts from the end of the pass, so a long write does not use
                         // it up while frames are still going out.
                         echoWait_.start();
                     }
                     if (finished) {
                         finished(end);
                     }
                 });
}

std::optional<MarkedText> LineService::Sending(const WriteRequest& request, bool journalRequired) {
    WriteStep step;
    step.reg = request.reg;
    step.sent = SentTexts(request, DecimalSeparator());
    if (journal_ != nullptr) {
        step.intent = journal_->Intent(request);
        // Returning here keeps the step out of `steps_`: its frame is not sent, and no echo should
        // be awaited for it.
        if (!step.intent && journalRequired) {
            return journal_->Why();
        }
    }
    steps_.push_back(std::move(step));
    sending_ = steps_.size() - 1;
    return std::nullopt;
}

void LineService::Sent(bool full) {
    if (!sending_) {
        return;
    }
    WriteStep& step = steps_[*std::exchange(sending_, std::nullopt)];
    // Taken after the channel has counted this frame; Replied compares a reply's stamp with these
    // two numbers.
    const ReplyOrigin now = channel_.Now();
    step.pass = now.pass;
    step.frame = now.frames;
    if (!full) {
        Close(step, WriteStep::How::LinkFailed);
    }
}

bool LineService::EchoesAwaited() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const WriteStep& s) { return s.how == WriteStep::How::Awaiting; });
}

// The step must be filled in before this call, since its outcome is written from it at once.
void LineService::Close(WriteStep& step, WriteStep::How how) {
    step.how = how;
    if (journal_ != nullptr && step.intent) {
        journal_->Outcome(*step.intent, step);
    }
}

void LineService::GiveUpEchoes() {
    echoWait_.stop();
    if (!EchoesAwaited()) {
        return;
    }
    for (WriteStep& step : steps_) {
        if (step.how == WriteStep::How::Awaiting) {
            Close(step, WriteStep::How::NoAnswer);
        }
    }
    Q_EMIT writeSettled();
}

// ---- replies -----------------------------------------------------------------------------------

void LineService::Replied(const DecodeResult& result, const ReplyOrigin& origin) {
    // A reply answers a write only as its echo: after its frame began, before another pass
    // began. Once a later pass has begun, no echo of the write can come any more.
    bool closed = false;
    bool echo = false;
    for (WriteStep& step : steps_) {
        if (step.how != WriteStep::How::Awaiting) {
            continue;
        }
        // With a step in pass 7, a reply stamped pass 8 closes it unanswered. For a frame counted
        // 12, a reply of the same pass stamped 11 came earlier and is no echo, while 12 or more
        // may be. One reply answers one step at most, the earliest that fits, so two writes to the
        // same register need two echoes.
        if (step.pass < origin.pass) {
            Close(step, WriteStep::How::NoAnswer);
            closed = true;
        } else if (!echo && step.reg == result.reg && step.pass == origin.pass &&
                   origin.frames >= step.frame) {
            step.answered = AnsweredTexts(result, line_);
            Close(step, WriteStep::How::Answered);
            closed = echo = true;
        }
    }
    // While the pass runs more steps may follow, so the write is not reported as settled yet.
    if (closed && !writing_ && !EchoesAwaited()) {
        echoWait_.stop();
        Q_EMIT writeSettled();
    }
    if (echo || !readWaiting_) {
        return;
    }
    if (journal_ != nullptr) {
        journal_->ReadAnswered();
    }
    if (Unanswered().empty()) {
        SettleRead();
    } else if (readQuiet_.isActive()) {
        readQuiet_.start();
    }
}

}  // namespace deln
