/*
 * Serves a vector of parameter changes to a table view as five text columns. SetRows replaces the
 * whole vector inside a model reset, and data() then builds each cell's text when a view asks for
 * it. Time goes through ShownTime and the stored parameter, value and how texts through Tr, so the
 * rows stay in their stored form.
 */
#include "app/dialogs/journal_history_model.h"

#include "app/dialogs/journal_entries_model.h"
#include "service/text/texts.h"

namespace deln {

JournalHistoryModel::JournalHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void JournalHistoryModel::SetRows(std::vector<HistoryRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The table is flat: a valid parent means a view is asking for a cell's children, and the answer
// is 0 here and in columnCount.
int JournalHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant JournalHistoryModel::data(const QModelIndex& index, int role) const {
    // Roles other than display get an empty QVariant, which leaves fonts, colours and alignment to
    // the view's defaults.
    if (role != Qt::DisplayRole || !index.isValid() ||
        index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    const HistoryRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case kTime:
            return ShownTime(row.time);
        case kParameter:
            return Tr(row.parameter);
        case kValue:
            return Tr(row.value);
        case kHow:
            return Tr(row.how);
        case kSeq:
            return QString::number(row.seq);
        default:
            return {};
    }
}

QVariant JournalHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kTime:
            return tr("Время");
        case kParameter:
            return tr("Параметр");
        case kValue:
            return tr("Значение");
        case kHow:
            return tr("Как");
        case kSeq:
            return tr("№ записи");
        default:
            return {};
    }
}

}  // namespace deln
