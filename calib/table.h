#pragma once

// The texts of one row of the calibration table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calib/points.h"

namespace deln {

// Columns in the order of kCalibrationColumns.
using CalibrationRow = std::array<std::string, 7>;

// Row of point k (0..4): its number, reference speed and overheat, device speed and sensor
// temperature as the replies showed them, the deviation (device − reference) / reference · 100
// with two decimals (empty while the reference speed is 0 or the deviation is not a number), and
// the model speed of the last analysis, or a dash when there is none or it is not finite.
// Throws std::out_of_range for a k without slots.
CalibrationRow CalibrationTableRow(const CalPoints& points, int k, std::optional<double> modelSpeed,
                                   std::string_view separator);

// The whole table: a row for each of the five points, filled as far as the captures have gone.
// A meter's columns stay empty until its capture of that point closed, the deviation until both
// did, and the model column until an analysis reached the point.
std::array<CalibrationRow, kPointsPerCalibration> CalibrationTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::string_view separator);

// (device − reference) / reference · 100 with two decimals and the separator; empty for a
// reference speed of 0 and for a deviation that is not finite.
std::string DeviationText(float referenceSpeed, float deviceSpeed, std::string_view separator);

}  // namespace deln
