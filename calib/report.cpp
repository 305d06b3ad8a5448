/*
 * Turns calibration results into printable text and writes a filled report as one CSV string. The
 * two setters store their numbers as formatted strings in a CalibrationReport, so they have to run
 * before ReportCsv, which reads what they stored. ReportCsv passes a single CsvWriter through the
 * heading, settings, points and correction sections, and the order of those calls is the order of
 * the output. Translation and quoting happen in that writer as each field is appended, so the
 * report's own strings stay unchanged.
 */
#include "calib/report.h"

#include <algorithm>
#include <cstddef>

#include "calib/numbers.h"
#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

namespace {

std::string Field(std::string_view text, char separator) {
    // Quoting depends on the separator in use: 1,5 stays bare in a file split by ';' but needs
    // quotes in one split by ','.
    if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is doubled, so a"b is written as "a""b" and the reader
        // does not take it for the end of the field.
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

// Builds the CSV text row by row. It keeps a reference to the translator, which therefore has to
// outlive the writer; an empty translator means fields are written as given.
class CsvWriter {
  public:
    CsvWriter(char separator, const ReportTranslator& translate)
        : separator_(separator), translate_(translate) {}

    template <typename... Fields>
    void row(const Fields&... fields) {
        // The comma fold runs left to right, so fields keep their argument order. The flag is
        // shared by the cells of one row and starts afresh with the next.
        bool first = true;
        (cell(fields, first), ...);
        text_ += "\r\n";
    }

    template <typename Container>
    void rowOf(const Container& fields) {
        bool first = true;
        for (const auto& f : fields) {
            cell(f, first);
        }
        text_ += "\r\n";
    }

    // A line of one field, left out when it has nothing to say.
    template <typename Content>
    void line(const Content& text) {
        if (!text.empty()) {
            row(text);
        }
    }

    // Moves the text out, so this is the last call on a writer.
    std::string take() { return std::move(text_); }

  private:
    // A field in the report's language, quoted where it needs to be. Appended piece by piece:
    // GCC 12 warns falsely (-Wrestrict) on a sum of temporaries here.
    void cell(std::string_view field, bool& first) {
        if (!first) {
            text_ += separator_;
        }
        // Translation comes before quoting: the translator has to see the plain field to recognise
        // it, and a translated text may itself contain the separator. Clearing the flag even for
        // an empty field keeps columns aligned, so an empty field followed by x gives ;x.
        text_ += Field(translate_ ? translate_(field) : std::string(field), separator_);
        first = false;
    }
    // A composed field: its pattern and marked arguments in the report's language.
    void cell(const MarkedText& field, bool& first) {
        if (!first) {
            text_ += separator_;
        }
        text_ += Field(translate_ ? field.Compose(translate_) : field.Compose(), separator_);
        first = false;
    }

    char separator_;
    const ReportTranslator& translate_;
    std::string text_;
};

}  // namespace

// The version is joined into one argument because the pattern has two places: serial 123 with
// version 1 and 4 fills them with 123 and 1.4.
MarkedText StandardText(const DeviceData& reference) {
    return {kStandardText,
            {WholeToText(reference.serialNumber),
             WholeToText(reference.versionMajor) + "." + WholeToText(reference.versionMinor)}};
}

std::string VersionText(const ReportMeter& meter) {
    return WholeToText(meter.versionMajor) + "." + WholeToText(meter.versionMinor);
}

std::string ReportValueText(std::string_view cell, std::string_view separator) {
    float value = 0;
    try {
        value = TextToDecimal(cell, separator);
    } catch (const ConversionError&) {
        return std::string(cell);
    }
    // The shortest form is used when the cell is exactly what the float prints as. Otherwise
    // parsing has lost something: 16777217 reads back as the float 16777216, and shortening it
    // would change the printed number, so the cell is returned untouched.
    if (RealToText(static_cast<double>(value), separator) != cell) {
        return std::string(cell);
    }
    return FloatToShortestText(value, separator);
}

bool ReportRun::HasBudget() const {
    // The first contribution column stands for the whole row, since BudgetRows fills columns 1 to
    // 8 together or leaves them all empty.
    return std::ranges::any_of(budget, [](const BudgetRow& row) { return !row[1].empty(); });
}

std::array<BudgetRow, kPointsPerCalibration> BudgetRows(const PointBudgets& budgets,
                                                        std::string_view separator) {
    constexpr int kContributionDecimals = 3;
    std::array<BudgetRow, kPointsPerCalibration> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        BudgetRow& row = rows[k];
        // The number is written before the budget is looked at, so a point without one still has
        // its numbered row. Index 0 prints as 1.
        row[0] = WholeToText(static_cast<std::int64_t>(k) + 1);
        const auto& b = budgets[k];
        if (!b) {
            continue;
        }
        // This order has to match kBudgetColumns from its second heading on. The six values fill
        // columns 1 to 6, which leaves the counter at 7 for the coverage factor and 8 for the
        // expanded value.
        const double contributions[] = {b->reference,           b->referenceRepeatability,
                                        b->deviceRepeatability, b->referenceResolution,
                                        b->deviceResolution,    b->combined};
        std::size_t column = 1;
        for (const double c : contributions) {
            row[column++] = FixedText(c, kContributionDecimals, separator);
        }
        // Narrowed to float so that the shortest text is sought at single precision; 1.96 prints
        // as 1.96 without trailing digits.
        row[column++] = FloatToShortestText(static_cast<float>(b->coverage), separator);
        row[column] = FixedText(b->expanded, kDeviationDecimals, separator);
    }
    return rows;
}

