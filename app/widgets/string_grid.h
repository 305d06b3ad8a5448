#pragma once

// A string grid: cells addressed as (column, row) like the form's grids, with row 0 and column 0
// drawn as fixed heading cells. Qt's own headers are hidden.
//
// A cell holds what is typed into it at every keystroke, so a command
// that reads the cells while the editor is still open sees the engineer's text. While a cell is
// being edited, text that the program writes into that cell (a reply, a reset) does not replace
// the engineer's typing: it is kept as the cell's "meter text", named in the cell's tooltip, and
// Esc puts it into the cell. Without such a text Esc restores what the cell held before editing.
//
// A cell can carry a mark, a light background with a note in its tooltip: a text the program put
// in for the engineer that the meter does not hold yet, or a value that differs from a file. The
// next text the program writes with setCell ends the mark.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <optional>

namespace deln {

class StringGrid : public QTableWidget {
    Q_OBJECT

  public:
    StringGrid(int rows, int columns, bool editable, QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // setCell, marked as edited and not yet written to the meter; `why` goes into the tooltip
    // (by default that the meter does not hold it yet).
    void setEditedCell(int column, int row, const QString& text, const QString& why = {});
    bool isEditedCell(int column, int row) const;
    // The edited mark alone, the text as it is; and the mark taken off again.
    void markEdited(int column, int row, const QString& why = {});
    void unmarkEdited(int column, int row);
    // A tooltip of the program's for the cell, such as the whole value behind a rounded text.
    void setCellTip(int column, int row, const QString& tip);
    // Marks the cell as differing, `note` in its tooltip; the text stays. An empty note ends a
    // difference mark (an edited cell keeps its own).
    void markDifferent(int column, int row, const QString& note);
    // The note of the cell's mark; empty for a cell without one.
    QString cellMark(int column, int row) const;
    bool isEditable() const { return editable_; }
    // Texts of the heading row wrap onto further lines (give row 0 the height).
    void setHeadingsWrap(bool wrap);
    // Widths of the two columns in use; the others keep the default width.
    void setNameValueWidths(int name, int value);
    // Whether a cell's editor is open.
    bool isEditing() const { return editing_.isValid(); }
    bool isEditingCell(int column, int row) const {
        return editing_.isValid() && editing_.column() == column && editing_.row() == row;
    }
    // Whether the cell's text is wider than its column.
    bool isCut(int column, int row) const;

  Q_SIGNALS:
    // The engineer's typing changed the cell's text: at every keystroke, and when Esc puts the
    // text back.
    void cellTyped(int column, int row, const QString& text);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    enum class Mark { Edited = 1, Different };
    void mark(int column, int row, Mark kind, const QString& note);
    Mark markOf(const QTableWidgetItem* item) const;
    void typed(QWidget* editor);
    void unmark(QTableWidgetItem* item);
    void updateTip(QTableWidgetItem* item);
    void updateColumnTips(int column);

    bool editable_;
    QStyledItemDelegate* delegate_;
    // The cell whose editor is open, what it held when editing began, and what the program wrote
    // into it since.
    QPersistentModelIndex editing_;
    QString textBeforeEdit_;
    std::optional<QString> meterText_;
};

}  // namespace deln
