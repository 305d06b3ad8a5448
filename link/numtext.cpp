/*
 * Converts whole and floating-point numbers to text and typed text back to numbers, with the
 * decimal separator supplied by the caller. The standard conversions know only '.', so output is
 * formatted first and its dot swapped or its digits laid out anew, while decimal input is rebuilt
 * with '.' in a scratch string before parsing. Both parsers trim blanks, check the whole shape by
 * hand, and refuse bad text through one of two helpers that throw ConversionError with the
 * untrimmed text. No state is kept between calls.
 */
#include "link/numtext.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "link/errors.h"

namespace deln {

namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns the index of the first non-digit at or after i. Getting i itself back means no digit
// stood there, which the parsers test for.
std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
    }
    return i;
}

[[noreturn]] void NotWhole(std::string_view text) {
    throw ConversionError(MarkedText{kNotWholeText, {std::string(text)}});
}

[[noreturn]] void NotDecimal(std::string_view text) {
    throw ConversionError(MarkedText{kNotNumberText, {std::string(text)}});
}

}  // namespace

std::string WholeToText(std::int64_t value) {
    return std::to_string(value);
}

std::string RealToText(double value, std::string_view separator) {
    // A meter's -0.0, or a small negative rounded up to zero, is shown as 0.
    if (value == 0) {
        value = 0;
    }
    char buf[64];
    // General format with precision 15 works like %.15g: trailing zeros are dropped, and exponent
    // form starts below 1e-4 and from 1e15.
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string text(buf, result.ptr);
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        text.replace(dot, 1, separator);
    }
    return text;
}

std::string FloatToShortestText(float value, std::string_view separator) {
    if (value == 0) {
        value = 0;  // -0 shows as 0, as in RealToText
    }
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, written.ptr);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        return std::string(text);  // nan, inf, -inf
    }
    // "[-]d[.ddd]e±xx": the shortest digits and the decimal exponent of the first one.
    const bool negative = text.front() == '-';
    std::string digits;
    // Keeps the digits without sign or dot: 98.2f is written as 9.82e+01, leaving digits 982 and
    // exponent 1.
    for (char c : text.substr(0, e)) {
        if (IsDigit(c)) {
            digits += c;
        }
    }
    int exponent = 0;
    // from_chars accepts a leading '-' but not a '+', so a plus is stepped over.
    const std::string_view expText = text.substr(text[e + 1] == '+' ? e + 2 : e + 1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent > 14) {
        out += digits.front();
        if (digits.size() > 1) {
            out.append(separator);
            out.append(digits, 1);
        }
        out.append(text.substr(e));
        return out;
    }
    // 0.05f is 5e-02: exponent -2 asks for one zero after the separator, giving 0,05 with a comma.
    if (exponent < 0) {
        out += '0';
        out.append(separator);
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // Count of digits before the separator. 1500 has digits 15 and exponent 3, so whole is 4 and
    // two zeros are appended; 98.2f has 982 and whole 2, so it splits into 98 and 2.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        return out;
    }
    out.append(digits, 0, whole);
    out.append(separator);
    out.append(digits, whole);
    return out;
}

std::int32_t TextToWhole(std::string_view text) {
    const std::string_view s = Trim(text);
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        i = 1;
    }
    const std::size_t digitsEnd = SkipDigits(s, i);
    // Refuses text without digits (empty, a lone sign) and text with anything after them, such as
    // 12a.
    if (digitsEnd == i || digitsEnd != s.size()) {
        NotWhole(text);
    }
    // Parse the magnitude wide so that -2147483648 is accepted and anything beyond is refused.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), magnitude);
    (void)end;
    // Reached by numbers too long even for 64 bits; 2147483648 still parses and falls to the range
    // check below.
    if (ec != std::errc()) {
        NotWhole(text);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        NotWhole(text);
    }
    return static_cast<std::int32_t>(value);
}

float TextToDecimal(std::string_view text, std::string_view separator) {
    const std::string_view s = Trim(text);
    // An empty separator would match at every position in the check below, so it is refused up
    // front.
    if (separator.empty()) {
        NotDecimal(text);
    }
    // Check the shape first: [sign] digits [sep digits] [e|E [sign] digits], at least one digit
    // in the mantissa. Only the caller's separator is accepted, never a '.' in its place.
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // A plus is left out because from_chars does not take one. With a comma as separator, "+1,5e3"
    // becomes "1.5e3" and yields 1500.
    std::string plain = negative ? "-" : "";
    const std::size_t intStart = i;
    i = SkipDigits(s, i);
    plain.append(s.substr(intStart, i - intStart));
    std::size_t mantissaDigits = i - intStart;
    if (s.substr(i, separator.size()) == separator) {
        i += separator.size();
        const std::size_t fracStart = i;
        i = SkipDigits(s, i);
        mantissaDigits += i - fracStart;
        plain += '.';
        plain.append(s.substr(fracStart, i - fracStart));
    }
    // Digits on one side of the separator are enough: "5," and ",5" pass, a lone separator or "e5"
    // does not.
    if (mantissaDigits == 0) {
        NotDecimal(text);
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        const std::size_t expEnd = SkipDigits(s, j);
        if (expEnd == j) {
            NotDecimal(text);
        }
        plain.append(s.substr(i, expEnd - i));
        i = expEnd;
    }
    if (i != s.size()) {
        NotDecimal(text);
    }
    if (plain.back() == '.') {
        plain.pop_back();
    }
    // Straight to float: the nearest single-precision value, without a detour through double.
    float value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The shape is already valid here, so this catches magnitude: 1e39 exceeds the largest float.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
        NotDecimal(text);
    }
    return value;
}

}  // namespace deln
