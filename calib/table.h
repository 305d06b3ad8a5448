#pragma once

// The texts of the calibration table: each value with a fixed number of decimals per column,
// the whole value of each cell for its tooltip, and the verdict against the permitted error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calib/assessment.h"
#include "calib/captions.h"
#include "calib/points.h"

namespace deln {

// Columns in the order of kCalibrationColumns.
namespace cal_column {
inline constexpr int kPoint = 0;
inline constexpr int kRefSpeed = 1;
inline constexpr int kRefOverheat = 2;
inline constexpr int kDevSpeed = 3;
inline constexpr int kSensorTemp = 4;
inline constexpr int kDeviation = 5;
inline constexpr int kUncertainty = 6;  // U of the deviation, k = 2
inline constexpr int kModel = 7;
inline constexpr int kVerdict = 8;
}  // namespace cal_column

inline constexpr std::size_t kCalibrationColumnCount = kCalibrationColumns.size();

// Decimals shown for speeds (reference, device, model) and for temperatures and overheats.
inline constexpr int kSpeedDecimals = 3;
inline constexpr int kTemperatureDecimals = 2;

// One text per column.
using CalibrationRow = std::array<std::string, kCalibrationColumnCount>;

// A row of the table as the view shows it.
struct PointRow {
    // Speeds with kSpeedDecimals, temperatures and overheats with kTemperatureDecimals, the
    // deviation with kDeviationDecimals, the model speed with kSpeedDecimals or a dash, the
    // verdict.
    CalibrationRow shown;
    // The whole value, as the float-to-text conversion writes it (15 significant digits): for
    // a tooltip. The point number, the dash and the verdict are the same as shown.
    CalibrationRow full;

    bool operator==(const PointRow&) const = default;
};

// Row of point k (0..4) from the stored values, whatever the counts: its number, reference
// speed and overheat, device speed and sensor temperature, the deviation (empty while the
// reference speed is 0 or the deviation is not finite), its expanded uncertainty (empty when
// not known), the model speed of the last analysis (a dash when there is none or it is not
// finite), and the verdict against `limit` under `rule` (empty without a limit or a
// deviation). Throws std::out_of_range for a k without slots.
PointRow CalibrationTableRow(const CalPoints& points, int k, std::optional<double> modelSpeed,
                             std::optional<float> limit, std::string_view separator,
                             std::optional<double> expanded = std::nullopt,
                             DecisionRule rule = DecisionRule::kSimpleAcceptance);

// The whole table: a row for each of the five points, filled as far as the captures have gone.
// A meter's columns stay empty until its capture of that point closed, the deviation and the
// verdict until both did, and the model column until an analysis reached the point.
std::array<PointRow, kPointsPerCalibration> PointTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::optional<float> limit, std::string_view separator, const Judgement& judgement = {});

// The shown texts of PointTable without a limit, so with an empty verdict column.
std::array<CalibrationRow, kPointsPerCalibration> CalibrationTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::string_view separator);

// (device − reference) / reference · 100 with kDeviationDecimals and the separator; empty for
// a reference speed of 0 and for a deviation that is not finite.
std::string DeviationText(float referenceSpeed, float deviceSpeed, std::string_view separator);

}  // namespace deln