ReportRun ReportRunOf(const std::array<PointRow, kPointsPerCalibration>& rows,
                      const CalibrationAssessment& assessment, const PointBudgets& budgets,
                      std::string_view separator) {
    ReportRun run;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        run.points[k] = rows[k].shown;
    }
    run.verdict = DeviceVerdictText(assessment.verdict);
    run.budget = BudgetRows(budgets, separator);
    return run;
}

void SetReportConditions(CalibrationReport& report, const CaptureConditions& conditions,
                         std::string_view separator) {
    using namespace report_text;
    // Assigning the whole list replaces earlier conditions, so a repeated call does not add
    // duplicates. A missing reference error still gets its line, with the words for not stated
    // instead of a number.
    report.conditions = {
        {std::string(kRule), std::string(RuleText(conditions.rule))},
        {capture_text::kReferenceError,
         conditions.referenceError
             ? FloatToShortestText(static_cast<float>(*conditions.referenceError), separator)
             : std::string(kNotStated)},
        {capture_text::kSettlingTime,
         FloatToShortestText(static_cast<float>(conditions.settlingTime), separator)},
        {capture_text::kSettlingTolerance,
         FloatToShortestText(static_cast<float>(conditions.settlingTolerance), separator)},
        {capture_text::kReadings, WholeToText(conditions.readings)},
    };
}

void SetReportCalibration(CalibrationReport& report,
                          const std::array<PointRow, kPointsPerCalibration>& rows,
                          const CalibrationAssessment& assessment, std::string_view separator,
                          const PointBudgets& budgets) {
    report.permittedError =
        assessment.limit ? FloatToShortestText(*assessment.limit, separator) : std::string();
    // The run is built as a local and its parts are moved into the report's flat fields, from
    // which CurrentRun puts it together again. The asFound run is not touched here.
    ReportRun run = ReportRunOf(rows, assessment, budgets, separator);
    report.points = std::move(run.points);
    report.verdict = std::move(run.verdict);
    report.budget = std::move(run.budget);
    // Exactly one branch fills its text and the other text is emptied. A report filled a second
    // time therefore cannot show an old coefficient beside a new reason for having none.
    if (assessment.suggestedCoefficient) {
        report.suggestedCoefficient =
            FloatToShortestText(*assessment.suggestedCoefficient, separator);
        report.noSuggestion = {};
    } else {
        report.suggestedCoefficient.clear();
        report.noSuggestion = SuggestionText(assessment, separator);
    }
    report.corrected = CorrectionRows(assessment, separator);
    report.correctedVerdict = CorrectedVerdictText(assessment.correctedVerdict);
}

char CsvFieldSeparator(std::string_view decimalSeparator) {
    // The comparison is with the exact text ",". Any other decimal separator, an empty one
    // included, gives ','.
    return decimalSeparator == "," ? ';' : ',';
}

