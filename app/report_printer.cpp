/*
 * Puts a finished calibration report into a file or onto a printer. SaveReportCsv takes the whole
 * text from ReportCsv and commits it through QSaveFile. PrintReport builds one HTML string section
 * by section, in the order it appears on paper, and leaves the layout to QTextDocument. Neither
 * function changes the report, and texts are translated only on the way out.
 */
#include "app/report_printer.h"

#include <QChartView>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <stdexcept>

#include "app/form_builders.h"
#include "app/texts.h"
#include "calib/captions.h"

namespace deln {

using form::Q;

void SaveReportCsv(const QString& path, const CalibrationReport& report,
                   std::string_view decimalSeparator) {
    const std::string csv = ReportCsv(report, decimalSeparator,
                                      [](std::string_view text) { return Tr(text).toStdString(); });
    QSaveFile file(path);
    // The steps stop at the first that fails. The bytes go to a temporary file that takes the
    // place of `path` only in commit(); when an earlier step fails, the destructor of QSaveFile
    // discards it and a file already there stays as it was. Without the Text flag the line ends go
    // out just as ReportCsv made them.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        // Both parts are filled in by one arg() call, so a path that itself contains "%2" is not
        // mistaken for the second placeholder.
        throw std::runtime_error(Tr(DELN_TR_NOOP("deln", "Отчёт не сохранён в %1: %2"))
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
}

// The chart is drawn from the live widget, so `chart` must not be null and has to exist until the
// call returns.
void PrintReport(QPrinter& printer, const CalibrationReport& report, QChartView* chart) {
    const auto esc = [](const std::string& text) { return Q(text).toHtmlEscaped(); };
    QString html = QStringLiteral("<h2>%1</h2><p>%2</p><table border=1 cellpadding=3>")
                       .arg(Tr(kReportTitle).toHtmlEscaped(), esc(report.dateTime));
    html += QStringLiteral("<tr><th>%1</th><th>%2</th><th>%3</th></tr>")
                .arg(Tr(report_text::kMeterColumns[0]).toHtmlEscaped(),
                     Tr(report_text::kMeterColumns[1]).toHtmlEscaped(),
                     Tr(report_text::kMeterColumns[2]).toHtmlEscaped());
    for (const ReportMeter& m : report.meters) {
        // Major 2 and minor 5 are printed as "2.5".
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3.%4</td></tr>")
                    .arg(esc(m.role))
                    .arg(m.serialNumber)
                    .arg(m.versionMajor)
                    .arg(m.versionMinor);
    }
    html += QStringLiteral("</table>");
    // Takes any range whose elements split into a name and a value, so the parameters and the
    // composition share one layout.
    const auto pairs = [&esc](const QString& title, const auto& rows) {
        QString part = QStringLiteral("<h3>%1</h3><table border=1 cellpadding=2>").arg(title);
        for (const auto& [name, value] : rows) {
            part += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(esc(name), esc(value));
        }
        return part + QStringLiteral("</table>");
    };
    // An outer table without a border sets the two lists side by side, aligned at the top even
    // when one is longer.
    html += QStringLiteral("<table><tr><td valign=top>") +
            pairs(Tr(report_text::kParameters), report.parameters) +
            QStringLiteral("</td><td valign=top>") +
            pairs(Tr(report_text::kComposition), report.composition) +
            QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<h3>%1</h3><table border=1 cellpadding=3><tr>")
                .arg(Tr(report_text::kPoints).toHtmlEscaped());
    for (const char* title : kCalibrationColumns) {
        html += QStringLiteral("<th>%1</th>").arg(Tr(title).toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    for (const CalibrationRow& row : report.points) {
        html += QStringLiteral("<tr>");
        for (const std::string& cell : row) {
            // Translation comes before escaping: escaped first, a cell with "<" or "&" would no
            // longer equal the text that Tr looks up.
            html += QStringLiteral("<td>%1</td>").arg(Tr(cell).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p><img src=\"chart.png\"></p>");

    QTextDocument document;
    // "chart.png" is only a key inside the document and no such file is read. It must equal the
    // src in the HTML above, and is registered before the layout asks for it. The picture shows
    // the chart at its present widget size.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")),
                         chart->grab().toImage());
    document.setHtml(html);
    document.print(&printer);
}

}  // namespace deln
