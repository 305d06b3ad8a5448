#pragma once

// A port lamp: a small round light that flashes while its port sends or receives.

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace deln {

class ComLed : public QWidget {
    Q_OBJECT

  public:
    ComLed(QColor litColour, QWidget* parent = nullptr);

    bool isLit() const { return lit_; }
    void setLit(bool lit);
    // Lit now (painted at once, since a blocking write keeps the event loop away) and dark again
    // a moment later.
    void flash();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
    bool lit_ = false;
    QTimer off_;
};

}  // namespace deln
