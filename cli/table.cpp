/*
 * Lays out a table as plain text in two passes. The first finds the width of each column over the
 * heading and the rows, and the second writes the lines padded to those widths. Both passes
 * measure with TextWidth, so the padding agrees with the widths.
 */
#include "cli/table.h"

#include <algorithm>

namespace deln::cli {

std::size_t TextWidth(std::string_view text) {
    // Counts the bytes that start a UTF-8 character: "№ 7" is five bytes but three characters.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string FormatTable(const Table& table) {
    // A row may be longer than the heading; its extra columns get widths too.
    std::size_t columns = table.heading.size();
    for (const auto& row : table.rows) {
        columns = std::max(columns, row.size());
    }
    std::vector<std::size_t> widths(columns, 0);
    const auto measure = [&widths](const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], TextWidth(row[c]));
        }
    };
    measure(table.heading);
    for (const auto& row : table.rows) {
        measure(row);
    }
    std::string out;
    const auto line = [&](const std::vector<std::string>& row) {
        std::string text;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string cell = c < row.size() ? row[c] : std::string();
            text += cell;
            if (c + 1 < columns) {
                // No cell is wider than its column, so the unsigned subtraction can't wrap. In a
                // column of width 5, "12" gets 3 + 2 blanks.
                text.append(widths[c] - TextWidth(cell) + 2, ' ');
            }
        }
        // Trailing blanks of empty last cells are noise in a terminal and in a diff.
        text.erase(text.find_last_not_of(' ') + 1);
        out += text;
        out += '\n';
    };
    if (!table.heading.empty()) {
        line(table.heading);
        std::vector<std::string> rule;
        for (const std::size_t w : widths) {
            rule.emplace_back(w, '-');
        }
        line(rule);
    }
    for (const auto& row : table.rows) {
        line(row);
    }
    return out;
}

}  // namespace deln::cli
