#pragma once

// Texts the engineer sees. They stay the Russian source texts in plain code; the window shows
// them in its language (service/text/texts.h). A text with parts is handed up as its pattern and
// its arguments, never composed, so the window translates the pattern it knows.

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for translation without changing it. lupdate reads it as QT_TRANSLATE_NOOP
// (app/CMakeLists.txt passes the alias); the context is always "deln".
#define DELN_TR_NOOP(context, text) text

namespace deln {

struct MarkedText;

// One argument of a text: a plain value (a number's text, a file name) shown as it is, or a
// marked text (a role, a reason) shown in the reader's language.
struct TextArg {
    // A plain value.
    TextArg(std::string plain) : value(std::move(plain)) {}  // NOLINT: implicit on purpose
    TextArg(std::string_view plain) : value(plain) {}        // NOLINT
    TextArg(const char* plain) : value(plain) {}             // NOLINT
    // A marked text, translated where it is shown.
    static TextArg Marked(std::string_view text) {
        TextArg arg{text};
        arg.marked = true;
        return arg;
    }
    // A marked text with parts of its own (a reason inside a status), translated and filled
    // where it is shown.
    static TextArg Marked(const MarkedText& text);

    std::string value;
    bool marked = false;
    std::vector<TextArg> parts;  // of a marked text with parts

    bool operator==(const TextArg&) const = default;
};

// A marked pattern with %1, %2, ... and its arguments in order. A marked text without parts is
// a pattern without arguments.
struct MarkedText {
    std::string_view pattern;  // marked with DELN_TR_NOOP; a literal, so it outlives the text
    std::vector<TextArg> args;

    // The Russian source form: for logs, the trace, what(), tests.
    std::string Compose() const;
    // The pattern and the marked arguments through `translate`, then filled.
    std::string Compose(const std::function<std::string(std::string_view)>& translate) const;

    bool empty() const { return pattern.empty(); }
    bool operator==(const MarkedText&) const = default;
};

// `pattern` with %1, %2, ... replaced by the arguments in order, in one pass: an argument's
// own "%1" stays. A placeholder without its argument stays as it is.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);

// An error whose message is a text of plain code: what() is its Russian source form, text() what
// the window translates.
class TextError : public std::runtime_error {
  public:
    explicit TextError(MarkedText text)
        : std::runtime_error(text.Compose()), text_(std::move(text)) {}
    // A message already in the reader's language (the window's own); text() is empty.
    explicit TextError(const std::string& shown) : std::runtime_error(shown) {}

    const MarkedText& text() const { return text_; }

  private:
    MarkedText text_;
};

}  // namespace deln
