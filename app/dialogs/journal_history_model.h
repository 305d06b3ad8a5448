#pragma once

// The journal window's history of one meter: a row per change of a parameter, oldest first. A
// model, not a table of items: a meter read every few seconds for years has many of them.

#include <QAbstractTableModel>
#include <vector>

#include "journal/history.h"

namespace deln {

class JournalHistoryModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kTime, kParameter, kValue, kHow, kSeq, kColumns };

    explicit JournalHistoryModel(QObject* parent = nullptr);

    void SetRows(std::vector<HistoryRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<HistoryRow> rows_;
};

}  // namespace deln
