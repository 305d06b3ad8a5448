#pragma once

// What the configuration file and the record have in common: the values a file holds, in grid
// row order, with their keys, units and sections, and those values as the record holds them.
// Shared by saving, loading and comparing; not for use outside config/.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "link/device_data.h"
#include "link/register_table.h"
#include "link/rows.h"

namespace deln::config_file {

// A text in the program's language, its %1, %2, ... filled in. The window installs the
// translator; without one the Russian source comes back.
std::string Text(const char* source, std::initializer_list<std::string_view> args = {});

inline QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Sections of the document.
inline constexpr const char* kFormatKey = "format";
inline constexpr const char* kVersionKey = "formatVersion";
inline constexpr const char* kMeterKey = "meter";
enum Section : std::size_t { kWritten, kReadOnly, kShares, kSectionCount };
inline constexpr std::array<const char*, kSectionCount> kSectionKeys = {"parameters", "readOnly",
                                                                        "composition"};
inline constexpr const char* kValueKey = "value";
inline constexpr const char* kUnitKey = "unit";

// One value of the file: a grid row whose description has a key. The section follows from the
// rows' description: a written parameter, a read-only one, or a composition share.
struct ValueKey {
    Grid grid;
    int row;
    const RowInfo* info;

    const char* Key() const { return info->jsonKey; }
    const char* Unit() const { return info->fileUnit; }
};

// In grid row order, parameters first.
const std::vector<ValueKey>& ValueKeys();

bool IsWritten(const ValueKey& k);
Section SectionOf(const ValueKey& k);
const char* RowName(const ValueKey& k);

// A value of the record or the file: a whole number, or a float (NaN or an infinity where the
// meter holds no number, null in the file).
using Number = std::variant<std::int64_t, float>;

bool IsWhole(const ValueKey& k);
Number RecordValue(const DeviceData& d, const ValueKey& k);
bool SameValue(const Number& a, const Number& b);
std::string ValueText(const Number& n, std::string_view separator);

}  // namespace deln::config_file
