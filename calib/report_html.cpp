#include "calib/report_html.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "link/numtext.h"

namespace deln {

namespace {

constexpr std::string_view kTableOpen = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
// Wide enough that no number is broken over lines.
constexpr std::string_view kWideTableOpen =
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">";
// Handwritten entries go on this line.
constexpr std::string_view kBlank = "______________________________";

enum class Cells {
    kCentred,       // columns of like values under their titles
    kNameAndValue,  // a name, then its value aligned as numbers are
    kPending,       // a name, the meter's value, then the unwritten value in bold
};

// A cell's attributes. A value is never broken over lines: "не годен" or a number split at its
// comma reads wrong; headings wrap. An unwritten value is bold so that a reader of the printed
// record cannot take it for the meter's.
std::string_view CellAttributes(Cells cells, std::size_t column) {
    if (cells == Cells::kCentred) {
        return " align=\"center\" style=\"white-space: nowrap\"";
    }
    if (column == 0) {
        return " style=\"white-space: nowrap\"";
    }
    if (cells == Cells::kPending && column == 2) {
        return " align=\"right\" style=\"white-space: nowrap; font-weight: bold\"";
    }
    return " align=\"right\" style=\"white-space: nowrap\"";
}

// Writes the document block by block, each block on a line of its own.
class HtmlWriter {
  public:
    explicit HtmlWriter(const ReportTranslator& translate) : translate_(translate) {}

    void line(std::string_view markup) {
        html_ += markup;
        html_ += '\n';
    }

    // <tag attributes>text</tag> on a line, the text escaped.
    template <typename Shownable>
    void block(std::string_view tag, const Shownable& text, std::string_view attributes = {}) {
        line(Element(tag, Shown(text), attributes));
    }

    // A paragraph "label: value".
    template <typename Shownable>
    void labelled(std::string_view label, const Shownable& value) {
        line(Element("p", Shown(label) + ": " + Shown(value)));
    }

    // A paragraph in bold, left out when it has nothing to say.
    void verdict(std::string_view text) {
        if (!text.empty()) {
            line("<p>" + Element("b", Shown(text)) + "</p>");
        }
    }
    // The same, "label: text".
    void verdict(std::string_view label, std::string_view text) {
        if (!text.empty()) {
            line("<p>" + Element("b", Shown(label) + ": " + Shown(text)) + "</p>");
        }
    }

    // A bordered table: a heading row of `titles` (none when empty), then `rows`.
    template <typename Titles, typename Rows>
    void table(std::string_view open, const Titles& titles, const Rows& rows, Cells cells) {
        line(open);
        if (!std::empty(titles)) {
            std::string tr = "<tr>";
            for (const auto& title : titles) {
                tr += Element("th", Shown(title));
            }
            line(tr + "</tr>");
        }
        for (const auto& row : rows) {
            std::string tr = "<tr>";
            std::size_t column = 0;
            for (const auto& cell : row) {
                tr += Element("td", Shown(cell), CellAttributes(cells, column++));
            }
            line(tr + "</tr>");
        }
        line("</table>");
    }

    std::string take() { return std::move(html_); }

  private:
    // A text in the report's language.
    std::string Shown(std::string_view text) const {
        return translate_ ? translate_(text) : std::string(text);
    }
    std::string Shown(const MarkedText& text) const {
        return translate_ ? text.Compose(translate_) : text.Compose();
    }

    static std::string Element(std::string_view tag, std::string_view text,
                               std::string_view attributes = {}) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a sum of temporaries.
        std::string element = "<";
        element.append(tag).append(attributes).append(">");
        element.append(HtmlEscape(text)).append("</").append(tag).append(">");
        return element;
    }

