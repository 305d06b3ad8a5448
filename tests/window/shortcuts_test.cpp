// The main menu's shortcut keys: they act from anywhere in the main window, also inside an edit
// or a grid cell editor, for hidden items too, and only while the item and every item above it
// are enabled. A modal dialog's own edits keep their keys.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include "app/dialogs/port_dialog.h"
#include "support.h"

using testing_support::HoldCell;
using testing_support::Window;

namespace {

const char* const kItems[] = {"N1",  "N2",  "N3",  "N4",  "N5",  "N6",  "N19", "N7",
                              "N23", "N25", "N24", "N11", "N12", "N14", "N17", "N22",
                              "N13", "N15", "N18", "N26", "N21", "N16", "N20", "N8"};

// Counts the triggers of every menu item.
class Triggers {
  public:
    explicit Triggers(TForm1& form) {
        for (const char* name : kItems) {
            auto* a = form.findChild<QAction*>(name);
            spies_.emplace_back(name, std::make_unique<QSignalSpy>(a, &QAction::triggered));
        }
    }
    // Names of the items triggered, one entry per trigger.
    QStringList fired() const {
        QStringList out;
        for (const auto& [name, spy] : spies_) {
            for (int i = 0; i < spy->count(); ++i) {
                out << QString::fromLatin1(name);
            }
        }
        return out;
    }

  private:
    std::vector<std::pair<const char*, std::unique_ptr<QSignalSpy>>> spies_;
};

// Opens the editor of a value cell of StringGrid3 and returns it.
QWidget* OpenCellEditor(TForm1& form) {
    QTableWidgetItem* cell = form.StringGrid3->item(1, 1);
    form.StringGrid3->setFocus();
    form.StringGrid3->setCurrentItem(cell);
    form.StringGrid3->editItem(cell);
    return QApplication::focusWidget();
}

// A key press as the platform delivers it: first the shortcut check, then the press itself.
// QTest builds these events only for the keys it knows, not for Cyrillic letters.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    if (key < 0x100 || key >= Qt::Key_Escape) {
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        return;
    }
    const QString text(QChar(static_cast<char16_t>(key)));
    QKeyEvent check(QEvent::ShortcutOverride, key, modifiers, text);
    QApplication::sendEvent(target, &check);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace

class ShortcutsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<QString>("focus");  // Edit12, Edit7, cell editor, Button1
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("enable");   // items enabled first
        QTest::addColumn<QStringList>("disable");  // items disabled first
        QTest::addColumn<QStringList>("fired");

        const int ctrl = Qt::ControlModifier;
        const int none = Qt::NoModifier;
        const QStringList no;
        QTest::newRow("Ctrl+C in Edit12 connects (hidden item)")
            << "Edit12" << int(Qt::Key_C) << ctrl << no << no << QStringList{"N16"};
        QTest::newRow("Ctrl+C in a grid cell editor")
            << "cell" << int(Qt::Key_C) << ctrl << no << no << QStringList{"N16"};
        QTest::newRow("Ctrl+C on the button")
            << "Button1" << int(Qt::Key_C) << ctrl << no << no << QStringList{"N16"};
        QTest::newRow("Ctrl+C with a Russian layout")
            << "Edit12" << int(u'С') << ctrl << no << no << QStringList{"N16"};
        QTest::newRow("F2 reads the reference (hidden menu)")
            << "Edit7" << int(Qt::Key_F2) << none << no << no << QStringList{"N17"};
        QTest::newRow("F2 in a cell editor is not the grid's edit key")
            << "cell" << int(Qt::Key_F2) << none << no << no << QStringList{"N17"};
        QTest::newRow("Ctrl+G takes a point (hidden menu)")
            << "Edit12" << int(Qt::Key_G) << ctrl << no << no << QStringList{"N19"};
        QTest::newRow("F1 reads the device")
            << "Edit12" << int(Qt::Key_F1) << none << no << no << QStringList{"N18"};
        QTest::newRow("Ctrl+E while Калибровать is disabled")
            << "Edit12" << int(Qt::Key_E) << ctrl << no << no << QStringList{};
        QTest::newRow("Ctrl+E once Калибровать is enabled")
            << "Edit12" << int(Qt::Key_E) << ctrl << QStringList{"N7"} << no << QStringList{"N23"};
        QTest::newRow("Ctrl+F1 while Записать is disabled")
            << "Edit12" << int(Qt::Key_F1) << ctrl << no << no << QStringList{};
        QTest::newRow("Ctrl+F1 once Записать is enabled")
            << "cell" << int(Qt::Key_F1) << ctrl << QStringList{"N26"} << no << QStringList{"N26"};
        QTest::newRow("F1 with Прибор disabled")
            << "Edit12" << int(Qt::Key_F1) << none << no << QStringList{"N13"} << QStringList{};
        QTest::newRow("Ctrl+C with Связь disabled")
            << "Edit12" << int(Qt::Key_C) << ctrl << no << QStringList{"N11"} << QStringList{};
        QTest::newRow("F2 with the hidden Эталонный прибор disabled")
            << "Edit12" << int(Qt::Key_F2) << none << no << QStringList{"N12"} << QStringList{};
        QTest::newRow("Shift+F1 is no shortcut")
            << "Edit12" << int(Qt::Key_F1) << int(Qt::ShiftModifier) << no << no << QStringList{};
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, enable);
        QFETCH(QStringList, disable);
        QFETCH(QStringList, fired);

        Window w;
        TForm1& f = *w.form;
        // A read device: the commands a key runs show no message box of their own.
        w.port1->open();
        w.port2->open();
        HoldCell(f, deln::Grid::Parameters, deln::param_row::kDayStart, QStringLiteral("0"));
        for (int row = 1; row <= 3; ++row) {  // the sensor constants the analysis reads
            HoldCell(f, deln::Grid::Parameters, row, QStringLiteral("0"));
        }
        for (int row = 1; row <= 20; ++row) {
            HoldCell(f, deln::Grid::Composition, row, QStringLiteral("5"));
        }
        for (const QString& name : enable) {
            f.SetItemEnabled(f.findChild<QAction*>(name), true);
        }
        for (const QString& name : disable) {
            f.SetItemEnabled(f.findChild<QAction*>(name), false);
        }
        QVERIFY(ShowActive(f));
        QWidget* target = nullptr;
        if (focus == "cell") {
            target = OpenCellEditor(f);
            QVERIFY(target != nullptr && f.StringGrid3->isAncestorOf(target));
        } else {
            target = f.findChild<QWidget*>(focus);
            target->setFocus();
        }
        Triggers triggers(f);
        Press(target, key, static_cast<Qt::KeyboardModifiers>(modifiers));
        QCOMPARE(triggers.fired(), fired);
        QVERIFY(w.messages.isEmpty());
    }

    // Ctrl+C runs the command instead of copying, in an edit and in a cell editor.
    void ctrlCNeverCopies() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(ShowActive(f));
        QApplication::clipboard()->setText(QStringLiteral("before"));

        f.Edit12->setText(QStringLiteral("42"));
        f.Edit12->setFocus();
        f.Edit12->selectAll();
        QTest::keyClick(f.Edit12, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(f.Edit12->text(), QStringLiteral("42"));

        auto* editor = qobject_cast<QLineEdit*>(OpenCellEditor(f));
        QVERIFY(editor != nullptr);
        editor->setText(QStringLiteral("12,5"));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(editor->text(), QStringLiteral("12,5"));
    }

    // A modal dialog is its own active window: its edits copy with Ctrl+C, F1 does nothing.
    void modalDialogKeepsItsKeys() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(ShowActive(f));
        deln::PortSettingsDialog dialog(f.ComPort1->settings(), &f);
        dialog.setWindowModality(Qt::ApplicationModal);
        QVERIFY(ShowActive(dialog));
        auto* name = dialog.findChild<QComboBox*>(QStringLiteral("PortName"));
        QVERIFY(name != nullptr && name->lineEdit() != nullptr);
        QLineEdit* edit = name->lineEdit();
        edit->setFocus();
        edit->setText(QStringLiteral("/dev/ttyUSB7"));
        edit->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Triggers triggers(f);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(triggers.fired(), QStringList{});
        dialog.reject();
    }

    // One key press runs its item once, also when the key reaches several widgets.
    void oncePerPress() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(ShowActive(f));
        f.Edit12->setFocus();
        Triggers triggers(f);
        QTest::keyClick(f.Edit12, Qt::Key_F1);
        QTest::keyClick(f.Edit12, Qt::Key_F1);
        QCOMPARE(triggers.fired(), QStringList({"N18", "N18"}));
    }

    // The program's enabled flag shows on visible items, and hiding keeps it.
    void enabledFlags() {
        Window w;
        TForm1& f = *w.form;
        QVERIFY(!f.ItemEnabled(f.N26));
        QVERIFY(!f.N26->isEnabled());
        f.SetItemEnabled(f.N26, true);
        QVERIFY(f.ItemEnabled(f.N26));
        QVERIFY(f.N26->isEnabled());
        QVERIFY(f.ItemEnabled(f.N16));  // hidden, still enabled for its shortcut
        QVERIFY(!f.N16->isVisible());
        f.SetItemEnabled(f.N20, true);
        QVERIFY(f.ItemEnabled(f.N20));
        QVERIFY(!f.N20->isVisible());
    }
};

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
