// The number texts: what an engineer types, read as a whole or a decimal number with any
// separator, and every float shown as text and read back. A text that converts gives the value
// the C library reads from it; a finite float survives the trip through its text exactly.
//
// Input: line 0 the separator, line 1 the text, then binary: 4 bytes a float, 8 bytes a double.

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "link/errors.h"
#include "link/frame.h"
#include "link/numtext.h"

namespace {

using fuzz::Check;

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && Blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && Blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// A separator a locale could have: it cannot be mistaken for a digit, a sign, an exponent or
// a blank, so a number's text cannot be read two ways.
bool Plausible(std::string_view separator) {
    if (separator.empty()) {
        return false;
    }
    for (char c : separator) {
        if (Digit(c) || c == '+' || c == '-' || c == 'e' || c == 'E' || Blank(c)) {
            return false;
        }
    }
    return true;
}

template <typename T>
std::optional<T> Converted(auto&& convert) {
    try {
        return convert();
    } catch (const deln::ConversionError&) {
        return std::nullopt;
    }
}

bool SameFloat(float a, float b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

void Whole(const std::string& text) {
    const auto value = Converted<std::int32_t>([&] { return deln::TextToWhole(text); });
    // [+-]digits between blanks, read by the C library.
    const std::string_view s = Trimmed(text);
    std::size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < s.size() && Digit(s[i])) {
        ++i;
    }
    const bool shape = i > digits && i == s.size();
    errno = 0;
    const std::string plain(s);
    const long long c = shape ? std::strtoll(plain.c_str(), nullptr, 10) : 0;
    const bool fits = shape && errno == 0 && c >= INT32_MIN && c <= INT32_MAX;
    Check(value.has_value() == fits, "whole number accepted or refused wrongly: " + text);
    if (value) {
        Check(*value == c, "whole number read as another: " + text);
        Check(deln::TextToWhole(deln::WholeToText(*value)) == *value, "whole number round trip");
    }
    const auto device = Converted<std::uint8_t>([&] { return deln::DeviceNumberFromText(text); });
    Check(device.has_value() == (value && *value >= 0 && *value <= 255),
          "device number accepted or refused wrongly: " + text);
    if (device) {
        Check(*device == *value, "device number read as another: " + text);
    }
}

// The text with its separator as a '.', for the C library; nullopt when it is not of the shape
// [+-](digits [sep digits] | sep digits)[e|E [+-] digits].
std::optional<std::string> CLocaleText(std::string_view text, std::string_view separator) {
    const std::string_view s = Trimmed(text);
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        out += s[i++];
    }
    std::size_t mantissa = 0;
    while (i < s.size() && Digit(s[i])) {
        out += s[i++];
        ++mantissa;
    }
    if (s.substr(i).starts_with(separator)) {
        i += separator.size();
        out += '.';
        while (i < s.size() && Digit(s[i])) {
            out += s[i++];
            ++mantissa;
        }
    }
    if (mantissa == 0) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            out += s[i++];
        }
        const std::size_t start = i;
        while (i < s.size() && Digit(s[i])) {
            out += s[i++];
        }
        if (i == start) {
            return std::nullopt;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    return out;
}

void Decimal(const std::string& text, const std::string& separator) {
    const auto value = Converted<float>([&] { return deln::TextToDecimal(text, separator); });
    if (value) {
        Check(std::isfinite(*value), "a converted decimal is not finite: " + text);
    }
    if (!Plausible(separator)) {
        return;  // only that nothing breaks
    }
    const auto plain = CLocaleText(text, separator);
    if (value) {
        Check(plain.has_value(), "a decimal of the wrong shape was accepted: " + text);
        const float c = std::strtof(plain->c_str(), nullptr);
        Check(SameFloat(*value, c),
              "decimal read as another float than the C library reads: " + text);
    } else if (plain) {
        errno = 0;
        const float c = std::strtof(plain->c_str(), nullptr);
        // Out of range either way is the implementer's choice; a plain normal number is not.
        Check(errno != 0 || !std::isnormal(c),
              "a decimal the C library reads was refused: " + text);
    }
}

// A float as the window shows it, and read back as the engineer leaves it in a cell.
void RoundTrip(float f, const std::string& separator) {
    if (!std::isfinite(f) || !Plausible(separator)) {
        return;
    }
    const std::string text = deln::RealToText(static_cast<double>(f), separator);
    const auto back = Converted<float>([&] { return deln::TextToDecimal(text, separator); });
    Check(back.has_value(), "the text of a float does not convert: " + text);
    // -0 is shown as 0.
    Check(*back == f && (f != 0 || !std::signbit(*back)),
          "float changed on its way through " + text);
}

void Shown(double d, const std::string& separator) {
    const std::string text = deln::RealToText(d, separator);
    Check(!text.empty() && text.size() <= 32 + separator.size(), "odd length of a shown number");
    if (std::isfinite(d) && Plausible(separator)) {
        Check(CLocaleText(text, separator).has_value(), "a shown number is no number: " + text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Lines lines = fuzz::SplitLines(data, size, 2);
    const std::string& separator = lines.text[0];
    const std::string& text = lines.text[1];
    fuzz::Reader tail(lines.rest);
    const float f = tail.Float();
    std::uint64_t bits = static_cast<std::uint32_t>(tail.I32());
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(tail.I32())) << 32;

    Whole(text);
    Decimal(text, separator);
    RoundTrip(f, separator);
    Shown(std::bit_cast<double>(bits), separator);
    return 0;
}