    const ReportTranslator& translate_;
    std::string html_;
};

// Name and value pairs as rows of two cells.
std::vector<std::array<std::string_view, 2>> PairRows(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::array<std::string_view, 2>> rows;
    rows.reserve(pairs.size());
    for (const auto& [name, value] : pairs) {
        rows.push_back({name, value});
    }
    return rows;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

constexpr std::array<std::string_view, 0> kNoTitles{};
constexpr std::string_view kNewPage = " style=\"page-break-before: always\"";

// The title, the date and the meters with the standard they were held against.
void WriteHtmlHeading(HtmlWriter& html, const CalibrationReport& report) {
    using namespace report_text;
    html.block("h2", kTitle);
    html.labelled(kDateTime, report.dateTime);
    std::vector<std::array<std::string, 3>> meters;
    for (const ReportMeter& m : report.meters) {
        meters.push_back({m.role, WholeToText(m.serialNumber), VersionText(m)});
    }
    html.table(kTableOpen, kMeterColumns, meters, Cells::kCentred);
    if (!report.standard.empty()) {
        html.labelled(kStandard, report.standard);
    }
}

// The parameters beside the composition, then the conditions of the points.
void WriteHtmlSettings(HtmlWriter& html, const CalibrationReport& report) {
    using namespace report_text;
    html.line("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"top\">");
    html.block("h3", kParameters);
    html.table(kTableOpen, kNoTitles, PairRows(report.parameters), Cells::kNameAndValue);
    // Under the parameters, in the room the longer composition leaves beside them.
    if (!report.pending.empty()) {
        std::vector<std::array<std::string_view, 3>> pending;
        pending.reserve(report.pending.size());
        for (const PendingReportRow& p : report.pending) {
            pending.push_back({p.name, p.meterValue, p.pendingValue});
        }
        html.block("h3", kPending);
        html.table(kTableOpen, kPendingColumns, pending, Cells::kPending);
    }
    html.line("</td><td width=\"24\"></td><td valign=\"top\">");
    html.block("h3", kComposition);
    html.table(kTableOpen, kNoTitles, PairRows(report.composition), Cells::kNameAndValue);
    html.line("</td></tr></table>");

    if (!report.conditions.empty()) {
        html.block("h3", kConditions);
        html.table(kTableOpen, kNoTitles, PairRows(report.conditions), Cells::kNameAndValue);
    }
}

void WriteHtmlRun(HtmlWriter& html, const ReportRun& run) {
    using namespace report_text;
    html.table(kWideTableOpen, kCalibrationColumns, run.points, Cells::kCentred);
    html.verdict(run.verdict);
    if (run.HasBudget()) {
        html.block("p", kBudget);
        html.table(kWideTableOpen, kBudgetColumns, run.budget, Cells::kCentred);
    }
}

// The points: the run as found before the one as left when there are two.
void WriteHtmlPoints(HtmlWriter& html, const CalibrationReport& report) {
    using namespace report_text;
    html.block("h3", kPoints);
    html.labelled(kPermittedError,
                  report.permittedError.empty() ? kNoPermittedError : report.permittedError);
    if (report.asFound) {
        html.block("h4", kAsFound);
        WriteHtmlRun(html, *report.asFound);
        html.block("h4", kAsLeft);
    }
    WriteHtmlRun(html, report.CurrentRun());
    if (report.asFound && !report.verdict.empty()) {
        html.verdict(kFinalVerdict, report.verdict);
    }
}

// The correction, if any, on a new page; true when there was one to write.
bool WriteHtmlCorrection(HtmlWriter& html, const CalibrationReport& report) {
    using namespace report_text;
    const bool correction = !report.suggestedCoefficient.empty() || !report.noSuggestion.empty();
    if (correction) {
        html.block("h3", kCorrection, kNewPage);
    }
    if (!report.suggestedCoefficient.empty()) {
        html.labelled(kSuggestedCoefficient, report.suggestedCoefficient);
        html.table(kTableOpen, kCorrectionColumns, report.corrected, Cells::kCentred);
        html.verdict(report.correctedVerdict);
    } else if (!report.noSuggestion.empty()) {
        html.block("p", report.noSuggestion);
    }
    return correction;
}

// The chart, on a new page unless the correction already began one, and the signature lines.
void WriteHtmlChartAndSignatures(HtmlWriter& html, bool onNewPage) {
    using namespace report_text;
    html.block("h3", kChart, onNewPage ? kNewPage : std::string_view());
    html.line("<p><img src=\"" + HtmlEscape(kReportChartImage) + "\" width=\"" +
              WholeToText(kReportChartWidth) + "\" height=\"" + WholeToText(kReportChartHeight) +
              "\"></p>");
    for (const std::string_view label : kSignatureLines) {
        html.labelled(label, kBlank);
    }
}

}  // namespace

std::string ReportHtml(const CalibrationReport& report, const ReportTranslator& translate) {
    HtmlWriter html(translate);
    html.line("<html><body>");
    WriteHtmlHeading(html, report);
    WriteHtmlSettings(html, report);
    WriteHtmlPoints(html, report);
    // A new page after the points: the correction, if any, then the chart and the signature
    // lines.
    const bool correction = WriteHtmlCorrection(html, report);
    WriteHtmlChartAndSignatures(html, !correction);
    html.line("</body></html>");
    return html.take();
}

}  // namespace deln
