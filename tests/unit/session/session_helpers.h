#pragma once

// Test helpers for the session: replies as the meter sends them, decoded into a meter line as
// the line channel hands them over, and readable failure output.

#include <QObject>
#include <cstdint>
#include <ostream>
#include <vector>

#include "link/decode.h"
#include "service/session/meter_line.h"
#include "tests/unit/link/replies.h"

namespace deln {

inline void PrintTo(const GridRow& at, std::ostream* os) {
    *os << (at.grid == Grid::Composition ? "composition row " : "parameter row ") << at.row;
}

inline void PrintTo(const PendingEdit& e, std::ostream* os) {
    *os << '"' << e.text << "\" origin " << static_cast<int>(e.origin);
}

namespace test {

// The decimal separator every test here reads and writes with.
inline constexpr const char* kSep = ",";

// The bytes between the markers of a reply for `reg` carrying `value`.
inline std::vector<std::uint8_t> Reply(std::uint8_t reg, const std::vector<std::uint8_t>& value) {
    return ReplyContent(reg, value);
}

// A reply packet decoded into the line's record and accepted, as the line channel does.
inline DecodeResult Receive(MeterLine& line, const std::vector<std::uint8_t>& packet) {
    const DecodeResult result = DecodeReply(packet, line.Role(), line.Record(), kSep);
    line.Accept(result);
    return result;
}

inline GridRow Param(int row) {
    return {Grid::Parameters, row};
}
inline GridRow Share(int row) {
    return {Grid::Composition, row};
}

// Every value row of both grids.
inline std::vector<GridRow> AllRows() {
    std::vector<GridRow> rows;
    for (int row = 1; row < kParamRows; ++row) {
        rows.push_back(Param(row));
    }
    for (int row = 1; row < kCompositionRows; ++row) {
        rows.push_back(Share(row));
    }
    return rows;
}

// The rows editChanged named, in order.
struct EditSignals {
    explicit EditSignals(MeterLine& line) {
        QObject::connect(&line, &MeterLine::editChanged,
                         [this](GridRow at) { rows.push_back(at); });
    }
    std::vector<GridRow> rows;
};

}  // namespace test
}  // namespace deln
