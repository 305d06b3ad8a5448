/*
 * Builds the texts of the calibration table in two layers. CalibrationTableRow fills a point's
 * columns straight from the stored slots, whatever has been captured, and PointTable then blanks
 * the cells the captures or the analysis have not reached. Every cell is written through one
 * helper that sets its shown and full text together, so the two stay in step. Nothing is kept
 * between calls.
 */
#include "calib/table.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "calib/assessment.h"
#include "calib/numbers.h"
#include "link/numtext.h"

namespace deln {

namespace {

// A shown text and its whole value in one cell of a row.
void SetCell(PointRow& row, int column, std::string shown, std::string full) {
    row.shown[static_cast<std::size_t>(column)] = std::move(shown);
    row.full[static_cast<std::size_t>(column)] = std::move(full);
}

void SetValue(PointRow& row, int column, double value, int decimals, std::string_view separator) {
    SetCell(row, column, FixedText(value, decimals, separator), RealToText(value, separator));
}

// Empties both texts, so that a blanked cell leaves no tooltip behind.
void ClearCell(PointRow& row, int column) {
    SetCell(row, column, {}, {});
}

}  // namespace

std::string DeviationText(float referenceSpeed, float deviceSpeed, std::string_view separator) {
    const auto deviation = Deviation(referenceSpeed, deviceSpeed);
    return deviation ? FixedText(*deviation, kDeviationDecimals, separator) : std::string();
}

PointRow CalibrationTableRow(const CalPoints& points, int k, std::optional<double> modelSpeed,
                             std::optional<float> limit, std::string_view separator,
                             std::optional<double> expanded, DecisionRule rule) {
    // Checked before any slot is read, since the lookup below indexes the points without a check
    // of its own.
    if (!HasPointSlot(k)) {
        throw std::out_of_range("calibration point " + std::to_string(k) + " has no slots");
    }
    const auto at = [&points](int index) {
        return static_cast<double>(points[static_cast<std::size_t>(index)]);
    };
    PointRow row;
    // Points count from 0 in the code and from 1 in the table: k = 4 shows 5.
    const std::string number = WholeToText(k + 1);
    SetCell(row, cal_column::kPoint, number, number);
    SetValue(row, cal_column::kRefSpeed, at(cal_slot::RefSpeed(k)), kSpeedDecimals, separator);
    SetValue(row, cal_column::kRefOverheat, at(cal_slot::RefOverheat(k)), kTemperatureDecimals,
             separator);
    SetValue(row, cal_column::kDevSpeed, at(cal_slot::DevSpeed(k)), kSpeedDecimals, separator);
    SetValue(row, cal_column::kSensorTemp, at(cal_slot::SensorTemp(k)), kTemperatureDecimals,
             separator);
    // Worked out from the stored values, not the shown ones, so it can differ slightly from what a
    // reader gets from the rounded speeds. With reference 2 and device 2.1 it is 5 percent.
    const auto deviation = Deviation(at(cal_slot::RefSpeed(k)), at(cal_slot::DevSpeed(k)));
    if (deviation) {
        SetValue(row, cal_column::kDeviation, *deviation, kDeviationDecimals, separator);
    }
    // An uncertainty is given only beside a deviation; a cell that is skipped stays the empty
    // string it began as.
    if (deviation && expanded) {
        SetValue(row, cal_column::kUncertainty, *expanded, kDeviationDecimals, separator);
    }
    if (modelSpeed && std::isfinite(*modelSpeed)) {
        SetValue(row, cal_column::kModel, *modelSpeed, kSpeedDecimals, separator);
    } else {
        // PointTable clears this dash where there is no model speed at all, so in the whole table
        // it marks a model speed that is present but not finite.
        SetCell(row, cal_column::kModel, kNoModelSpeed, kNoModelSpeed);
    }
    const std::string verdict(VerdictText(JudgeDeviation(deviation, expanded, limit, rule)));
    SetCell(row, cal_column::kVerdict, verdict, verdict);
    return row;
}

std::array<PointRow, kPointsPerCalibration> PointTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::optional<float> limit, std::string_view separator, const Judgement& judgement) {
    std::array<PointRow, kPointsPerCalibration> rows{};
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const auto model = modelSpeeds[static_cast<std::size_t>(k)];
        PointRow row =
            CalibrationTableRow(points, k, model, limit, separator,
                                judgement.expanded[static_cast<std::size_t>(k)], judgement.rule);
        // The counts are of points already closed: with a count of 2, rows k = 0 and 1 keep their
        // values and rows 2 to 4 are blanked. The two meters are tested separately, as one may be
        // ahead of the other.
        if (referencePointCount <= k) {
            ClearCell(row, cal_column::kRefSpeed);
            ClearCell(row, cal_column::kRefOverheat);
        }
        if (devicePointCount <= k) {
            ClearCell(row, cal_column::kDevSpeed);
            ClearCell(row, cal_column::kSensorTemp);
        }
        // The row was judged from whatever the slots held, so the results of a point not yet
        // compared must go, the verdict included.
        if (!PointCompared(k, devicePointCount, referencePointCount)) {
            ClearCell(row, cal_column::kDeviation);
            ClearCell(row, cal_column::kUncertainty);
            ClearCell(row, cal_column::kVerdict);
        }
        if (!model) {
            ClearCell(row, cal_column::kModel);
        }
        rows[static_cast<std::size_t>(k)] = std::move(row);
    }
    return rows;
}

std::array<CalibrationRow, kPointsPerCalibration> CalibrationTable(
    const CalPoints& points, std::int32_t devicePointCount, std::int32_t referencePointCount,
    const std::array<std::optional<double>, kPointsPerCalibration>& modelSpeeds,
    std::string_view separator) {
    const auto table = PointTable(points, devicePointCount, referencePointCount, modelSpeeds,
                                  std::nullopt, separator);
    std::array<CalibrationRow, kPointsPerCalibration> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k] = table[k].shown;
    }
    return rows;
}

}  // namespace deln
