#pragma once

// The journal window's list: one row per entry, newest first, as the engineer reads it.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "journal/journal.h"

namespace deln {

// A content key as the engineer reads it: "Регистр" for "register", a row name as it is.
QString ShownKey(const QString& stored);

// An entry's time as stored (2026-12-17T18:02:03.123+03:00) shown as "17.12.2026 18:02:03", in
// the offset it was written with: the stand's own clock.
QString ShownTime(const QString& stored);
// The kind as the engineer reads it, in the window's language.
QString ShownKind(EntryKind kind);
// A stored value in the window's language; a list joined with "; " ("0,5; не считано") part by
// part.
QString ShownValue(const QString& stored);
// The content on one line: "key: value" pairs in the window's language, shortened.
QString EntrySummary(const Entry& entry);

class JournalEntriesModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kSeq, kTime, kKind, kMeter, kSerial, kUser, kSummary, kColumns };

    explicit JournalEntriesModel(QObject* parent = nullptr);

    void SetEntries(std::vector<StoredEntry> entries);
    const std::vector<StoredEntry>& Entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<StoredEntry> entries_;
};

}  // namespace deln
