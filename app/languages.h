#pragma once

// The language of the window and of Qt's own dialogs and buttons.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace deln {

enum class Language { Russian, English };

// Installs on `app` the translations of `language`, in place of any this installed before: Qt's
// own (qtbase_<code>.qm from Qt's translations folder). Returns the files that could not be
// loaded, empty when all were.
QStringList InstallTranslations(QCoreApplication& app, Language language);

}  // namespace deln
