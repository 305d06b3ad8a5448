/*
 * Steps the number in a neighbouring line edit from two arrow buttons or from the Up and Down keys
 * caught by an event filter. Both ways end in step(), which takes the edit's text as the starting
 * point and position_ as the fallback. Typing alone does not change position_.
 */
#include "app/widgets/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace deln {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)),
      minimum_(minimum),
      maximum_(maximum),
      position_(position) {
    up_->setObjectName(QStringLiteral("Up"));
    down_->setObjectName(QStringLiteral("Down"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(tr("Больше"));
    down_->setAccessibleName(tr("Меньше"));
    for (QToolButton* b : {up_, down_}) {
        // Holding a button repeats its click, and so the step. Without focus on the buttons, the
        // keyboard stays with the edit.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(7, 7));
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy_->installEventFilter(this);
}

void UpDown::step(int delta) {
    bool ok = false;
    const int typed = buddy_->text().trimmed().toInt(&ok);
    // A text that is no number leaves the last position in force.
    const int from = std::clamp(ok ? typed : position_, minimum_, maximum_);
    position_ = std::clamp(from + delta, minimum_, maximum_);
    buddy_->setText(QString::number(position_));
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    down_->setGeometry(0, half, width(), height() - half);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                step(+1);
                // Returning true keeps the key from the edit; arrows with Shift, Ctrl or Alt pass
                // through.
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                step(-1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace deln
