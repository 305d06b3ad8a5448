#include "calib/points.h"

#include <cstddef>

#include "calib/captions.h"
#include "link/numtext.h"

namespace deln {

namespace {

float& Slot(CalPoints& points, int index) {
    return points[static_cast<std::size_t>(index)];
}

std::string FloatText(float value, std::string_view separator) {
    return RealToText(static_cast<double>(value), separator);
}

// A reply while `meter` has a capture open closes it: its point goes on the chart, the meter's
// count goes on, and the progress follows the device's count.
void CloseCapture(PointOutcome& out, DeviceData& meter, const DeviceData& device,
                  const ChartPoint& point) {
    if (!meter.capturePending) {
        return;
    }
    out.added = point;
    meter.pointCount += 1;
    meter.capturePending = false;
    out.progress = ProgressFor(device.pointCount);
}

}  // namespace

Progress ProgressFor(std::int32_t devicePointCount) {
    // At 4 the item is left as it is; every count below already disabled it.
    if (devicePointCount >= 0 && devicePointCount < kPointsPerCalibration) {
        return Progress{kNextPointCaptions[static_cast<std::size_t>(devicePointCount)], false};
    }
    return Progress{kAllPointsTaken, true};
}

PointOutcome AcceptDevicePoint(CalPoints& points, DeviceData& device, const LastPoint& reply,
                               std::string_view separator) {
    const auto [speed, overheat, third, fourth] = reply;
    (void)third;  // the device's third value is not used
    const int k = device.pointCount;
    const bool slot = HasPointSlot(k);
    if (slot) {
        Slot(points, cal_slot::DevSpeed(k)) = speed;
        Slot(points, cal_slot::SensorTemp(k)) = fourth;
        Slot(points, cal_slot::DevSpeedCopy(k)) = speed;
        Slot(points, cal_slot::DevOverheat(k)) = overheat;
    }
    Slot(points, cal_slot::kDevOverheat) = overheat;

    PointOutcome out;
    out.speedText = FloatText(speed, separator);
    out.overheatText = FloatText(overheat, separator);
    // Plotted from the reply itself, which is what a slot holds; without a slot nothing stored
    // is touched.
    CloseCapture(out, device, device, {series::kDevice, fourth, speed, kDeviceColour});
    return out;
}

PointOutcome AcceptReferencePoint(CalPoints& points, DeviceData& reference,
                                  const DeviceData& device, const LastPoint& reply,
                                  std::string_view separator) {
    const auto [speed, overheat, third, fourth] = reply;
    const int k = reference.pointCount;
    const bool slot = HasPointSlot(k);
    if (slot) {
        Slot(points, cal_slot::RefSpeed(k)) = speed;
        Slot(points, cal_slot::RefOverheat(k)) = overheat;
    }
    Slot(points, cal_slot::kGasTemp) = third;
    Slot(points, cal_slot::kRefFourth) = fourth;

    PointOutcome out;
    out.speedText = FloatText(speed, separator);
    out.overheatText = FloatText(overheat, separator);
    CloseCapture(out, reference, device, {series::kReference, overheat, speed, kReferenceColour});
    return out;
}

Progress ResetCalibration(DeviceData& device, DeviceData& reference) {
    device.pointCount = 0;
    reference.pointCount = 0;
    device.capturePending = false;
    reference.capturePending = false;
    return ProgressFor(0);
}

std::optional<std::string> CaptureRefusal(const DeviceData& device) {
    if (device.pointCount > kPointsPerCalibration - 1) {
        return std::string(kAllPointsTaken);
    }
    return std::nullopt;
}

void MarkCapturePending(DeviceData& device, DeviceData& reference) {
    reference.capturePending = true;
    device.capturePending = true;
}

}  // namespace deln
