#pragma once

// The language of the window and of Qt's own dialogs and buttons: Russian, the language of the
// source texts, or English.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class QCoreApplication;

namespace deln {

enum class Language { Russian, English };

// "ru" or "en", as --lang takes them; nothing for another text.
std::optional<Language> LanguageNamed(const QString& code);

// The language for a locale: English for an English one, Russian for Russian and any other.
Language LanguageOf(const QLocale& locale);

// Installs on `app` the translations of `language`, in place of any this installed before: the
// program's own (built in) and Qt's (qtbase_<code>.qm from Qt's translations folder). Returns
// the files that could not be loaded, empty when all were.
QStringList InstallTranslations(QCoreApplication& app, Language language);

}  // namespace deln
