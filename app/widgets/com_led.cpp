/*
 * Draws a round lamp from a single lit flag: setLit schedules an ordinary update, while flash
 * paints at once and leaves a single-shot timer to darken the lamp through setLit.
 */
#include "app/widgets/com_led.h"

#include <QPainter>
#include <QRadialGradient>

namespace deln {

namespace {
constexpr int kFlashMs = 120;
}

ComLed::ComLed(QColor litColour, QWidget* parent) : QWidget(parent), colour_(litColour) {
    off_.setSingleShot(true);
    off_.setInterval(kFlashMs);
    connect(&off_, &QTimer::timeout, this, [this] { setLit(false); });
}

void ComLed::setLit(bool lit) {
    if (lit_ != lit) {
        lit_ = lit;
        update();
    }
}

void ComLed::flash() {
    lit_ = true;
    if (isVisible()) {
        repaint();
    }
    // Starting a running timer restarts it, so flashes less than 120 ms apart keep the lamp lit
    // without a gap.
    off_.start();
}

void ComLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 25 by 25 widget gives side 17, centred at (4, 4).
    const int side = std::min(width(), height()) - 8;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor face = lit_ ? colour_ : colour_.darker(300);
    QRadialGradient g(r.center() - QPointF(side / 5.0, side / 5.0), side * 0.7);
    g.setColorAt(0, lit_ ? face.lighter(170) : face.lighter(130));
    g.setColorAt(1, face);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

}  // namespace deln
