/*
 * Opens the journal on demand, stamps and appends entries, and reports failures once per run of
 * the same reason. With a server configured the work goes through `shared_`, otherwise through
 * `journal_`. A local failure drops the open object so that the next Get opens it again, while a
 * server failure keeps it and starts the retry timer.
 */
#include "service/journal/journal_keeper.h"

#include <QDateTime>

#include "journal/shared_journal.h"
#include "link/text.h"

namespace deln {

JournalKeeper::JournalKeeper(JournalLocation location, QObject* parent)
    : QObject(parent), location_(std::move(location)) {
    retry_.setInterval(30000);
    connect(&retry_, &QTimer::timeout, this, [this] {
        // Append may have dropped the shared journal while the timer was running.
        if (!shared_) {
            retry_.stop();
            return;
        }
        try {
            shared_->Deliver();
            FollowServer();
        } catch (const TextError& error) {
            // The local file failed under the delivery: opened afresh at the next entry.
            retry_.stop();
            shared_.reset();
            Announce(error.text());
        }
    });
}

// Defined here because unique_ptr needs the complete SharedJournal, which the header only
// declares.
JournalKeeper::~JournalKeeper() = default;

Journal* JournalKeeper::Get() {
    try {
        if (location_.server && !shared_) {
            shared_ = std::make_unique<SharedJournal>(*location_.server, location_.file);
            // A successful opening ends the run, so the same reason is announced again if it
            // recurs.
            announced_.reset();
        } else if (!location_.server && !journal_) {
            journal_.emplace(Journal::Open(location_.file));
            announced_.reset();
        }
    } catch (const TextError& error) {
        Announce(error.text());
    }
    if (shared_) {
        return &shared_->Local();
    }
    return journal_ ? &*journal_ : nullptr;
}

std::optional<qint64> JournalKeeper::Append(Entry entry) {
    Journal* journal = Get();
    if (journal == nullptr) {
        return std::nullopt;
    }
    entry.time = JournalTime(QDateTime::currentDateTime());
    entry.user = CurrentUser();
    entry.host = CurrentHost();
    try {
        // Goes through the shared journal, not the local one Get returned, so that the server's
        // state can be followed.
        if (shared_) {
            const qint64 seq = shared_->Append(entry);
            FollowServer();
            return seq;
        }
        return journal->Append(entry);
    } catch (const TextError& error) {
        // The next entry opens the file afresh: it may have gone, or been replaced.
        journal_.reset();
        shared_.reset();
        Announce(error.text());
        return std::nullopt;
    }
}

bool JournalKeeper::AskBeforeWrite() {
    return !Available();
}

MarkedText JournalKeeper::LastFailure() const {
    return lastFailure_.value_or(
        MarkedText{DELN_TR_NOOP("deln", "Журнал %1 недоступен"), {location_.file.toStdString()}});
}

void JournalKeeper::Announce(const MarkedText& reason) {
    // Recorded before the repeat check, so LastFailure is current even when no signal goes out.
    // Reasons A, A, B, A give three signals.
    lastFailure_ = reason;
    if (announced_ && *announced_ == reason) {
        return;
    }
    announced_ = reason;
    Q_EMIT unavailable(reason);
}

// Needs `shared_` to be set, and is called right after an append or a delivery.
void JournalKeeper::FollowServer() {
    const std::optional<ServerUnavailable>& problem = shared_->Problem();
    if (problem) {
        serverFailed_ = true;
        Announce(MarkedText{DELN_TR_NOOP("deln",
                                         "Журнал %1 недоступен: %2; записи ждут в %3 и "
                                         "будут доставлены, когда сервер ответит"),
                            {shared_->Server().Text().toStdString(), problem->reason(),
                             location_.file.toStdString()}});
        // Starting a running timer begins its interval again, so the wait counts from the latest
        // failed attempt.
        retry_.start();
        return;
    }
    retry_.stop();
    if (serverFailed_) {
        serverFailed_ = false;
        announced_.reset();
        Q_EMIT restored(
            MarkedText{DELN_TR_NOOP("deln", "Журнал %1 снова доступен: ждавшие записи доставлены"),
                       {shared_->Server().Text().toStdString()}});
    }
}

}  // namespace deln
