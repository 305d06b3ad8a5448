#pragma once

// Decoding one reply packet (the bytes between the markers) into a meter's record, and the
// list of texts the window must show for it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_data.h"

namespace deln {

// Largest reply content that is handled (L + 4 bytes).
inline constexpr std::size_t kWorkArea = 720;

enum class PortRole { Device, Reference };

// Where a decoded value is shown. The window maps each target to the controls of its port.
enum class Target {
    CompositionCell,  // column 1 of the composition grid, at `row`
    ParameterCell,    // column 1 of the parameter grid, at `row`
    ClockSeconds,
    ClockMinutes,
    ClockHours,
    ClockDay,
    ClockMonth,
    ClockYear,
    FlowRate,     // device only
    FlowDaily,    // device only
    FlowMonthly,  // device only: third total plus the daily one
};

struct ShowText {
    Target target;
    int row = 0;  // grid row for the two cell targets
    std::string text;

    bool operator==(const ShowText&) const = default;
};

// Why a packet was dropped, for the line trace.
enum class DropReason { None, TooShort, TooLong, BadChecksum, NoRegister, ValueTooShort };
const char* DropReasonText(DropReason reason);

struct DecodeResult {
    bool accepted = false;  // false: dropped (bad length or checksum); nothing changed
    DropReason dropped = DropReason::None;
    std::uint8_t reg = 0;
    std::vector<ShowText> show;
    std::optional<std::array<float, 4>> lastPoint;  // register 52: to the calibration store
};

// Checks the packet and, if it is good, stores its value in `record` and says what to show.
// Never reads outside `packet`. A packet shorter than L + 4, longer than the work area, with a
// value shorter than its register's width, or with a wrong checksum is dropped.
DecodeResult DecodeReply(std::span<const std::uint8_t> packet, PortRole port, DeviceData& record,
                         std::string_view separator);

// The rounded parameters: the shortest decimal that reads back as the float, rounded up to
// thousandths resp. hundredths (1.2f shows 1,2, 1.2001f 1,201, -1.2345f -1,234).
double RoundUpThousandths(float value);  // register 41
double RoundUpHundredths(float value);   // register 48

// Composition remainder: 100 minus the other nineteen shares summed in double, as a float.
float CompositionRemainder(const DeviceData& record);

}  // namespace deln
