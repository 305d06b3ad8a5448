/*
 * Opens the journal on first use and holds it until an append fails. Append and AskBeforeWrite
 * both go through Get, so either may retry the open; a TextError ends in Announce.
 */
#include "app/journal/journal_keeper.h"

#include <QDateTime>

#include "link/text.h"

namespace deln {

JournalKeeper::JournalKeeper(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {}

JournalKeeper::~JournalKeeper() = default;

Journal* JournalKeeper::Get() {
    if (!journal_) {
        try {
            journal_.emplace(Journal::Open(path_));
            // Forgets the last reason, so the same failure after a good open is announced again.
            announced_.reset();
        } catch (const TextError& error) {
            Announce(error.text());
        }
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
        return journal->Append(entry);
    } catch (const TextError& error) {
        // The next entry opens the file afresh: it may have gone, or been replaced.
        journal_.reset();
        Announce(error.text());
        return std::nullopt;
    }
}

bool JournalKeeper::AskBeforeWrite() {
    // Once asked, the short circuit skips the open attempt too.
    if (asked_ || Available()) {
        return false;
    }
    asked_ = true;
    return true;
}

void JournalKeeper::Announce(const MarkedText& reason) {
    if (announced_ && *announced_ == reason) {
        return;
    }
    // Stored before the signal, so a slot that calls Get and meets the same failure emits nothing
    // more.
    announced_ = reason;
    Q_EMIT unavailable(reason);
}

}  // namespace deln
