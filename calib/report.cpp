#include "calib/report.h"

#include <cstddef>

#include "calib/numbers.h"
#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

namespace {

std::string Field(std::string_view text, char separator) {
    if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

class CsvWriter {
  public:
    CsvWriter(char separator, const ReportTranslator& translate)
        : separator_(separator), translate_(translate) {}

    template <typename... Fields>
    void row(const Fields&... fields) {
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

    std::string take() { return std::move(text_); }

  private:
    // A field in the report's language, quoted where it needs to be. Appended piece by piece:
    // GCC 12 warns falsely (-Wrestrict) on a sum of temporaries here.
    void cell(std::string_view field, bool& first) {
        if (!first) {
            text_ += separator_;
        }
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
    if (RealToText(static_cast<double>(value), separator) != cell) {
        return std::string(cell);
    }
    return FloatToShortestText(value, separator);
}

void SetReportCalibration(CalibrationReport& report,
                          const std::array<PointRow, kPointsPerCalibration>& rows,
                          const CalibrationAssessment& assessment, std::string_view separator) {
    report.permittedError =
        assessment.limit ? FloatToShortestText(*assessment.limit, separator) : std::string();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        report.points[k] = rows[k].shown;
    }
    report.verdict = DeviceVerdictText(assessment.verdict);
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
    return decimalSeparator == "," ? ';' : ',';
}

std::string ReportCsv(const CalibrationReport& report, std::string_view decimalSeparator,
                      const ReportTranslator& translate) {
    using namespace report_text;
    CsvWriter csv(CsvFieldSeparator(decimalSeparator), translate);
    csv.row(kTitle);
    csv.row(kDateTime, report.dateTime);
    csv.row("");
    csv.rowOf(kMeterColumns);
    for (const ReportMeter& m : report.meters) {
        csv.row(m.role, WholeToText(m.serialNumber), VersionText(m));
    }
    if (!report.standard.empty()) {
        csv.row(kStandard, report.standard);
    }
    csv.row("");
    csv.row(kParameters);
    for (const auto& [name, value] : report.parameters) {
        csv.row(name, value);
    }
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
    for (const auto& [name, value] : report.composition) {
        csv.row(name, value);
    }
    csv.row("");
    csv.row(kPoints);
    csv.row(kPermittedError,
            report.permittedError.empty() ? kNoPermittedError : report.permittedError);
    csv.rowOf(kCalibrationColumns);
    for (const CalibrationRow& r : report.points) {
        csv.rowOf(r);
    }
    csv.line(report.verdict);
    if (!report.suggestedCoefficient.empty() || !report.noSuggestion.empty()) {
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
    csv.row("");
    for (const std::string_view label : kSignatureLines) {
        csv.row(label, "");
    }
    return "\xEF\xBB\xBF" + csv.take();
}

}  // namespace deln
