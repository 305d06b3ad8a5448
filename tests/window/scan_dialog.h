#pragma once

// Driving "Поиск приборов" in a test, shared by the window and the end-to-end tests: the dialog's
// controls by their object names, a scan of a range, and the dialog opened through its menu item
// with the test's steps run inside it.

#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/dialogs/bus_scan_dialog.h"
#include "app/main_window.h"

namespace scan_dialog {

// Bounded: CI runs under the sanitizers on two cores.
inline constexpr int kWaitMs = 20000;

struct Dialog {
    explicit Dialog(deln::BusScanDialog& d)
        : dialog(d),
          first(d.findChild<QSpinBox*>(QStringLiteral("ScanFirst"))),
          last(d.findChild<QSpinBox*>(QStringLiteral("ScanLast"))),
          start(d.findChild<QPushButton*>(QStringLiteral("ScanStart"))),
          stop(d.findChild<QPushButton*>(QStringLiteral("ScanStop"))),
          choose(d.findChild<QPushButton*>(QStringLiteral("ScanChoose"))),
          close(d.findChild<QPushButton*>(QStringLiteral("ScanClose"))),
          progress(d.findChild<QProgressBar*>(QStringLiteral("ScanProgress"))),
          found(d.findChild<QTableWidget*>(QStringLiteral("ScanFound"))),
          status(d.findChild<QLineEdit*>(QStringLiteral("ScanStatus"))),
          port(d.findChild<QLineEdit*>(QStringLiteral("ScanPort"))) {}

    bool complete() const {
        return first && last && start && stop && choose && close && progress && found && status &&
               port;
    }

    // Sets the range and starts with a click; true once the scan has ended.
    bool scan(int from, int to) {
        first->setValue(from);
        last->setValue(to);
        QTest::mouseClick(start, Qt::LeftButton);
        return ended();
    }
    bool ended() const {
        return QTest::qWaitFor([this] { return start->isEnabled() && !stop->isEnabled(); },
                               kWaitMs);
    }

    // The rows of the list: "number serial version".
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < found->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < found->columnCount(); ++c) {
                cells << (found->item(r, c) ? found->item(r, c)->text() : QStringLiteral("<none>"));
            }
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }

    // Where the row of meter `number` is in the list's viewport; invalid when it is not listed.
    QRect rowRect(int number) const {
        for (int r = 0; r < found->rowCount(); ++r) {
            if (found->item(r, 0)->text() == QString::number(number)) {
                return found->visualItemRect(found->item(r, 0));
            }
        }
        return {};
    }

    // Clicks the row of meter `number`, then "Выбрать".
    bool chooseMeter(int number) {
        const QRect row = rowRect(number);
        if (!row.isValid()) {
            return false;
        }
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseClick(choose, Qt::LeftButton);
        return true;
    }

    deln::BusScanDialog& dialog;
    QSpinBox* first;
    QSpinBox* last;
    QPushButton* start;
    QPushButton* stop;
    QPushButton* choose;
    QPushButton* close;
    QProgressBar* progress;
    QTableWidget* found;
    QLineEdit* status;
    QLineEdit* port;
};

// Opens the dialog through its menu item and runs `steps` in it. Whatever the steps did, the
// dialog is closed afterwards, so a failed step never leaves the test waiting.
inline void InDialog(TForm1& form, const std::function<void(Dialog&)>& steps) {
    QTimer::singleShot(0, &form, [&form, &steps] {
        auto* dialog = form.findChild<deln::BusScanDialog*>();
        if (dialog == nullptr) {
            QFAIL("no scan dialog is open");
        }
        Dialog d(*dialog);
        if (!d.complete()) {
            dialog->reject();
            QFAIL("a control of the scan dialog is missing");
        }
        steps(d);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    form.ScanItem->trigger();
}

}  // namespace scan_dialog
