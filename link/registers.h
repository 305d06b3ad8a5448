#pragma once

// The meter's registers by number, the lists the program asks for, and the rows of the grids.
// What each register holds and where it lands is in register_table.h.

#include <array>
#include <cstdint>
#include <optional>

#include "link/text.h"

namespace deln {

namespace reg {
inline constexpr std::uint8_t kSerialNumber = 1;
inline constexpr std::uint8_t kVersion = 2;
inline constexpr std::uint8_t kDiameter = 9;
inline constexpr std::uint8_t kFlows = 10;
inline constexpr std::uint8_t kCoefficients = 17;
inline constexpr std::uint8_t kUnknown19 = 19;
inline constexpr std::uint8_t kDensity = 20;
inline constexpr std::uint8_t kDayStart = 21;
inline constexpr std::uint8_t kUnknown22 = 22;
inline constexpr std::uint8_t kCloseWrite = 24;
inline constexpr std::uint8_t kClock = 25;
inline constexpr std::uint8_t kTest = 26;
inline constexpr std::uint8_t kRemainder = 40;
inline constexpr std::uint8_t kTempCorrection = 41;
inline constexpr std::uint8_t kTempDrop = 48;
inline constexpr std::uint8_t kThermalResistance = 49;
inline constexpr std::uint8_t kSpeedCoefficient = 50;
inline constexpr std::uint8_t kPressure = 51;
inline constexpr std::uint8_t kLastPoint = 52;
inline constexpr std::uint8_t kLowerSpeedLimit = 53;
}  // namespace reg

// The read-all pass asks for these registers, in this order.
inline constexpr std::array<std::uint8_t, 12> kReadAllList = {1,  2,  9,  17, 19, 20,
                                                              21, 22, 25, 50, 53, 10};

// Registers the polls ask for, in order.
inline constexpr std::array<std::uint8_t, 3> kDevicePollList = {52, 25, 10};
inline constexpr std::array<std::uint8_t, 2> kReferencePollList = {52, 25};

inline constexpr int kCompositionCount = 20;
inline constexpr int kRemainderIndex = 8;  // composition index of the computed remainder

// Rows of the parameter grids (column 1 holds the value).
namespace param_row {
inline constexpr int kThermalResistance = 1;
inline constexpr int kTempDrop = 2;
inline constexpr int kTempCorrection = 3;
inline constexpr int kPressure = 4;
inline constexpr int kDiameter = 5;
inline constexpr int kSpeedCoefficient = 6;
inline constexpr int kA = 7;
inline constexpr int kB = 8;
inline constexpr int kN = 9;
inline constexpr int kDayStart = 10;
inline constexpr int kResetLevel = 11;  // no register fills it
inline constexpr int kDensity = 12;
inline constexpr int kLowerSpeedLimit = 13;
}  // namespace param_row

inline constexpr int kParamRows = 14;        // heading row included
inline constexpr int kCompositionRows = 21;  // heading row included

// What each row is called, holds and takes: link/rows.h.

inline constexpr const char* kNotRead = DELN_TR_NOOP("deln", "Неизвестно");  // a parameter not read
inline constexpr const char* kShareNotRead = "0%";  // a composition share not read

// Look-ups in the register table (register_table.h).

// Width in bytes of the value a reply for this register carries, or 0 when the register's
// value is not decoded (19, 22, 24, 26, 40 and every register not in the table).
int ValueWidth(std::uint8_t reg);

// Index in the record's composition array for a composition register (32..40, 54..57, 64..70).
std::optional<int> CompositionIndex(std::uint8_t reg);

// Composition grid row (1..20) of a composition array index (0..19); 0 for another index.
int CompositionRow(int index);

}  // namespace deln
