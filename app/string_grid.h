#pragma once

// A string grid: cells addressed as (column, row) like the form's grids, with row 0 and column 0
// drawn as fixed heading cells. Qt's own headers are hidden.

#include <QTableWidget>

namespace deln {

class StringGrid : public QTableWidget {
    Q_OBJECT

  public:
    StringGrid(int rows, int columns, bool editable, QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    bool isEditable() const { return editable_; }
    // Widths of the two columns in use; the others keep the default width.
    void setNameValueWidths(int name, int value);

  private:
    bool editable_;
};

}  // namespace deln
