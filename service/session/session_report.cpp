/*
 * Gathers one report from the session without changing it. Held texts and pending edits go in
 * separately, so the report does not pass off an unwritten value as the meter's own. The
 * calibration's conditions, rows, assessment and budgets are asked for at the time of the call,
 * with the same separator as the grid values.
 */
#include "service/session/session_report.h"

#include <QDateTime>

#include "link/registers.h"
#include "link/rows.h"
#include "service/session/session.h"

namespace deln {

namespace {

const char* RowName(const GridRow& at) {
    return GridRows(at.grid)[static_cast<std::size_t>(at.row)].name;
}

std::vector<std::pair<std::string, std::string>> HeldRows(const MeterLine& line, Grid grid,
                                                          int rows, std::string_view separator) {
    std::vector<std::pair<std::string, std::string>> out;
    // Starts at row 1, so row 0 is left out: a grid of `rows` rows gives rows - 1 pairs. A row
    // that was never read goes in with its placeholder text.
    for (int row = 1; row < rows; ++row) {
        const GridRow at{grid, row};
        out.emplace_back(RowName(at), ReportValueText(line.HeldText(at), separator));
    }
    return out;
}

}  // namespace

CalibrationReport SessionReport(const Session& session, const QDateTime& when,
                                std::string_view separator) {
    const MeterLine& device = session.Device();
    const MeterLine& reference = session.Reference();
    CalibrationReport report;
    report.dateTime = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // In Russian here: the report's fields are put in the reader's language as it is written.
    report.meters = {{std::string(report_text::kDeviceRole), device.Record().serialNumber,
                      device.Record().versionMajor, device.Record().versionMinor},
                     {std::string(report_text::kReferenceRole), reference.Record().serialNumber,
                      reference.Record().versionMajor, reference.Record().versionMinor}};
    // The record exists before any read, so its fields alone don't show that a reference meter was
    // read; the standard is stated only while the line shows its identity.
    if (reference.IdentityShown()) {
        report.standard = StandardText(reference.Record());
    }
    report.parameters = HeldRows(device, Grid::Parameters, kParamRows, separator);
    report.composition = HeldRows(device, Grid::Composition, kCompositionRows, separator);
    // Each entry pairs the held text with the edit that would replace it, in the map's grid and
    // row order.
    for (const auto& [at, edit] : device.Edits()) {
        report.pending.push_back({RowName(at), ReportValueText(device.HeldText(at), separator),
                                  ReportValueText(edit.text, separator)});
    }
    const CalibrationSession& calibration = session.Calibration();
    SetReportConditions(report, calibration.Conditions(), separator);
    SetReportCalibration(report, calibration.Rows(separator), calibration.Assessment(), separator,
                         calibration.Budgets());
    // Has a value only while the points are being taken after an adjustment.
    report.asFound = calibration.AsFound();
    return report;
}

}  // namespace deln
