#pragma once

// Everything the program knows about each register, written once: the width and kind of its
// value, the record field it lands in, the grid row it shows in, and whether it can be written.
// The reply decoder, the parameter write and the simulated meter all work from this table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "link/clock.h"
#include "link/device_data.h"
#include "link/registers.h"

namespace deln {

enum class ValueKind : std::uint8_t {
    None,       // no value is decoded
    U16,        // unsigned 16-bit, shown as a whole number
    I32,        // signed 32-bit, shown as a whole number
    Float,      // one float, shown as a real number
    Floats,     // consecutive floats, shown one grid row each
    Version,    // two bytes: major, then minor
    Clock,      // the seven clock bytes of link/clock.h
    Flows,      // rate, daily and third total as floats, then nine bytes not used
    Share,      // a composition share in percent
    Remainder,  // the composition's remainder: computed when its reply comes, the value unused
    Point,      // the last measured point: four floats handed on, not kept in the record
};

// U16 and I32: the kinds shown, typed and written as whole numbers.
constexpr bool IsWholeKind(ValueKind kind) {
    return kind == ValueKind::U16 || kind == ValueKind::I32;
}

enum class Grid : std::uint8_t { None, Parameters, Composition };

// Display of a float parameter: rounded up to the decimal step (decode.h), or as it is.
enum class Rounding : std::uint8_t { None, UpThousandths, UpHundredths };

// What the meter takes for the register: a read, a write (the parameter write sends it), or both.
enum class Access : std::uint8_t { Read, ReadWrite, Write };

using FlowBytes = std::array<std::uint8_t, 21>;

struct VersionField {
    std::uint8_t DeviceData::*major;
    std::uint8_t DeviceData::*minor;
};

struct ShareField {
    int index;  // in DeviceData::composition
};

// Where a register's value lives in the record; monostate where it is not kept.
using RecordField =
    std::variant<std::monostate, std::uint16_t DeviceData::*, std::int32_t DeviceData::*,
                 float DeviceData::*, std::array<float, 3> DeviceData::*, VersionField,
                 ClockBytes DeviceData::*, FlowBytes DeviceData::*, ShareField>;

struct RegisterInfo {
    std::uint8_t reg = 0;
    ValueKind kind = ValueKind::None;
    std::uint8_t width = 0;  // bytes of the value on the wire
    RecordField field;
    Grid grid = Grid::None;
    std::uint8_t row = 0;  // the grid row, the first of several for Floats; the same on both ports
    Rounding rounding = Rounding::None;
    bool deviceOnly = false;  // the reference port ignores it, as a register not in the table
    Access access = Access::Read;

    constexpr bool Readable() const { return access != Access::Write; }
    constexpr bool Writable() const { return access != Access::Read; }
    // Grid rows the value fills: one for each float of the coefficients, none off the grids.
    constexpr int Rows() const {
        if (grid == Grid::None) {
            return 0;
        }
        return kind == ValueKind::Floats ? width / 4 : 1;
    }
    // Bytes a reply must carry for the decoder: none for the remainder, whose value is not used.
    constexpr int DecodedWidth() const { return kind == ValueKind::Remainder ? 0 : width; }

    // Modifiers for the table below.
    constexpr RegisterInfo InParameters(int r) const { return Shown(Grid::Parameters, r); }
    constexpr RegisterInfo Written() const { return With(Access::ReadWrite); }
    constexpr RegisterInfo WriteOnly() const { return With(Access::Write); }
    constexpr RegisterInfo OnDeviceOnly() const {
        RegisterInfo copy = *this;
        copy.deviceOnly = true;
        return copy;
    }

