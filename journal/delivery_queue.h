#pragma once

// The local SQLite journal as the queue of a server journal: each entry is appended to the
// local chain first, with an identity made here, and stays marked as not yet delivered until
// the server has taken it. The marks live in the file's table "deliveries", beside "entries".

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "journal/journal.h"

namespace deln {

// An entry waiting for the server: its number in the local chain and its identity.
struct WaitingEntry {
    qint64 seq = 0;
    QString id;
    Entry entry;
};

class DeliveryQueue {
  public:
    // `server` names the server the entries are for (ServerAddress::Text()); the table is made
    // when the file has none. Throws TextError naming the file.
    DeliveryQueue(Journal& journal, QString server);

    // Appends `entry` to the local chain, waiting for the server, in one transaction. Returns
    // its local number.
    qint64 Append(const Entry& entry);

    // The oldest `limit` entries not yet delivered, in the order they were written.
    std::vector<WaitingEntry> Waiting(int limit) const;
    qint64 WaitingCount() const;

    // Marks entries delivered: (local number, the server's number), in one transaction.
    void Delivered(const std::vector<std::pair<qint64, qint64>>& seqs);
    // The server's number of a delivered entry.
    std::optional<qint64> ServerSeqOf(qint64 seq) const;

  private:
    Journal& journal_;
    QString server_;
};

}  // namespace deln