namespace {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

void WriteNamedValues(CsvWriter& csv, const NamedValues& values) {
    for (const auto& [name, value] : values) {
        csv.row(name, value);
    }
}

// The title, the date and the meters with the standard they were held against.
void WriteCsvHeading(CsvWriter& csv, const CalibrationReport& report) {
    using namespace report_text;
    csv.row(kTitle);
    csv.row(kDateTime, report.dateTime);
    // A row of one empty field is a bare line end, which serves as the blank line between
    // sections.
    csv.row("");
    csv.rowOf(kMeterColumns);
    for (const ReportMeter& m : report.meters) {
        csv.row(m.role, WholeToText(m.serialNumber), VersionText(m));
    }
    if (!report.standard.empty()) {
        csv.row(kStandard, report.standard);
    }
    csv.row("");
}

// The parameters as read, the edits not yet written, the composition and the conditions.
void WriteCsvSettings(CsvWriter& csv, const CalibrationReport& report) {
    using namespace report_text;
    csv.row(kParameters);
    WriteNamedValues(csv, report.parameters);
    // The pending section brings its own leading blank line, so leaving it out does not leave two
    // blank lines before the composition.
    if (!report.pending.empty()) {
        csv.row("");
        csv.row(kPending);
        csv.rowOf(kPendingColumns);
        for (const PendingReportRow& p : report.pending) {
            csv.row(p.name, p.meterValue, p.pendingValue);
        }
    }
    csv.row("");
    csv.row(kComposition);
    WriteNamedValues(csv, report.composition);
    csv.row("");
    if (!report.conditions.empty()) {
        csv.row(kConditions);
        WriteNamedValues(csv, report.conditions);
        csv.row("");
    }
}

void WriteCsvRun(CsvWriter& csv, const ReportRun& run) {
    using namespace report_text;
    csv.rowOf(kCalibrationColumns);
    for (const CalibrationRow& r : run.points) {
        csv.rowOf(r);
    }
    csv.line(run.verdict);
    // One budget is enough to print the table with all five rows. A point without one then shows
    // its number followed by eight separators, which keeps the columns in place.
    if (run.HasBudget()) {
        csv.row(kBudget);
        csv.rowOf(kBudgetColumns);
        for (const BudgetRow& r : run.budget) {
            csv.rowOf(r);
        }
    }
}

// The points: the run as found before the one as left when there are two.
void WriteCsvPoints(CsvWriter& csv, const CalibrationReport& report) {
    using namespace report_text;
    csv.row(kPoints);
    csv.row(kPermittedError,
            report.permittedError.empty() ? kNoPermittedError : report.permittedError);
    // The earlier run gets a heading, and so does the current one after it. With a single run
    // neither heading appears and the table follows the permitted error directly.
    if (report.asFound) {
        csv.row(kAsFound);
        WriteCsvRun(csv, *report.asFound);
        csv.row("");
        csv.row(kAsLeft);
    }
    WriteCsvRun(csv, report.CurrentRun());
    // Repeated as the final verdict when there are two runs, because each table then has its own
    // verdict line. A single run already shows it under its table.
    if (report.asFound && !report.verdict.empty()) {
        csv.row(kFinalVerdict, report.verdict);
    }
}

// The suggested coefficient with the points it would give, or why there is none.
void WriteCsvCorrection(CsvWriter& csv, const CalibrationReport& report) {
    using namespace report_text;
    // With neither text set, as in a report SetReportCalibration has not filled, the section goes
    // together with its heading and blank line.
    if (report.suggestedCoefficient.empty() && report.noSuggestion.empty()) {
        return;
    }
    csv.row("");
    csv.row(kCorrection);
    if (!report.suggestedCoefficient.empty()) {
        csv.row(kSuggestedCoefficient, report.suggestedCoefficient);
        csv.rowOf(kCorrectionColumns);
        for (const CorrectionRow& r : report.corrected) {
            csv.rowOf(r);
        }
        csv.line(report.correctedVerdict);
    } else {
        csv.line(report.noSuggestion);
    }
}

}  // namespace

std::string ReportCsv(const CalibrationReport& report, std::string_view decimalSeparator,
                      const ReportTranslator& translate) {
    CsvWriter csv(CsvFieldSeparator(decimalSeparator), translate);
    WriteCsvHeading(csv, report);
    WriteCsvSettings(csv, report);
    WriteCsvPoints(csv, report);
    WriteCsvCorrection(csv, report);
    csv.row("");
    for (const std::string_view label : report_text::kSignatureLines) {
        // The empty second field ends the line with a separator, leaving a blank cell beside the
        // label to fill in.
        csv.row(label, "");
    }
    // The three bytes are the UTF-8 byte-order mark. They are joined on outside the writer, so
    // they come before the title and pass through neither translation nor quoting.
    return "\xEF\xBB\xBF" + csv.take();
}

}  // namespace deln
