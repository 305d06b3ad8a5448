/*
 * Lists the grid rows that a configuration file holds, and fetches, compares and prints their
 * values. ValueKeys() is the starting point: a key carries its row's description, which decides
 * its section, while RecordValue goes from the key through the register table to a field of the
 * record. A Number is either whole or float, and both SameValue and ValueText branch on which it
 * is.
 */
#include "config/config_values.h"

#include <QCoreApplication>
#include <cmath>
#include <span>
#include <stdexcept>

#include "link/numtext.h"
#include "link/overloaded.h"
#include "link/registers.h"
#include "link/text.h"

namespace deln::config_file {

namespace {

// A keyed row without a register is a fault in the tables, not in a user's file, hence logic_error
// and not ConfigError.
const RegisterInfo& RegisterOf(const ValueKey& k) {
    const RegisterInfo* r = FindByRow(k.grid, k.row);
    if (r == nullptr) {
        throw std::logic_error(std::string("no register fills the row of ") + k.Key());
    }
    return *r;
}

}  // namespace

std::string Text(const char* source, std::initializer_list<std::string_view> args) {
    return FillText(QCoreApplication::translate("deln", source).toStdString(), args);
}

const std::vector<ValueKey>& ValueKeys() {
    // Built once, on the first call. The keys point into the rows GridRows gives, so those must
    // stay in place as long as the keys are used.
    static const std::vector<ValueKey> keys = [] {
        std::vector<ValueKey> all;
        for (const Grid grid : {Grid::Parameters, Grid::Composition}) {
            const std::span<const RowInfo> rows = GridRows(grid);
            for (std::size_t row = 0; row < rows.size(); ++row) {
                // Rows without a key are skipped but still counted, so `row` stays the index in
                // the grid.
                if (rows[row].jsonKey != nullptr) {
                    all.push_back({grid, static_cast<int>(row), &rows[row]});
                }
            }
        }
        return all;
    }();
    return keys;
}

bool IsWritten(const ValueKey& k) {
    return k.info->written.has_value();
}

Section SectionOf(const ValueKey& k) {
    // Tested first, so a share goes to the composition section whatever its description says about
    // writing.
    if (k.grid == Grid::Composition) {
        return kShares;
    }
    return IsWritten(k) ? kWritten : kReadOnly;
}

const char* RowName(const ValueKey& k) {
    return k.info->name;
}

bool IsWhole(const ValueKey& k) {
    return IsWholeKind(RegisterOf(k).kind);
}

Number RecordValue(const DeviceData& d, const ValueKey& k) {
    const RegisterInfo& r = RegisterOf(k);
    // Both integer widths widen to int64, so whole values share one alternative of Number.
    return std::visit(
        Overloaded{
            [&](std::uint16_t DeviceData::*m) -> Number { return std::int64_t{d.*m}; },
            [&](std::int32_t DeviceData::*m) -> Number { return std::int64_t{d.*m}; },
            [&](float DeviceData::*m) -> Number { return d.*m; },
            [&](std::array<float, 3> DeviceData::*m) -> Number {
                // A register of three floats fills consecutive rows from r.row: with r.row at 8,
                // the key of row 10 reads element 2.
                return (d.*m).at(static_cast<std::size_t>(k.row - r.row));
            },
            [&](ShareField f) -> Number {
                return d.composition.at(static_cast<std::size_t>(f.index));
            },
            [&](const auto&) -> Number {
                throw std::logic_error(std::string("no number behind ") + k.Key());
            },
        },
        r.field);
}

bool SameValue(const Number& a, const Number& b) {
    // A whole 150 and a float 150 count as different; the kinds must match first.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* x = std::get_if<float>(&a)) {
        const float y = std::get<float>(b);
        // NaN is unequal even to itself, so the values that are no number are matched as a group.
        // Otherwise a null in the file would differ from the meter's NaN for good.
        return *x == y || (!std::isfinite(*x) && !std::isfinite(y));
    }
    return a == b;
}

std::string ValueText(const Number& n, std::string_view separator) {
    if (const auto* whole = std::get_if<std::int64_t>(&n)) {
        return WholeToText(*whole);
    }
    const float real = std::get<float>(n);
    return std::isfinite(real) ? FloatToShortestText(real, separator)
                               : Text(DELN_TR_NOOP("deln", "не число"));
}

}  // namespace deln::config_file
