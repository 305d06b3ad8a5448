#include "calib/table.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "calib/captions.h"
#include "link/numtext.h"

namespace deln {

std::string DeviationText(float referenceSpeed, float deviceSpeed, std::string_view separator) {
    if (referenceSpeed == 0) {
        return {};
    }
    const double reference = referenceSpeed;
    double deviation = (static_cast<double>(deviceSpeed) - reference) / reference * 100;
    if (!std::isfinite(deviation)) {
        return {};
    }
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, deviation, std::chars_format::fixed, 2).ptr;
    std::string text(buf, end);
    if (text == "-0.00") {
        text = "0.00";  // a deviation that rounds to nothing has no sign
    }
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        text.replace(dot, 1, separator);
    }
    return text;
}

CalibrationRow CalibrationTableRow(const CalPoints& points, int k, std::optional<double> modelSpeed,
                                   std::string_view separator) {
    if (!HasPointSlot(k)) {
        throw std::out_of_range("calibration point " + std::to_string(k) + " has no slots");
    }
    const auto at = [&points](int index) { return points[static_cast<std::size_t>(index)]; };
    const auto text = [separator](float v) {
        return RealToText(static_cast<double>(v), separator);
    };
    const float refSpeed = at(cal_slot::RefSpeed(k));
    const float devSpeed = at(cal_slot::DevSpeed(k));
    return CalibrationRow{
        WholeToText(k + 1),
        text(refSpeed),
        text(at(cal_slot::RefOverheat(k))),
        text(devSpeed),
        text(at(cal_slot::SensorTemp(k))),
        DeviationText(refSpeed, devSpeed, separator),
        modelSpeed && std::isfinite(*modelSpeed) ? RealToText(*modelSpeed, separator)
                                                 : std::string(kNoModelSpeed),
    };
}

std::array<CalibrationRow, kPointsPerCalibration> CalibrationTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::string_view separator) {
    std::array<CalibrationRow, kPointsPerCalibration> rows{};
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const auto model = modelSpeeds[static_cast<std::size_t>(k)];
        CalibrationRow row = CalibrationTableRow(points, k, model, separator);
        const bool reference = referencePointCount > k;
        const bool device = devicePointCount > k;
        if (!reference) {
            row[1].clear();
            row[2].clear();
        }
        if (!device) {
            row[3].clear();
            row[4].clear();
        }
        if (!reference || !device) {
            row[5].clear();
        }
        if (!model) {
            row[6].clear();
        }
        rows[static_cast<std::size_t>(k)] = row;
    }
    return rows;
}

}  // namespace deln
