/*
 * Writes a value into a line edit with its beginning in view, and uses a measurement of the edit's
 * text area to decide whether a tooltip must carry the whole text. The measurement holds for the
 * edit's width at the time of the call.
 */
#include "app/widgets/value_edit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace deln {

namespace {
// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditMargin = 2;
}  // namespace

bool FitsIn(const QLineEdit* edit, const QString& text) {
    // The same text area QLineEdit paints into.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // A frameless edit has no border to subtract.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    // With contents 60 pixels wide, a text of up to 56 fits.
    const int room = contents.width() - 2 * kLineEditMargin;
    return QFontMetrics(edit->font()).horizontalAdvance(text) <= room;
}

void ShowValue(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    // Moving the cursor to the start scrolls the text back to its first character.
    edit->setCursorPosition(0);
    edit->setToolTip(FitsIn(edit, text) ? QString() : text);
}

}  // namespace deln
