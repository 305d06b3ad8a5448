#pragma once

// A calibration report as the window fills it after five points, an analysis and a permitted
// error of 2 %: the worked set of the assessment tests, where the device reads 4 to 6 % low.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calib/report.h"

namespace deln::test {

inline CalibrationReport WorkedReport() {
    constexpr float kReference[] = {1.0625F, 2.125F, 3.125F, 4.1875F, 5.1875F};
    constexpr float kDevice[] = {1, 2, 3, 4, 5};
    constexpr float kOverheat[] = {6.08F, 5.5F, 4.96F, 4.5F, 4.125F};
    constexpr float kSensorTemp[] = {26.08F, 25.5F, 24.96F, 24.5F, 24.125F};
    CalPoints points{};
    std::array<std::optional<double>, kPointsPerCalibration> model{};
    for (int k = 0; k < kPointsPerCalibration; ++k) {
        const auto i = static_cast<std::size_t>(k);
        points[static_cast<std::size_t>(cal_slot::RefSpeed(k))] = kReference[i];
        points[static_cast<std::size_t>(cal_slot::RefOverheat(k))] = kOverheat[i];
        points[static_cast<std::size_t>(cal_slot::DevSpeed(k))] = kDevice[i];
        points[static_cast<std::size_t>(cal_slot::SensorTemp(k))] = kSensorTemp[i];
        model[i] = 0.8559507727622986 * (k + 1);
    }
    DeviceData reference;
    reference.serialNumber = 1207;
    reference.versionMajor = 3;
    reference.versionMinor = 4;

    CalibrationReport r;
    r.dateTime = "2026-12-16 10:30:00";
    r.meters = {{"Поверяемый прибор", 4711, 3, 2}, {"Эталонный прибор", 1207, 3, 4}};
    r.standard = StandardText(reference);
    for (const auto& [name, cell] :
         {std::pair{"Rтепловое", "100"}, std::pair{"Давление", "1,01300001144409"},
          std::pair{"Коеф скорости", "1,25"}, std::pair{"Уров сброса", "Неизвестно"}}) {
        r.parameters.emplace_back(name, ReportValueText(cell, ","));
    }
    for (const auto& [name, cell] : {std::pair{"Метан", "97,5"}, std::pair{"Азот", "2,5"}}) {
        r.composition.emplace_back(name, ReportValueText(cell, ","));
    }
    const std::optional<float> limit = 2.0F;
    SetReportCalibration(r, PointTable(points, 5, 5, model, limit, ","),
                         AssessCalibration(points, 5, 5, 1.25F, limit), ",");
    return r;
}

// Two edits waiting to be written: one over a value the meter reported, one over a parameter
// never read.
inline std::vector<PendingReportRow> TwoPendingEdits() {
    return {{"Коеф скорости", "1,25", "1,3"}, {"Диаметр", "Неизвестно", "150"}};
}

// The texts of the pending section in English; any other text comes back as it is.
inline std::string PendingInEnglish(std::string_view text) {
    const std::pair<std::string_view, std::string_view> known[] = {
        {"Не записано в прибор", "Not written to the device"},
        {"Параметр", "Parameter"},
        {"В приборе", "In device"},
        {"Не записано", "Not written"},
        {"Коеф скорости", "Speed coef"},
        {"Диаметр", "Diameter"},
        {"Неизвестно", "Unknown"},
    };
    for (const auto& [from, to] : known) {
        if (text == from) {
            return std::string(to);
        }
    }
    return std::string(text);
}

}  // namespace deln::test
