/*
 * Routes key events to menu actions through an event filter on the whole application. For a key
 * that windowHasKeys lets through, itemForKey finds the action by its shortcut and isReachable
 * checks the chain of parents; if either fails, the event goes on to the control. Qt sends
 * ShortcutOverride before KeyPress: the first only claims the key, the second triggers the action.
 * Both steps read items_, so an item and the menus above it must be added before its shortcut
 * works.
 */
#include "app/widgets/menu_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <array>

namespace deln {

namespace {

// With a Cyrillic keyboard layout the letter keys report Cyrillic letters; shortcuts go by the
// key, as with the Latin layout (Ctrl+С is Ctrl+C). Standard Russian layout.
int LatinKeyOf(int key) {
    struct Pair {
        char16_t cyrillic;
        int latin;
    };
    static constexpr std::array<Pair, 26> kLayout = {{
        {u'Ф', Qt::Key_A}, {u'И', Qt::Key_B}, {u'С', Qt::Key_C}, {u'В', Qt::Key_D},
        {u'У', Qt::Key_E}, {u'А', Qt::Key_F}, {u'П', Qt::Key_G}, {u'Р', Qt::Key_H},
        {u'Ш', Qt::Key_I}, {u'О', Qt::Key_J}, {u'Л', Qt::Key_K}, {u'Д', Qt::Key_L},
        {u'Ь', Qt::Key_M}, {u'Т', Qt::Key_N}, {u'Щ', Qt::Key_O}, {u'З', Qt::Key_P},
        {u'Й', Qt::Key_Q}, {u'К', Qt::Key_R}, {u'Ы', Qt::Key_S}, {u'Е', Qt::Key_T},
        {u'Г', Qt::Key_U}, {u'М', Qt::Key_V}, {u'Ц', Qt::Key_W}, {u'Ч', Qt::Key_X},
        {u'Н', Qt::Key_Y}, {u'Я', Qt::Key_Z},
    }};
    // Qt reports a letter key by its capital, with or without Shift, so capitals are enough here.
    // Ч becomes Key_X, while a key outside the table, such as F1 or a Latin letter, comes back
    // unchanged.
    for (const Pair& p : kLayout) {
        if (key == p.cyrillic) {
            return p.latin;
        }
    }
    return key;
}

}  // namespace

MenuShortcuts::MenuShortcuts(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

MenuShortcuts::~MenuShortcuts() {
    qApp->removeEventFilter(this);
}

void MenuShortcuts::addItem(QAction* item, QAction* parent, bool enabled) {
    // The map does not own the actions, and itemForKey dereferences each of them, so a registered
    // action must outlive its use here.
    items_[item] = Item{parent, enabled};
    item->setEnabled(enabled);
    // Only this filter fires the keys; Qt's own shortcut handling would skip hidden items.
    item->setShortcutContext(Qt::WidgetShortcut);
}

void MenuShortcuts::setEnabled(QAction* item, bool enabled) {
    auto it = items_.find(item);
    if (it == items_.end()) {
        return;
    }
    it->second.enabled = enabled;
    item->setEnabled(enabled);
}

bool MenuShortcuts::isEnabled(QAction* item) const {
    const auto it = items_.find(item);
    return it != items_.end() && it->second.enabled;
}

bool MenuShortcuts::isReachable(QAction* item) const {
    // Climbs until a null parent marks the menu bar. An unregistered ancestor counts as disabled,
    // and the parent links must not form a cycle or the loop would not end. A null item skips the
    // loop and is not reachable.
    for (QAction* a = item; a != nullptr;) {
        const auto it = items_.find(a);
        if (it == items_.end() || !it->second.enabled) {
            return false;
        }
        a = it->second.parent;
    }
    return item != nullptr;
}

QAction* MenuShortcuts::itemForKey(const QKeyEvent& key) const {
    const int code = LatinKeyOf(key.key());
    if (code == 0 || code == Qt::Key_unknown) {
        return nullptr;
    }
    // Without the keypad flag, a key on the numeric keypad matches the same shortcut as its twin
    // on the main block.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(mods, static_cast<Qt::Key>(code)));
    for (const auto& [action, item] : items_) {
        // Shortcuts should be unique among the registered items: the map has no fixed order, so
        // with a duplicate either action could be returned.
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            return action;
        }
    }
    return nullptr;
}

bool MenuShortcuts::windowHasKeys(QObject* receiver) const {
    if (window_.isNull() || !receiver->isWidgetType()) {
        return false;  // key events also pass the window's QWindow first: act on the widget only
    }
    if (QApplication::activeWindow() != window_ || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    const QWidget* top = static_cast<QWidget*>(receiver)->window();
    // An open menu is a top-level window of its own, so keys sent to it would fail the first
    // comparison.
    return top == window_ || qobject_cast<const QMenu*>(top) != nullptr;
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    if (!windowHasKeys(watched)) {
        return false;
    }
    QAction* item = itemForKey(*static_cast<QKeyEvent*>(event));
    if (item == nullptr || !isReachable(item)) {
        return false;  // the key belongs to the control
    }
    // Accepting the override tells Qt to deliver the key as a KeyPress instead of matching
    // shortcuts itself; returning true keeps the event from the control.
    event->accept();
    if (type == QEvent::KeyPress) {
        item->trigger();
    }
    return true;
}

}  // namespace deln
