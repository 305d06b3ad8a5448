#pragma once

// The mouse over the trend's chart: a rectangle dragged zooms into its times, the wheel zooms
// about the mouse, a drag with Shift pans, a double click follows the newest samples again, and
// every move asks for the read-out of the time under the mouse.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <utility>

class QMouseEvent;
class QRubberBand;
class QWheelEvent;
class QWidget;

namespace deln {

class TrendMouse : public QObject {
  public:
    struct Hooks {
        std::function<double(QPointF)> timeAt;  // the time under a pixel of the viewport
        std::function<std::pair<double, double>()> shown;
        std::function<void(double)> readout;
        std::function<void(double, double)> zoom;
        std::function<void()> follow;
    };

    // Watches `viewport`'s mouse; a child of it.
    TrendMouse(QWidget* viewport, Hooks hooks);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A bool says whether the event was taken.
    bool Moved(const QMouseEvent& e);    // the read-out, and a pan or a span under way
    bool Pressed(const QMouseEvent& e);  // a pan with Shift, else a span begins
    bool Released();                     // ends a pan, or zooms into the span chosen
    void Wheeled(const QWheelEvent& e);  // zooms about the time under the mouse

    QWidget* viewport_;
    Hooks hooks_;
    double panFrom_ = -1;          // the time where a pan began, -1 while none
    QRubberBand* band_ = nullptr;  // the span being chosen to zoom into
    QPoint bandFrom_;
};

}  // namespace deln
