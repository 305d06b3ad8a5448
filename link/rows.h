#pragma once

// One description of each row of the parameter grid and of the composition grid, written once:
// the name in column 0, what the row holds and its unit for the row's help, its key and unit in
// the configuration file, and the range the parameter write holds it to. The grids, their help,
// the parameter write and the configuration file all read it; the register whose value fills a
// row is in register_table.h.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/register_table.h"
#include "link/registers.h"
#include "link/text.h"

namespace deln {

// The values the write sends for one of its rows once the row's text has converted (a decimal
// row's value rounded to single precision first): greater than `above` and at most `atMost`.
// A value outside is refused with its step's message, or skipped silently where the step has
// no message for it (a diameter of 0, a coefficient not above 0).
struct WrittenRange {
    double above = -std::numeric_limits<double>::infinity();
    double atMost = std::numeric_limits<double>::infinity();

    constexpr bool Holds(double value) const { return value > above && value <= atMost; }
    bool operator==(const WrittenRange&) const = default;
};

// The whole numbers `range` holds (above 0 is from 1 on), within the 32 bits of the cell
// conversion: an open end is the 32-bit limit.
std::pair<std::int64_t, std::int64_t> WholeBounds(const WrittenRange& range);

struct RowInfo {
    const char* name = "";     // column 0 of the grid, marked for translation
    const char* meaning = "";  // what the row holds, for its help; "" where the name says it
    const char* unit = "";     // the help's unit, marked; "" for a plain number
    // The value's key and unit in the configuration file; no key for a row the file does not
    // hold. The file's unit is the same in every language, so it is not the help's.
    const char* jsonKey = nullptr;
    const char* fileUnit = "";
    // What the parameter write sends for the row; nothing for a row it does not write.
    std::optional<WrittenRange> written;
};

// In row order, the heading row first.
extern const std::array<RowInfo, kParamRows> kParamRowInfo;
extern const std::array<RowInfo, kCompositionRows> kCompositionRowInfo;

// The rows of one grid, the heading row first; none for Grid::None.
std::span<const RowInfo> GridRows(Grid grid);

// The range of a row the write reads (5 to 10, 12, 13); the start of the accounting day is held
// to nothing beyond its conversion. Throws std::out_of_range for a row that is not written.
WrittenRange WrittenRangeOfRow(int row);

// One part of a range in words: a pattern marked for translation and the texts for its %1, %2.
using RangePart = MarkedText;

// The patterns RangeWording gives.
inline constexpr const char* kWholeRangeText = DELN_TR_NOOP("deln", "%1–%2");
inline constexpr const char* kAboveText = DELN_TR_NOOP("deln", "больше %1");
inline constexpr const char* kAtMostText = DELN_TR_NOOP("deln", "не более %1");

// The one wording of a range, its parts to be joined with ", ": "1–65535" for whole numbers
// between two ends; otherwise "целое число" for whole numbers, then "больше 0" and
// "не более 10" for the ends there are. Nothing for a real number with both ends open. The
// numbers are written with `separator`.
std::vector<RangePart> RangeWording(const WrittenRange& range, bool whole,
                                    std::string_view separator);

}  // namespace deln
