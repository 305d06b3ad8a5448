#pragma once

// The journal as the window holds it: opened on first need (start-up never waits for it), and
// when it cannot be opened or written, said once per reason and worked around: the program goes
// on, the entry is lost, and a write to a meter asks first (AskBeforeWrite).

#include <QObject>
#include <QString>
#include <optional>

#include "journal/journal.h"
#include "link/text.h"

namespace deln {

class JournalKeeper : public QObject {
    Q_OBJECT

  public:
    explicit JournalKeeper(QString path, QObject* parent = nullptr);
    ~JournalKeeper() override;

    const QString& Path() const { return path_; }

    // The open journal, opening it now if it is not; null while it cannot be (the reason has been
    // announced).
    Journal* Get();
    bool Available() { return Get() != nullptr; }

    // Appends `entry` with the time, the user and the host filled in. Nothing when the journal is
    // unavailable or the append fails; the reason is announced.
    std::optional<qint64> Append(Entry entry);

    // Whether a write to a meter must first ask to go on without the journal: true once per
    // run, while the journal is unavailable.
    bool AskBeforeWrite();

  Q_SIGNALS:
    // The journal cannot be used: `reason` names the file. Once per reason in a row.
    void unavailable(const deln::MarkedText& reason);

  private:
    void Announce(const MarkedText& reason);

    QString path_;
    std::optional<Journal> journal_;
    std::optional<MarkedText> announced_;
    bool asked_ = false;
};

}  // namespace deln
