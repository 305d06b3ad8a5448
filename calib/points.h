#pragma once

// The calibration point store: what every register-52 reply from the device and from the
// reference device does to the stored points, the counts and capture flags of the two records,
// and what the window must show for it. Nothing here knows about the window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/device_data.h"

namespace deln {

inline constexpr int kCalPointCount = 34;
inline constexpr int kPointsPerCalibration = 5;  // slots per point group

// 34 floats, all 0 at start, only ever overwritten. k is the point number 0..4.
using CalPoints = std::array<float, kCalPointCount>;

namespace cal_slot {
constexpr int RefSpeed(int k) {
    return k;
}
constexpr int RefOverheat(int k) {
    return 5 + k;
}
inline constexpr int kGasTemp = 10;  // value 3 of the latest reference reply
inline constexpr int kRefFourth = 11;
constexpr int DevSpeed(int k) {
    return 12 + k;
}
constexpr int SensorTemp(int k) {
    return 17 + k;
}
inline constexpr int kDevOverheat = 22;  // value 2 of the latest device reply
constexpr int DevSpeedCopy(int k) {
    return 24 + k;
}
constexpr int DevOverheat(int k) {
    return 29 + k;
}
}  // namespace cal_slot

// Whether point k has slots in the per-point groups.
constexpr bool HasPointSlot(int k) {
    return k >= 0 && k < kPointsPerCalibration;
}

// The four values of a register-52 reply: speed, overheat and two temperatures.
using LastPoint = std::array<float, 4>;

// Chart series and the colours of their points, as Windows colour values 0x00BBGGRR.
namespace series {
inline constexpr int kReference = 1;  // Series1
inline constexpr int kDevice = 2;     // Series2, also the comparison points
inline constexpr int kModel = 3;      // Series3
inline constexpr int kUnused = 4;     // Series4, only ever cleared
}  // namespace series
inline constexpr std::uint32_t kReferenceColour = 0x0000FF;  // red
inline constexpr std::uint32_t kDeviceColour = 0x000000;     // black
inline constexpr std::uint32_t kModelColour = 0xFF0000;      // blue

struct ChartPoint {
    int series = 0;  // 1..4
    double x = 0;
    double y = 0;  // may be non-finite for a model point: the window leaves a gap
    std::uint32_t colour = 0;

    bool operator==(const ChartPoint&) const = default;
};

// The caption of the capture item and whether the analysis menu is enabled.
struct Progress {
    std::string caption;
    bool analysisEnabled = false;

    bool operator==(const Progress&) const = default;
};

// The progress for a given device point count; the reference count never drives it.
Progress ProgressFor(std::int32_t devicePointCount);

// What one register-52 reply asks of the window.
struct PointOutcome {
    std::string speedText;             // Edit7 (device) or Edit10 (reference)
    std::string overheatText;          // Edit22 (device) or Edit11 (reference)
    std::optional<ChartPoint> added;   // set when the reply closed a capture
    std::optional<Progress> progress;  // set when the reply closed a capture
};

// A reply from the device port. Writes the slots of point `device.pointCount` and, if a capture
// is pending, closes it. A count of 5 or more (or below 0) has no slot: the reply then writes
// only the latest-overheat slot and the edits, and a capture closes on the reply's own values.
PointOutcome AcceptDevicePoint(CalPoints& points, DeviceData& device, const LastPoint& reply,
                               std::string_view separator);

// A reply from the reference port. Its count may run ahead of the device's (it answered
// captures the device missed); the progress still follows `device.pointCount`.
PointOutcome AcceptReferencePoint(CalPoints& points, DeviceData& reference,
                                  const DeviceData& device, const LastPoint& reply,
                                  std::string_view separator);

// Starting afresh (the reset command and both view resets): both counts to 0 and both capture
// flags off, so a capture left open by a silent meter cannot turn a later poll reply into a
// point. The stored values stay. Returns the progress to show.
Progress ResetCalibration(DeviceData& device, DeviceData& reference);

// The capture command's guard: the caption to show instead of capturing once the device has
// five points, or nothing when the command may send its requests.
std::optional<std::string> CaptureRefusal(const DeviceData& device);

// The capture command after both requests went out: the next reply from each port is a point.
void MarkCapturePending(DeviceData& device, DeviceData& reference);

}  // namespace deln
