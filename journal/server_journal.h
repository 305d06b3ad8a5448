#pragma once

// The journal on a PostgreSQL server (the QPSQL driver), shared by a laboratory's stands. The
// server's entries carry, besides the columns of the SQLite journal, the identity each entry was
// made with on its PC (a second copy of it is refused) and when the server took it; both are
// under the hash. Entries are appended one transaction at a time under an advisory lock, so the
// writers of every PC build one chain.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "journal/journal.h"
#include "journal/location.h"
#include "journal/verify.h"
#include "link/text.h"

namespace deln {

inline constexpr int kServerSchemaVersion = 1;

// The server cannot be used: `reason` is why, in the engineer's words (marked) or the server's.
// The message names the address, never a password.
class ServerUnavailable : public TextError {
  public:
    ServerUnavailable(const ServerAddress& address, TextArg reason);
    const TextArg& reason() const { return reason_; }

  private:
    TextArg reason_;
};

// An entry on its way from a PC's queue.
struct Parcel {
    qint64 localSeq = 0;
    QString id;
    Entry entry;
};

class ServerJournal {
  public:
    // Connects (TLS when the server offers it; the password from ~/.pgpass or PGPASSWORD) and,
    // with `create`, lays out the tables on first use. Throws ServerUnavailable: unreachable,
    // refused, no journal there (without `create`), or a layout newer than this program's.
    static ServerJournal Open(const ServerAddress& address, bool create = true,
                              int connectTimeoutS = 5);

    ServerJournal(ServerJournal&& other) noexcept;
    ServerJournal& operator=(ServerJournal&&) = delete;
    ServerJournal(const ServerJournal&) = delete;
    ServerJournal& operator=(const ServerJournal&) = delete;
    ~ServerJournal();

    // Appends `parcels` in order in one transaction, all or none, and returns each one's number
    // on the server. A parcel whose identity the server already holds is not added again: its
    // number is the one it has. A write outcome naming its intent by local number names it by
    // the server's (from this delivery, else `serverSeqOf`).
    std::vector<qint64> Deliver(std::span<const Parcel> parcels,
                                const std::function<std::optional<qint64>(qint64)>& serverSeqOf);

    // The chain's check, as VerifyJournal does for a file.
    JournalVerdict Verify();
    qint64 Count();

  private:
    ServerJournal(ServerAddress address, QString connection);
    QSqlDatabase Db() const;

    ServerAddress address_;
    QString connection_;
};

// --verify-journal postgresql://...: throws TextError when the journal cannot be read.
JournalVerdict VerifyServerJournal(const ServerAddress& address);

}  // namespace deln
