#pragma once

// Texts the engineer sees. They stay the Russian source texts in plain code; the window shows
// them in its language (app/texts.h).

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for translation without changing it. lupdate reads it as QT_TRANSLATE_NOOP
// (app/CMakeLists.txt passes the alias); the context is always "deln".
#define DELN_TR_NOOP(context, text) text

namespace deln {

// `pattern` with %1, %2, ... replaced by the arguments in order: a composed text the window can
// take apart again and translate by its pattern.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace deln
