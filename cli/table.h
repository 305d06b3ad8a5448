#pragma once

// Tables for people on a terminal: a heading, a rule, and the rows, each column as wide as its
// widest cell. Widths count characters, not bytes, so Cyrillic lines up.

#include <string>
#include <string_view>
#include <vector>

namespace deln::cli {

struct Table {
    std::vector<std::string> heading;
    std::vector<std::vector<std::string>> rows;
};

// Characters in UTF-8 `text`.
std::size_t TextWidth(std::string_view text);

// Columns two spaces apart, the last one not padded; a row shorter than the heading is padded
// with empty cells. Every line ends with a newline.
std::string FormatTable(const Table& table);

}  // namespace deln::cli
