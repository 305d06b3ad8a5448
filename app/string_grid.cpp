/*
 * Builds a table whose cells all get an item at construction, and addresses them by column and
 * then row, the reverse of Qt's order. Since the items exist from the start, setCell only has to
 * change text. A position outside the grid has no item: reading it gives an empty string and
 * writing to it does nothing.
 */
#include "app/string_grid.h"

#include <QHeaderView>

namespace deln {

namespace {
constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;
}  // namespace

StringGrid::StringGrid(int rows, int columns, bool editable, QWidget* parent)
    : QTableWidget(rows, columns, parent), editable_(editable) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // Lowers the style's own minimum, so that narrow columns and low rows are possible.
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Neither Fixed nor Interactive fits sections to their contents or to the view, so sizes set
    // in code hold.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // Editing needs both these triggers and the item flag set below. The triggers decide for the
    // whole grid, the flag for one cell, which is how headings stay closed to typing in an
    // editable grid.
    setEditTriggers(editable
                        ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed)
                        : QAbstractItemView::NoEditTriggers);

    // Read once, here: the items keep this brush if the palette changes later.
    const QBrush heading = palette().brush(QPalette::Button);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            const bool fixed = r == 0 || c == 0;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!fixed && editable) {
                flags |= Qt::ItemIsEditable;
            }
            item->setFlags(flags);
            if (fixed) {
                item->setBackground(heading);
            }
            // The table takes ownership of the item and deletes it.
            setItem(r, c, item);
        }
    }
}

void StringGrid::setNameValueWidths(int name, int value) {
    setColumnWidth(0, name);
    setColumnWidth(1, value);
}

QString StringGrid::cell(int column, int row) const {
    // cell(1, 3) reads item(3, 1): second column, fourth row.
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    if (QTableWidgetItem* it = item(row, column)) {
        it->setText(text);
    }
}

}  // namespace deln
