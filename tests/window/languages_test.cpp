// The window's language: Qt's own dialogs and buttons follow it.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include "app/languages.h"

namespace {

// The texts of every button of a widget, in order.
QStringList ButtonTexts(const QWidget& root) {
    QStringList texts;
    for (const QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
        if (!b->text().isEmpty()) {
            texts << b->text();
        }
    }
    return texts;
}

}  // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Russian: Qt's translations are loaded from Qt's own folder, so the print dialog and the
    // standard buttons read Russian.
    void qtDialogsInRussian() {
        QCOMPARE(deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian),
                 QStringList());
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QPrinter printer;
        QPrintDialog dialog(&printer);
        const QStringList buttons = ButtonTexts(dialog);
        QVERIFY2(buttons.contains(QStringLiteral("&Печать")), qPrintable(buttons.join(' ')));
        QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(' ')));
    }
};

QTEST_MAIN(LanguagesTest)
#include "languages_test.moc"
