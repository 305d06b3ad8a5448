/*
 * Turns mouse events on the chart's viewport into calls of the five hooks, which must all be set
 * since they are called untested. A left press starts either a pan, held in panFrom_, or a rubber
 * band; moves carry it on and the release ends it. Events answered with true go no further, the
 * rest reach the viewport as usual.
 */
#include "app/trend/trend_mouse.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <QWidget>

namespace deln {

TrendMouse::TrendMouse(QWidget* viewport, Hooks hooks)
    : QObject(viewport), viewport_(viewport), hooks_(std::move(hooks)) {
    // Without tracking, Qt sends moves only while a button is down, and the read-out would stand
    // still otherwise.
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
}

bool TrendMouse::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseMove:
            return Moved(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonPress:
            return Pressed(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return Released();
        case QEvent::MouseButtonDblClick:
            hooks_.follow();
            return true;
        case QEvent::Wheel:
            Wheeled(*static_cast<QWheelEvent*>(event));
            return true;
        default:
            return false;
    }
}

bool TrendMouse::Moved(const QMouseEvent& e) {
    const QPointF at = e.position();
    hooks_.readout(hooks_.timeAt(at));
    if (panFrom_ >= 0) {
        // The grabbed time is put back under the mouse: with 100 grabbed, the mouse now over 98
        // and 90 to 150 shown, the span becomes 92 to 152 and that pixel reads 100 again.
        const double shift = panFrom_ - hooks_.timeAt(at);
        const auto [t0, t1] = hooks_.shown();
        hooks_.zoom(t0 + shift, t1 + shift);
        return true;
    }
    if (band_ != nullptr && band_->isVisible()) {
        band_->setGeometry(QRect(bandFrom_, at.toPoint()).normalized());
        return true;
    }
    return false;
}

bool TrendMouse::Pressed(const QMouseEvent& e) {
    if (e.button() != Qt::LeftButton) {
        return false;
    }
    if (e.modifiers() & Qt::ShiftModifier) {
        panFrom_ = hooks_.timeAt(e.position());
        return true;
    }
    if (band_ == nullptr) {
        band_ = new QRubberBand(QRubberBand::Rectangle, viewport_);
    }
    bandFrom_ = e.position().toPoint();
    band_->setGeometry(QRect(bandFrom_, QSize()));
    band_->show();
    return true;
}

bool TrendMouse::Released() {
    if (panFrom_ >= 0) {
        panFrom_ = -1;
        return true;
    }
    if (band_ != nullptr && band_->isVisible()) {
        band_->hide();
        const QRect chosen = band_->geometry();
        if (chosen.width() >= 3) {  // a click is no span
            hooks_.zoom(hooks_.timeAt(chosen.topLeft()),
                        hooks_.timeAt(chosen.topLeft() + QPoint(chosen.width(), 0)));
        }
        return true;
    }
    return false;
}

void TrendMouse::Wheeled(const QWheelEvent& e) {
    const double at = hooks_.timeAt(e.position());
    // 0.8 and 1.25 undo each other. With 0 to 100 shown and the mouse at 25, a step in gives 5 to
    // 85, where 25 is still a quarter of the way along.
    const double factor = e.angleDelta().y() > 0 ? 0.8 : 1.25;
    const auto [t0, t1] = hooks_.shown();
    hooks_.zoom(at - (at - t0) * factor, at + (t1 - at) * factor);
}

}  // namespace deln
