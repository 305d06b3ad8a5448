#pragma once

// The calibration report on paper or in a file. What the report says and how it is laid out is
// plain code in calib/; here it only meets a printer or a file.

#include <QString>
#include <string_view>

#include "calib/report.h"

class QPagedPaintDevice;

namespace deln {

class CalibrationChart;

// The report as CSV in `path`, written whole or not at all. Throws with a text naming the path.
void SaveReportCsv(const QString& path, const CalibrationReport& report,
                   std::string_view decimalSeparator);

// The report's document as it is printed: HTML in the window's language.
QString ReportDocument(const CalibrationReport& report);

// The report's document on `printer` (a QPrinter, or a QPdfWriter), with the chart of `chart`'s
// points drawn for the page as vector graphics.
void PrintReport(QPagedPaintDevice& printer, const CalibrationReport& report,
                 const CalibrationChart& chart);

}  // namespace deln
