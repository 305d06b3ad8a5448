#pragma once

// The calibration report on paper or in a file. What the report says and how it is laid out is
// plain code in calib/; here it only meets a printer or a file.

#include <QString>
#include <string_view>

#include "calib/report.h"

class QChartView;
class QPrinter;

namespace deln {

// The report as CSV in `path`, written whole or not at all. Throws with a text naming the path.
void SaveReportCsv(const QString& path, const CalibrationReport& report,
                   std::string_view decimalSeparator);

// The report's document, then the chart.
void PrintReport(QPrinter& printer, const CalibrationReport& report, QChartView* chart);

}  // namespace deln
