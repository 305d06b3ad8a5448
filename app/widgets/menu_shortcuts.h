#pragma once

// The main menu's shortcut keys. A shortcut acts from anywhere in the main window, also inside an
// edit or a grid cell editor (before the control's own use of the key, so Ctrl+C never copies
// there), whether or not its item or the menus above it are visible, and runs its item only while
// the item and every menu item above it are enabled.
//
// Qt cannot do this by itself: hiding an action clears its enabled state and its shortcut, an
// action under a hidden or disabled menu does not fire, and edits take Ctrl+C first. So the
// program keeps its own enabled flags here, and one application event filter claims the
// registered keys while the main window is the active window. A modal dialog is another active
// window, so its edits keep their keys.

#include <QObject>
#include <QPointer>
#include <unordered_map>

class QAction;
class QKeyEvent;
class QWidget;

namespace deln {

class MenuShortcuts : public QObject {
    Q_OBJECT

  public:
    explicit MenuShortcuts(QWidget* window);
    ~MenuShortcuts() override;

    // Registers a menu item under `parent` (nullptr for the menu bar) with its start state.
    void addItem(QAction* item, QAction* parent, bool enabled);

    // The program's enabled flag; also shown on the item where it is visible.
    void setEnabled(QAction* item, bool enabled);
    bool isEnabled(QAction* item) const;

    // The item and every item above it enabled.
    bool isReachable(QAction* item) const;

    // The registered item whose shortcut is this key, or nullptr.
    QAction* itemForKey(const QKeyEvent& key) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Item {
        QAction* parent = nullptr;
        bool enabled = true;
    };

    bool windowHasKeys(QObject* receiver) const;

    QPointer<QWidget> window_;
    std::unordered_map<QAction*, Item> items_;
};

}  // namespace deln