  private:
    constexpr RegisterInfo Shown(Grid g, int r) const {
        RegisterInfo copy = *this;
        copy.grid = g;
        copy.row = static_cast<std::uint8_t>(r);
        return copy;
    }
    constexpr RegisterInfo With(Access a) const {
        RegisterInfo copy = *this;
        copy.access = a;
        return copy;
    }
};

// One builder per kind, so that a kind always goes with its width and the type of its field.
namespace register_entry {

constexpr RegisterInfo Make(std::uint8_t reg, ValueKind kind, int width, RecordField field = {}) {
    RegisterInfo r;
    r.reg = reg;
    r.kind = kind;
    r.width = static_cast<std::uint8_t>(width);
    r.field = field;
    return r;
}
constexpr RegisterInfo NoValue(std::uint8_t reg) {
    return Make(reg, ValueKind::None, 0);
}
constexpr RegisterInfo U16(std::uint8_t reg, std::uint16_t DeviceData::*field) {
    return Make(reg, ValueKind::U16, 2, field);
}
constexpr RegisterInfo I32(std::uint8_t reg, std::int32_t DeviceData::*field) {
    return Make(reg, ValueKind::I32, 4, field);
}
constexpr RegisterInfo Float(std::uint8_t reg, float DeviceData::*field,
                             Rounding rounding = Rounding::None) {
    RegisterInfo r = Make(reg, ValueKind::Float, 4, field);
    r.rounding = rounding;
    return r;
}
constexpr RegisterInfo Floats(std::uint8_t reg, std::array<float, 3> DeviceData::*field) {
    return Make(reg, ValueKind::Floats, 3 * 4, field);
}
constexpr RegisterInfo Version(std::uint8_t reg, VersionField field) {
    return Make(reg, ValueKind::Version, 2, field);
}
constexpr RegisterInfo Clock(std::uint8_t reg, ClockBytes DeviceData::*field) {
    return Make(reg, ValueKind::Clock, sizeof(ClockBytes), field);
}
constexpr RegisterInfo Flows(std::uint8_t reg, FlowBytes DeviceData::*field) {
    return Make(reg, ValueKind::Flows, sizeof(FlowBytes), field);
}
constexpr RegisterInfo Share(std::uint8_t reg, int index, int row) {
    RegisterInfo r = Make(reg, ValueKind::Share, 4, ShareField{index});
    r.grid = Grid::Composition;
    r.row = static_cast<std::uint8_t>(row);
    return r;
}
// The meter sends a share's float for it too, which the decoder does not read.
constexpr RegisterInfo Remainder(std::uint8_t reg, int index, int row) {
    RegisterInfo r = Share(reg, index, row);
    r.kind = ValueKind::Remainder;
    return r;
}
constexpr RegisterInfo Point(std::uint8_t reg) {
    return Make(reg, ValueKind::Point, 4 * 4);
}

}  // namespace register_entry

// Every register the program names in a request or recognises in a reply.
inline constexpr auto kRegisterTable = [] {
    using namespace register_entry;
    using D = DeviceData;
    namespace row = param_row;
    return std::array{
        U16(reg::kSerialNumber, &D::serialNumber),
        Version(reg::kVersion, {&D::versionMajor, &D::versionMinor}),
        U16(reg::kDiameter, &D::pipeDiameter).InParameters(row::kDiameter).Written(),
        Flows(reg::kFlows, &D::flows).OnDeviceOnly(),
        Floats(reg::kCoefficients, &D::coefficients).InParameters(row::kA).Written(),
        NoValue(reg::kUnknown19),
        Float(reg::kDensity, &D::density).InParameters(row::kDensity).Written(),
        I32(reg::kDayStart, &D::dayStart).InParameters(row::kDayStart).Written(),
        NoValue(reg::kUnknown22),
        NoValue(reg::kCloseWrite).WriteOnly(),
        Clock(reg::kClock, &D::clock).Written(),
        NoValue(reg::kTest),
        Share(32, 0, 1),
        Share(33, 1, 2),
        Share(34, 2, 3),
        Share(35, 3, 4),
        Share(36, 4, 5),
        Share(37, 5, 6),
        Share(38, 6, 7),
        Share(39, 7, 8),
        Remainder(reg::kRemainder, kRemainderIndex, 20),
        Float(reg::kTempCorrection, &D::tempCorrection, Rounding::UpThousandths)
            .InParameters(row::kTempCorrection),
        Float(reg::kTempDrop, &D::tempDrop, Rounding::UpHundredths).InParameters(row::kTempDrop),
        Float(reg::kThermalResistance, &D::thermalResistance).InParameters(row::kThermalResistance),
        Float(reg::kSpeedCoefficient, &D::speedCoefficient)
            .InParameters(row::kSpeedCoefficient)
            .Written(),
        Float(reg::kPressure, &D::pressure).InParameters(row::kPressure),
        Point(reg::kLastPoint),
        Float(reg::kLowerSpeedLimit, &D::lowerSpeedLimit)
            .InParameters(row::kLowerSpeedLimit)
            .Written(),
        Share(54, 9, 9),
        Share(55, 10, 10),
        Share(56, 11, 11),
        Share(57, 12, 12),
        Share(64, 13, 13),
        Share(65, 14, 14),
        Share(66, 15, 15),
        Share(67, 16, 16),
        Share(68, 17, 17),
        Share(69, 18, 18),
        Share(70, 19, 19),
    };
}();

namespace register_entry {
// Position of each register number in the table, -1 for a number the table does not hold.
inline constexpr auto kSlots = [] {
    std::array<int, 256> slots{};
    slots.fill(-1);
    for (std::size_t i = 0; i < kRegisterTable.size(); ++i) {
        slots[kRegisterTable[i].reg] = static_cast<int>(i);
    }
    return slots;
}();

constexpr bool EachRegisterOnce() {
    std::size_t found = 0;
    for (int slot : kSlots) {
        found += slot >= 0 ? 1 : 0;
    }
    return found == kRegisterTable.size();
}
static_assert(EachRegisterOnce(), "a register stands twice in the table");
}  // namespace register_entry

// The table's entry for a register, or nullptr for a register the program does not know.
constexpr const RegisterInfo* FindRegister(std::uint8_t reg) {
    const int slot = register_entry::kSlots[reg];
    return slot < 0 ? nullptr : &kRegisterTable[static_cast<std::size_t>(slot)];
}

// The entry whose value shows in a row of the grid (the coefficients' entry for rows 7 to 9), or
// nullptr for a row that no register fills (the heading, "Уров сброса").
const RegisterInfo* FindByRow(Grid grid, int row);

// Copies a value of the register's width into its field of the record; nothing for a register
// whose value is not kept. `value` must hold `width` bytes.
void StoreValue(const RegisterInfo& r, const std::uint8_t* value, DeviceData& record);

// The register's value as the record holds it, in the register's width and encoding; empty for
// a register whose value is not kept.
std::vector<std::uint8_t> EncodeValue(const RegisterInfo& r, const DeviceData& record);

}  // namespace deln
