#pragma once

// Up-down arrows bound to an edit: each step reads the edit's number, moves it by one within the
// range and writes it back; the Up and Down keys in the edit do the same. Typing into the edit
// is not limited.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace deln {

class UpDown : public QWidget {
    Q_OBJECT

  public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, int position, QWidget* parent = nullptr);

    int position() const { return position_; }
    // One step up (+1) or down (-1); stops at the ends, no wrap-around.
    void step(int delta);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    int maximum_;
    int position_;
};

}  // namespace deln
