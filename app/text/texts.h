#pragma once

// Texts of plain code (link/, params/, calib/) and of the window's text tables in the window's
// language. They are marked with DELN_TR_NOOP or QT_TRANSLATE_NOOP in the context "deln" and stay
// the Russian source texts until they are shown.

#include <QString>
#include <string>
#include <string_view>

#include "link/text.h"

namespace deln {

inline constexpr const char* kTextContext = "deln";

// The text translated: a text marked as it is; a text composed from a marked pattern
// ("Найдено приборов: %1") by its pattern, with each part that is a text of its own translated
// too; a "label: value" text by its parts. Anything else comes back as it is.
QString Tr(const QString& text);
QString Tr(std::string_view text);
QString Tr(const char* text);

}  // namespace deln
