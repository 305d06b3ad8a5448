/*
 * Fills %1 to %9 in a pattern from a list of arguments, through one shared helper, Fill. Composing
 * without a translator gives the source form; with one, the pattern and the marked arguments are
 * translated before they are inserted. Arguments with parts are composed recursively.
 */
#include "link/text.h"

namespace deln {

namespace {

// One pass over the pattern; `arg(n)` is the n-th argument (0-based) or null past the last.
template <typename Arg>
std::string Fill(std::string_view pattern, std::size_t count, const Arg& arg) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // One digit is read, so "%10" is argument 1 followed by "0". Without an argument the
            // '%' is copied below and its digit on the next round.
            if (n < count) {
                out += arg(n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::string_view* values = args.begin();
    return Fill(pattern, args.size(), [values](std::size_t n) { return values[n]; });
}

TextArg TextArg::Marked(const MarkedText& text) {
    TextArg arg = Marked(text.pattern);
    arg.parts = text.args;
    return arg;
}

std::string MarkedText::Compose() const {
    return Fill(pattern, args.size(), [this](std::size_t n) {
        const TextArg& arg = args[n];
        return arg.parts.empty() ? arg.value : MarkedText{arg.value, arg.parts}.Compose();
    });
}

std::string MarkedText::Compose(
    const std::function<std::string(std::string_view)>& translate) const {
    // Translating before filling gives the translator the pattern it knows, and lets a translation
    // put %2 ahead of %1.
    return Fill(translate(pattern), args.size(), [this, &translate](std::size_t n) {
        const TextArg& arg = args[n];
        if (!arg.marked) {
            return arg.value;
        }
        return arg.parts.empty() ? translate(arg.value)
                                 : MarkedText{arg.value, arg.parts}.Compose(translate);
    });
}

}  // namespace deln
