#pragma once

// The journal as the window holds it: opened on first need (start-up never waits for it), and
// when it cannot be opened or written, said once per reason and worked around: the program goes
// on, the entry is lost, and each write to a meter asks first (AskBeforeWrite). A journal on a
// server keeps its entries in the local file while the server cannot take them, says so, and
// delivers them when it can.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "journal/journal.h"
#include "journal/location.h"
#include "link/text.h"

namespace deln {

class SharedJournal;

class JournalKeeper : public QObject {
    Q_OBJECT

  public:
    explicit JournalKeeper(JournalLocation location, QObject* parent = nullptr);
    ~JournalKeeper() override;

    // The local file: the journal, or with a server the queue of what it has not taken yet.
    const QString& Path() const { return location_.file; }
    const JournalLocation& Location() const { return location_; }

    // The open journal (with a server, the local file), opening it now if it is not; null while
    // it cannot be (the reason has been announced).
    Journal* Get();
    bool Available() { return Get() != nullptr; }

    // Appends `entry` with the time, the user and the host filled in. Nothing when the journal is
    // unavailable or the append fails; the reason is announced.
    std::optional<qint64> Append(Entry entry);

    // Whether a write to a meter must first ask to go on without the journal: true before every
    // write while the journal is unavailable.
    bool AskBeforeWrite();
    // Why the journal could not be opened or take an entry the last time it could not.
    MarkedText LastFailure() const;

    // How long entries wait after the server failed before it is tried again without a new one.
    void SetRetryInterval(int ms) { retry_.setInterval(ms); }

  Q_SIGNALS:
    // The journal cannot be used, or its server cannot and the entries wait: `reason` names the
    // file or the server. Once per reason in a row.
    void unavailable(const deln::MarkedText& reason);
    // The server took the entries that waited for it.
    void restored(const deln::MarkedText& text);

  private:
    void Announce(const MarkedText& reason);
    // The server's state after an attempt: said once when it fails, and when it is back.
    void FollowServer();

    JournalLocation location_;
    std::optional<Journal> journal_;
    std::unique_ptr<SharedJournal> shared_;
    std::optional<MarkedText> announced_;
    std::optional<MarkedText> lastFailure_;
    bool serverFailed_ = false;
    QTimer retry_;
};

}  // namespace deln
