/*
 * Holds a figure as a string of digits plus a count of decimal places, and parses, adds and orders
 * figures in that form without going through binary fractions. Addition and comparison first pad
 * both operands with zeros to the larger count of places, after which the digit strings are plain
 * integers. The constructor strips leading zeros, and the comparison depends on that, since it
 * takes the longer string for the larger number.
 */
#include "calib/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <system_error>
#include <utility>

namespace deln {

namespace {

// Exponents far beyond any figure a table shows; they would only make huge strings.
constexpr int kMaxExponent = 400;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of `value` scaled to `decimals` places (decimals ≥ the value's own).
std::string Scaled(const std::string& digits, int from, int to) {
    // Zero stays "" however many places are added. Padded to "00" it would be longer than "5" and
    // compare as larger.
    return digits.empty() ? digits : digits + std::string(static_cast<std::size_t>(to - from), '0');
}

std::optional<int> ExponentOf(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (text.front() != 'e' && text.front() != 'E') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    // std::from_chars reads a leading '-' itself but rejects a '+', so the plus has to go first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int exponent = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), exponent);
    if (ec != std::errc() || end != text.data() + text.size() || exponent > kMaxExponent ||
        exponent < -kMaxExponent) {
        return std::nullopt;
    }
    return exponent;
}

}  // namespace

ShownDecimal::ShownDecimal(std::string digits, int decimals) : decimals_(decimals) {
    const auto first = digits.find_first_not_of('0');
    digits_ = first == std::string::npos ? std::string() : digits.substr(first);
}

std::optional<ShownDecimal> ShownDecimal::Parse(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    std::string digits;
    int decimals = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        digits += text[i];
        decimals += point ? 1 : 0;
    }
    const auto exponent = ExponentOf(text.substr(i));
    if (digits.empty() || !exponent) {
        return std::nullopt;
    }
    // "1e-07" gives digits "1" with 7 places. "3.4e+2" gives "34" with 1 − 2 = −1 places, so one
    // zero is appended and it becomes "340" with none.
    decimals -= *exponent;
    if (decimals < 0) {
        digits.append(static_cast<std::size_t>(-decimals), '0');
        decimals = 0;
    }
    return ShownDecimal(std::move(digits), decimals);
}

ShownDecimal ShownDecimal::operator+(const ShownDecimal& other) const {
    const int decimals = std::max(decimals_, other.decimals_);
    std::string a = Scaled(digits_, decimals_, decimals);
    std::string b = Scaled(other.digits_, other.decimals_, decimals);
    if (a.size() < b.size()) {
        std::swap(a, b);
    }
    int carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t at = a.size() - 1 - i;
        const int sum = (a[at] - '0') + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0) + carry;
        a[at] = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    // The carry is at most 1, as 9 + 9 + 1 = 19. For 9.5 + 0.7, "95" and "7" leave "02" and a
    // carry, which makes "102".
    if (carry != 0) {
        a.insert(a.begin(), '1');
    }
    return ShownDecimal(std::move(a), decimals);
}

std::strong_ordering ShownDecimal::operator<=>(const ShownDecimal& other) const {
    const int decimals = std::max(decimals_, other.decimals_);
    const std::string a = Scaled(digits_, decimals_, decimals);
    const std::string b = Scaled(other.digits_, other.decimals_, decimals);
    // With equal places, 1.2 against 0.35 is "120" against "35", so length decides. At equal
    // length, text order is numeric order.
    if (a.size() != b.size()) {
        return a.size() <=> b.size();
    }
    return a.compare(b) <=> 0;
}

}  // namespace deln
