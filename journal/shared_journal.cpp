/*
 * Puts each entry into the local chain and its queue first, then hands what waits to the server in
 * batches. Append's success rests on the local write alone: a ServerUnavailable ends up in
 * problem_ with a timer, and other errors pass to the caller. The server connection opens at the
 * first batch and is kept until it fails.
 */
#include "journal/shared_journal.h"

#include <span>

namespace deln {

SharedJournal::SharedJournal(ServerAddress server, const QString& localFile, Options options)
    : server_(std::move(server)),
      options_(options),
      local_(Journal::Open(localFile)),
      queue_(local_, server_.Text()) {}

SharedJournal::~SharedJournal() = default;

qint64 SharedJournal::Append(const Entry& entry) {
    const qint64 seq = queue_.Append(entry);
    Deliver(false);
    return seq;
}

qint64 SharedJournal::Deliver(bool now) {
    // With retryMs at 30000, an append 10 s after a failure returns 0 here and its entry stays
    // queued; one at 31 s tries the server again.
    if (!now && problem_ && !sinceProblem_.hasExpired(options_.retryMs)) {
        return 0;
    }
    qint64 delivered = 0;
    try {
        for (;;) {
            // 450 waiting entries at a batch of 200 go as 200, 200 and 50; a fourth, empty read
            // ends the loop.
            const std::vector<WaitingEntry> waiting = queue_.Waiting(options_.batch);
            if (waiting.empty()) {
                break;
            }
            if (!connection_) {
                connection_ = std::make_unique<ServerJournal>(
                    ServerJournal::Open(server_, true, options_.connectTimeoutS));
            }
            std::vector<Parcel> parcels;
            parcels.reserve(waiting.size());
            for (const WaitingEntry& w : waiting) {
                parcels.push_back({w.seq, w.id, w.entry});
            }
            const std::vector<qint64> numbers = connection_->Deliver(
                parcels, [this](qint64 seq) { return queue_.ServerSeqOf(seq); });
            // Killed here, the server holds the batch and the file still says it waits: the
            // next delivery finds each identity there and only marks it.
            std::vector<std::pair<qint64, qint64>> marks;
            marks.reserve(numbers.size());
            // Parcels were built in the order of `waiting` and numbers come back in that order, so
            // index i means the same entry in both.
            for (size_t i = 0; i < numbers.size(); ++i) {
                marks.emplace_back(waiting[i].seq, numbers[i]);
            }
            queue_.Delivered(marks);
            delivered += static_cast<qint64>(numbers.size());
            if (afterBatch_) {
                afterBatch_(delivered);
            }
        }
        problem_.reset();
    } catch (const ServerUnavailable& error) {
        // A broken connection stays broken: the next attempt connects afresh.
        connection_.reset();
        problem_.emplace(error);
        sinceProblem_.start();
    }
    return delivered;
}

}  // namespace deln
