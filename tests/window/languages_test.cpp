// The window's language: Qt's own dialogs and buttons follow it.

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include "service/text/languages.h"

namespace {

#ifndef Q_OS_WIN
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
#endif

}  // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // English for an English locale, Russian for Russian and for any other; --lang by its code.
    void languageOfALocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("english");
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << false;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false;
        QTest::newRow("C") << QLocale::c() << false;
    }
    void languageOfALocale() {
        QFETCH(QLocale, locale);
        QFETCH(bool, english);
        QCOMPARE(deln::LanguageOf(locale) == deln::Language::English, english);
    }
    void languageNamed() {
        QVERIFY(deln::LanguageNamed(QStringLiteral("ru")) == deln::Language::Russian);
        QVERIFY(deln::LanguageNamed(QStringLiteral("en")) == deln::Language::English);
        for (const char* other : {"de", "EN", "", "english"}) {
            QVERIFY2(!deln::LanguageNamed(QLatin1String(other)), other);
        }
    }

    // Russian: Qt's translations are loaded from Qt's own folder, so the print dialog and the
    // standard buttons read Russian.
    void qtDialogsInRussian() {
        QCOMPARE(deln::InstallTranslations(*QCoreApplication::instance(), deln::Language::Russian),
                 QStringList());
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
#ifndef Q_OS_WIN  // there the print dialog is the system's own, in the system's language
        QPrinter printer;
        QPrintDialog dialog(&printer);
        const QStringList buttons = ButtonTexts(dialog);
        QVERIFY2(buttons.contains(QStringLiteral("&Печать")), qPrintable(buttons.join(' ')));
        QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(' ')));
#endif
    }
};

QTEST_MAIN(LanguagesTest)
#include "languages_test.moc"
