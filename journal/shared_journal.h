#pragma once

// A journal on a server with the local SQLite file as its queue: each entry is appended to the
// local chain first, marked as not yet delivered, then delivered to the server in the order it
// was written. While the server cannot be reached the entries wait in the file, and the program
// works on; a run killed in the middle of a delivery loses nothing and delivers nothing twice
// (the server refuses a second copy of an entry's identity).

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "journal/delivery_queue.h"
#include "journal/journal.h"
#include "journal/location.h"
#include "journal/server_journal.h"

namespace deln {

class SharedJournal {
  public:
    struct Options {
        // After the server failed, appends go to the queue alone for this long before the
        // server is tried again, so that a server that does not answer holds no one up.
        int retryMs = 30000;
        int batch = 200;  // entries delivered per server transaction
        int connectTimeoutS = 5;
    };

    // Opens the local file (throws TextError naming it, as Journal::Open does); the server is
    // not tried until the first entry or Deliver.
    SharedJournal(ServerAddress server, const QString& localFile, Options options);
    SharedJournal(ServerAddress server, const QString& localFile)
        : SharedJournal(std::move(server), localFile, Options()) {}
    ~SharedJournal();
    SharedJournal(const SharedJournal&) = delete;
    SharedJournal& operator=(const SharedJournal&) = delete;

    // Appends `entry` to the local chain, waiting for delivery, then delivers what waits unless
    // the server failed a short while ago. Returns the entry's local number. Throws TextError
    // only when the local file cannot take it; the server's trouble is Problem().
    qint64 Append(const Entry& entry);

    // Delivers what waits, in order, a batch per transaction; `now` even right after a failure.
    // Returns how many entries the server took; a failure ends it and is kept in Problem().
    qint64 Deliver(bool now = true);

    // Why the server could not be used at the last attempt; nullopt once it took the entries.
    const std::optional<ServerUnavailable>& Problem() const { return problem_; }
    qint64 Waiting() const { return queue_.WaitingCount(); }

    const ServerAddress& Server() const { return server_; }
    Journal& Local() { return local_; }

    // Called after each batch the server took, with the count so far (the tests' delivering
    // process reports it).
    void OnBatch(std::function<void(qint64)> afterBatch) { afterBatch_ = std::move(afterBatch); }

  private:
    ServerAddress server_;
    Options options_;
    Journal local_;
    DeliveryQueue queue_;
    std::unique_ptr<ServerJournal> connection_;
    std::optional<ServerUnavailable> problem_;
    QElapsedTimer sinceProblem_;
    std::function<void(qint64)> afterBatch_;
};

}  // namespace deln
