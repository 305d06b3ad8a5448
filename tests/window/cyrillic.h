/*
 * Gathers the offending texts of a widget tree as printable lines, so an empty list means that
 * none of the texts examined holds a Cyrillic letter. CyrillicTexts visits the root and its
 * descendants and passes their texts through one local check, which asks HasCyrillic and appends
 * to the shared result. Nothing in the tree is changed.
 */
#pragma once

// Finding Russian left in a window that should speak English: every text of a widget tree that
// holds a Cyrillic letter, found by walking the widgets, so no test lists the texts again.

#include <QAbstractButton>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

namespace cyrillic {

inline bool HasCyrillic(const QString& text) {
    for (const QChar c : text) {
        // Both bounds are inclusive: Cyrillic "С" (U+0421) matches, while the look-alike Latin "C"
        // (U+0043) does not.
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF) {
            return true;
        }
    }
    return false;
}

// Every text under `root` that holds a Cyrillic letter, with the object and the kind of text.
inline QStringList CyrillicTexts(QWidget& root) {
    QStringList found;
    const auto check = [&found](const QObject* o, const char* what, const QString& text) {
        if (HasCyrillic(text)) {
            // The three-argument arg() fills all places in one pass, so a "%1" inside a widget's
            // text stays as it is.
            found << QStringLiteral("%1 %2: %3").arg(o->objectName(), QLatin1String(what), text);
        }
    };
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren descends through all levels but leaves out the root itself.
    widgets.prepend(&root);
    for (QWidget* w : widgets) {
        check(w, "title", w->windowTitle());
        check(w, "tooltip", w->toolTip());
        check(w, "spoken", w->accessibleName());
        // The casts are separate ifs, each null for a widget of another class, so the general
        // checks above apply to every widget.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            check(l, "text", l->text());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            check(b, "text", b->text());
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            check(g, "caption", g->title());
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            check(e, "text", e->text());
        }
        if (auto* m = qobject_cast<QMenu*>(w)) {
            check(m, "title", m->title());
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) {
                check(c, "item", c->itemText(i));
            }
        }
        if (auto* t = qobject_cast<QTableWidget*>(w)) {
            for (int col = 0; col < t->columnCount(); ++col) {
                if (const QTableWidgetItem* h = t->horizontalHeaderItem(col)) {
                    check(t, "heading", h->text());
                }
            }
            for (int r = 0; r < t->rowCount(); ++r) {
                for (int col = 0; col < t->columnCount(); ++col) {
                    // A cell that was never given an item yields null, as does a heading above.
                    if (const QTableWidgetItem* it = t->item(r, col)) {
                        check(t, "cell", it->text());
                        check(t, "cell tooltip", it->toolTip());
                    }
                }
            }
        }
        if (auto* v = qobject_cast<QChartView*>(w)) {
            // Axes are not widgets, so the walk reaches them only through their chart view.
            for (const QAbstractAxis* axis : v->chart()->axes()) {
                check(v, "axis", axis->titleText());
            }
        }
        for (const QAction* a : w->actions()) {
            check(a, "item", a->text());
            // Without a tooltip of its own an action returns its text here, so one Russian caption
            // can give two lines.
            check(a, "item tooltip", a->toolTip());
        }
    }
    return found;
}

}  // namespace cyrillic
