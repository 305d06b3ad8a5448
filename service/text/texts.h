#pragma once

// Texts of plain code (link/, params/, calib/) and of the window's text tables in the window's
// language. They are marked with DELN_TR_NOOP or QT_TRANSLATE_NOOP in the context "deln" and stay
// the Russian source texts until they are shown.

#include <QString>
#include <exception>
#include <string>
#include <string_view>

#include "link/text.h"

namespace deln {

inline constexpr const char* kTextContext = "deln";

// A marked text translated; any other text comes back as it is.
QString Tr(const QString& text);
QString Tr(std::string_view text);
QString Tr(const char* text);

// A text with parts: its pattern translated and %1, %2, ... filled in one pass, each argument
// that is a marked text translated too. Without a translation the Russian source is filled.
QString Tr(const MarkedText& text);

// An error's message: its MarkedText translated when it carries one (TextError), otherwise what()
// as a marked text.
QString TrError(const std::exception& error);

}  // namespace deln
