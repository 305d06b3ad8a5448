/*
 * Keeps each cell's text, mark and tooltip in step while the engineer and the program may both
 * write to it. Keystrokes go from the delegate's line edit into the cell, then to typed(), which
 * can signal the change. Program texts come through setCell, which diverts them into meterText_
 * when that cell's editor is open. edit() and closeEditor() bracket this state, and closeEditor()
 * settles which text stays. Tooltips are rebuilt by updateTip whenever an item changes or a column
 * is resized.
 */
#include "app/widgets/string_grid.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <functional>

namespace deln {

namespace {
constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;
// Where a cell keeps its mark's note.
constexpr int kMarkRole = Qt::UserRole + 1;
// Where a cell keeps the program's own tooltip.
constexpr int kTipRole = Qt::UserRole + 2;
// Which kind of mark a cell carries.
constexpr int kMarkKindRole = Qt::UserRole + 3;
const QColor kEditedColour(255, 248, 196);
const QColor kDifferentColour(255, 218, 212);

// Hands the editor's text to the cell at every keystroke, and wraps the heading row's texts
// where the grid asks for it (values never wrap: a number broken at its comma reads wrong).
class LiveDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool wrapHeadings = false;
    std::function<void(QWidget*)> typed;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The flag is cleared as well as set, so the outcome does not depend on what the base
        // class took from the view.
        if (wrapHeadings && index.row() == 0) {
            option->features |= QStyleOptionViewItem::WrapText;
        } else {
            option->features &= ~QStyleOptionViewItem::WrapText;
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // createEditor is const, but commitData is a non-const signal, hence the cast.
            auto* self = const_cast<LiveDelegate*>(this);
            connect(line, &QLineEdit::textEdited, self, [self, line] {
                // The commit comes first, so the cell already holds the new text when the callback
                // tells others about it.
                Q_EMIT self->commitData(line);
                if (self->typed) {
                    self->typed(line);
                }
            });
        }
        return editor;
    }

    // The cell changing under its own editor is the editor's own text coming back: leave the
    // editor (and its cursor) alone.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line != nullptr && line->text() == index.data(Qt::EditRole).toString()) {
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

}  // namespace

StringGrid::StringGrid(int rows, int columns, bool editable, QWidget* parent)
    : QTableWidget(rows, columns, parent), editable_(editable) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setEditTriggers(editable
                        ? (QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed)
                        : QAbstractItemView::NoEditTriggers);
    auto* live = new LiveDelegate(this);
    live->typed = [this](QWidget* editor) { typed(editor); };
    delegate_ = live;
    setItemDelegate(delegate_);

    const QBrush heading = palette().brush(QPalette::Button);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            // Row 0 and column 0 stay read-only even in an editable grid; they can still be
            // selected.
            const bool fixed = r == 0 || c == 0;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!fixed && editable) {
                flags |= Qt::ItemIsEditable;
            }
            item->setFlags(flags);
            if (fixed) {
                item->setBackground(heading);
            }
            setItem(r, c, item);
        }
    }
    // Connected only after the cells are filled, so that filling them does not run updateTip for
    // each one.
    connect(this, &QTableWidget::itemChanged, this, &StringGrid::updateTip);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column) { updateColumnTips(column); });
}

void StringGrid::setHeadingsWrap(bool wrap) {
    // The cast relies on the constructor having installed a LiveDelegate. Changing its flag
    // repaints nothing by itself, so the viewport is updated here.
    static_cast<LiveDelegate*>(delegate_)->wrapHeadings = wrap;
    viewport()->update();
}

void StringGrid::setNameValueWidths(int name, int value) {
    setColumnWidth(0, name);
    setColumnWidth(1, value);
}

// Callers pass (column, row), while QTableWidget takes (row, column), so the arguments swap here
// and in the other accessors. A place outside the grid reads as an empty text.
QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (it == nullptr) {
        return;
    }
    // The mark ends before the editor is considered, so a text that is only held back ends it too.
    if (it->data(kMarkRole).isValid()) {
        unmark(it);
    }
    // The cell's text does not change on this path, so no item change would refresh the tooltip;
    // it is updated by hand. A second program text during the same edit replaces the first.
    if (editing_.isValid() && editing_.row() == row && editing_.column() == column) {
        meterText_ = text;
        updateTip(it);
        return;
    }
    it->setText(text);
}

// The order matters: setCell removes any mark, so marking first would lose the new one.
void StringGrid::setEditedCell(int column, int row, const QString& text, const QString& why) {
    setCell(column, row, text);
    markEdited(column, row, why);
}

void StringGrid::markEdited(int column, int row, const QString& why) {
    mark(column, row, Mark::Edited, why.isEmpty() ? tr("Изменено, в прибор ещё не записано") : why);
    if (QTableWidgetItem* it = item(row, column)) {
        updateTip(it);
    }
}

void StringGrid::unmarkEdited(int column, int row) {
    QTableWidgetItem* it = item(row, column);
    if (markOf(it) == Mark::Edited) {
        unmark(it);
        updateTip(it);
    }
}

bool StringGrid::isEditedCell(int column, int row) const {
    return markOf(item(row, column)) == Mark::Edited;
}

