#pragma once

// The record of a calibration to file with the meter's papers: when, which meters, the device's
// parameters and gas composition as read, and the five points with their deviations and model
// speeds. Written as CSV for office programs; the window prints the same content.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calib/points.h"
#include "calib/table.h"

namespace deln {

struct ReportMeter {
    std::string role;  // "Поверяемый прибор", "Эталонный прибор"
    std::uint16_t serialNumber = 0;
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
};

struct CalibrationReport {
    std::string dateTime;
    std::vector<ReportMeter> meters;
    std::vector<std::pair<std::string, std::string>> parameters;   // name, text as shown
    std::vector<std::pair<std::string, std::string>> composition;  // name, text as shown
    std::array<CalibrationRow, kPointsPerCalibration> points{};
};

inline constexpr std::string_view kReportTitle = "Отчёт о калибровке";

// The field separator that goes with a decimal separator: ';' where numbers use a comma.
char CsvFieldSeparator(std::string_view decimalSeparator);

// UTF-8 with a byte-order mark, CRLF line ends, fields quoted where they hold the separator, a
// quote or a line break.
std::string ReportCsv(const CalibrationReport& report, std::string_view decimalSeparator);

}  // namespace deln
