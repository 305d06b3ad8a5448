/*
 * Swaps the application's translators, keeping no list of its own: those from an earlier call are
 * found again by object name among the application's direct children.
 */
#include "app/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace deln {

namespace {

QString Code(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

}  // namespace

QStringList InstallTranslations(QCoreApplication& app, Language language) {
    const QString mine = QStringLiteral("deln-translator");
    // findChildren returns a separate list, so deleting children inside the loop does not disturb
    // it.
    for (QTranslator* old : app.findChildren<QTranslator*>(mine, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    QStringList missing;
    // Qt's source texts are English: only another language needs Qt's translations.
    if (language != Language::English) {
        // The application owns it as parent; installTranslator takes no ownership.
        auto* qt = new QTranslator(&app);
        qt->setObjectName(mine);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        const QString file = QStringLiteral("qtbase_%1").arg(Code(language));
        if (qt->load(file, folder)) {
            QCoreApplication::installTranslator(qt);
        } else {
            // For Russian this reports <folder>/qtbase_ru.qm; load adds the suffix itself.
            missing << QStringLiteral("%1/%2.qm").arg(folder, file);
            delete qt;
        }
    }
    return missing;
}

}  // namespace deln
