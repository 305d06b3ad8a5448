/*
 * Picks Russian or English and swaps the application's translators to match. InstallTranslations
 * first removes the translators an earlier call left, found by their object name, then loads
 * through Install the one file the language needs: Qt's for Russian, the program's for English. A
 * file that cannot be loaded is returned by name and stops nothing.
 */
#include "service/text/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace deln {

namespace {

QString Code(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

// Loads and installs one translation file; false when it cannot be loaded.
bool Install(QCoreApplication& app, const QString& file, const QString& folder) {
    auto* translator = new QTranslator(&app);
    // The name is how a later InstallTranslations finds this translator among the application's
    // children.
    translator->setObjectName(QStringLiteral("deln-translator"));
    if (!translator->load(file, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace

std::optional<Language> LanguageNamed(const QString& code) {
    if (code == QStringLiteral("ru")) {
        return Language::Russian;
    }
    if (code == QStringLiteral("en")) {
        return Language::English;
    }
    return std::nullopt;
}

Language LanguageOf(const QLocale& locale) {
    return locale.language() == QLocale::English ? Language::English : Language::Russian;
}

QStringList InstallTranslations(QCoreApplication& app, Language language) {
    // Translators under other names stay. findChildren returns a separate list, so deleting a
    // child does not disturb the loop.
    for (QTranslator* old : app.findChildren<QTranslator*>(QStringLiteral("deln-translator"),
                                                           Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    QStringList missing;
    // The source texts are Russian: only another language needs the program's translation.
    if (language != Language::Russian) {
        const QString folder = QStringLiteral(":/i18n");
        // load() appends .qm itself, so the suffix is added only to the path reported, such as
        // :/i18n/deln-setup_en.qm.
        const QString file = QStringLiteral("deln-setup_%1").arg(Code(language));
        if (!Install(app, file, folder)) {
            missing << QStringLiteral("%1/%2.qm").arg(folder, file);
        }
    }
    // Qt's source texts are English: only another language needs Qt's translations.
    if (language != Language::English) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const QString file = QStringLiteral("qtbase_%1").arg(Code(language));
        if (!Install(app, file, folder)) {
            missing << QStringLiteral("%1/%2.qm").arg(folder, file);
        }
    }
    return missing;
}

}  // namespace deln