// A cell without a mark has no kind stored, which reads as 0. Mark starts at 1, so 0 equals
// neither Edited nor Different, and a missing item gives the same answer.
StringGrid::Mark StringGrid::markOf(const QTableWidgetItem* it) const {
    return it != nullptr ? static_cast<Mark>(it->data(kMarkKindRole).toInt()) : Mark{};
}

void StringGrid::typed(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor); line != nullptr && editing_.isValid()) {
        Q_EMIT cellTyped(editing_.column(), editing_.row(), line->text());
    }
}

// Storing under the role counts as an item change, which leads to updateTip. An empty tip is
// stored as an invalid value, so that updateTip falls through to the cut-text case.
void StringGrid::setCellTip(int column, int row, const QString& tip) {
    if (QTableWidgetItem* it = item(row, column)) {
        it->setData(kTipRole, tip.isEmpty() ? QVariant() : QVariant(tip));
    }
}

void StringGrid::markDifferent(int column, int row, const QString& note) {
    // A note replaces whatever mark the cell had, an edited one included; only the empty note
    // looks at the kind first.
    if (!note.isEmpty()) {
        mark(column, row, Mark::Different, note);
        return;
    }
    QTableWidgetItem* it = item(row, column);
    if (markOf(it) == Mark::Different) {
        unmark(it);
    }
}

QString StringGrid::cellMark(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->data(kMarkRole).toString() : QString();
}

void StringGrid::mark(int column, int row, Mark kind, const QString& note) {
    QTableWidgetItem* it = item(row, column);
    if (it == nullptr) {
        return;
    }
    it->setData(kMarkRole, note);
    it->setData(kMarkKindRole, static_cast<int>(kind));
    it->setBackground(kind == Mark::Edited ? kEditedColour : kDifferentColour);
}

// An empty brush hands the background back to the view's normal painting.
void StringGrid::unmark(QTableWidgetItem* it) {
    it->setData(kMarkRole, QVariant());
    it->setData(kMarkKindRole, QVariant());
    it->setBackground(QBrush());
}

bool StringGrid::isCut(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    if (it == nullptr) {
        return false;
    }
    // The room the item view leaves for a cell's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The margin is taken off both sides: with a column of 70 pixels and a margin of 3, a text
    // wider than 64 counts as cut.
    const int room = columnWidth(column) - 2 * margin;
    return QFontMetrics(font()).horizontalAdvance(it->text()) > room;
}

// Picks one main text in order of urgency: the meter's text held back during editing, then the
// program's own tip, then the full text of a cut cell. A mark's note is added below it on a new
// line, or stands alone if there is none.
void StringGrid::updateTip(QTableWidgetItem* it) {
    QString tip;
    if (meterText_ && editing_.isValid() && editing_.row() == it->row() &&
        editing_.column() == it->column()) {
        tip = tr("В приборе: %1 (Esc: вернуть)").arg(*meterText_);
    } else if (const QVariant own = it->data(kTipRole); own.isValid()) {
        tip = own.toString();
    } else if (isCut(it->column(), it->row())) {
        tip = it->text();
    }
    if (const QString note = it->data(kMarkRole).toString(); !note.isEmpty()) {
        tip = tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
    }
    // Setting a tooltip is itself an item change and calls this method again. The comparison ends
    // that recursion on the second pass.
    if (it->toolTip() != tip) {
        it->setToolTip(tip);
    }
}

// A new width can cut a text or free it without any item changing, so the whole column is checked
// again.
void StringGrid::updateColumnTips(int column) {
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, column)) {
            updateTip(it);
        }
    }
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool wasEditing = state() == EditingState;
    // Read before the base call, because the key that opens the editor can be passed on to it and
    // committed at once; the cell would then no longer hold its old text.
    const QString before = index.data(Qt::EditRole).toString();
    const bool started = QTableWidget::edit(index, trigger, event);
    // Recorded only on the change into editing. A trigger that arrives while an editor is open
    // must not overwrite the text Esc restores.
    if (started && !wasEditing && state() == EditingState) {
        editing_ = index;
        textBeforeEdit_ = before;
        meterText_.reset();
    }
    return started;
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The state is copied and cleared before the base call, because a hint to edit the next cell
    // can make that call open another editor through edit(). Clearing afterwards would wipe the
    // new cell's record.
    const QPersistentModelIndex edited = editing_;
    const QString restore = meterText_.value_or(textBeforeEdit_);
    editing_ = QPersistentModelIndex();
    meterText_.reset();
    QTableWidget::closeEditor(editor, hint);
    if (!edited.isValid()) {
        return;
    }
    QTableWidgetItem* it = item(edited.row(), edited.column());
    if (it == nullptr) {
        return;
    }
    // Keystrokes have already changed the cell, so Esc has to write the old text back. If the cell
    // held 5 and the engineer typed 57, Esc gives 5; if the program wrote 6 meanwhile, it gives 6.
    // On any other close the typed text stays and the held one is dropped.
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        it->setText(restore);
        Q_EMIT cellTyped(edited.column(), edited.row(), restore);
    }
    // Needed even when the text did not change, since the tooltip may still name the held meter
    // text.
    updateTip(it);
}

}  // namespace deln
