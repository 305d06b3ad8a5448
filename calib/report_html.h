#pragma once

// The printed calibration report as HTML, laid out like a verification record: the meters and
// the standard, parameters and composition side by side (under the parameters, a table of the
// edits not yet written, when there are any), the point table with its verdicts, then
// on a page of their own the suggested speed coefficient, the chart and the lines for the
// engineer's name, the date and a signature.
//
// The chart is an <img> named kReportChartImage, kReportChartWidth × kReportChartHeight, under
// the chart heading. The printing side either adds an image resource of that name, or draws the
// chart itself into the image's rectangle (a handler for image objects in the document's
// layout), which keeps it vector graphics on the page.

#include <string>
#include <string_view>

#include "calib/report.h"

namespace deln {

inline constexpr std::string_view kReportChartImage = "deln-report-chart";
inline constexpr int kReportChartWidth = 640;
inline constexpr int kReportChartHeight = 400;

// &, <, >, " and ' as character references; everything else as it is.
std::string HtmlEscape(std::string_view text);

// The whole document, UTF-8. Every text of the report goes through `translate` (when given) and
// is escaped.
std::string ReportHtml(const CalibrationReport& report, const ReportTranslator& translate = {});

}  // namespace deln
