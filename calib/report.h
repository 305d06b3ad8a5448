#pragma once

// The record of a calibration to file with the meter's papers: when, which meters and which
// standard, the device's parameters and gas composition as read, the five points with their
// deviations, model speeds and verdicts against the permitted error, and the suggested speed
// coefficient with the deviations it would leave. Written as CSV for office programs and as
// HTML for the printed page (report_html.h), both with the headings below.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calib/assessment.h"
#include "calib/captions.h"
#include "calib/capture.h"
#include "calib/metrology.h"
#include "calib/points.h"
#include "calib/table.h"
#include "link/device_data.h"

namespace deln {

// Headings and labels of the report, shared by the CSV and the printed page.
namespace report_text {
inline constexpr std::string_view kTitle = DELN_TR_NOOP("deln", "Отчёт о калибровке");
inline constexpr std::string_view kDateTime = DELN_TR_NOOP("deln", "Дата и время");
inline constexpr std::array<std::string_view, 3> kMeterColumns = {
    DELN_TR_NOOP("deln", "Прибор"), DELN_TR_NOOP("deln", "Заводской номер"),
    DELN_TR_NOOP("deln", "Версия")};
inline constexpr std::string_view kDeviceRole = DELN_TR_NOOP("deln", "Поверяемый прибор");
inline constexpr std::string_view kReferenceRole = DELN_TR_NOOP("deln", "Эталонный прибор");
inline constexpr std::string_view kStandard = DELN_TR_NOOP("deln", "Эталон");
inline constexpr std::string_view kParameters = DELN_TR_NOOP("deln", "Параметры прибора");
// Edits typed or applied in the window and not yet written, kept apart from the meter's values.
inline constexpr std::string_view kPending = DELN_TR_NOOP("deln", "Не записано в прибор");
inline constexpr std::array<std::string_view, 3> kPendingColumns = {
    DELN_TR_NOOP("deln", "Параметр"), DELN_TR_NOOP("deln", "В приборе"),
    DELN_TR_NOOP("deln", "Не записано")};
inline constexpr std::string_view kComposition = DELN_TR_NOOP("deln", "Состав газа, %");
inline constexpr std::string_view kPoints = DELN_TR_NOOP("deln", "Точки калибровки");
inline constexpr std::string_view kPermittedError = kPermittedErrorCaption;
inline constexpr std::string_view kNoPermittedError = DELN_TR_NOOP("deln", "не задана");
inline constexpr std::string_view kCorrection =
    DELN_TR_NOOP("deln", "Коррекция коэффициента скорости");
inline constexpr std::string_view kChart = DELN_TR_NOOP("deln", "График калибровки");
// How the points were taken and judged.
inline constexpr std::string_view kConditions = DELN_TR_NOOP("deln", "Условия калибровки");
inline constexpr std::string_view kRule = DELN_TR_NOOP("deln", "Правило принятия решения");
inline constexpr std::string_view kNotStated = DELN_TR_NOOP("deln", "не задана");
// The two runs around an adjustment, and the verdict the record stands on.
inline constexpr std::string_view kAsFound = DELN_TR_NOOP("deln", "Калибровка до регулировки");
inline constexpr std::string_view kAsLeft = DELN_TR_NOOP("deln", "Калибровка после регулировки");
inline constexpr std::string_view kFinalVerdict = DELN_TR_NOOP("deln", "Итоговое заключение");
// The uncertainty budget of each point's deviation, in percent.
inline constexpr std::string_view kBudget = DELN_TR_NOOP("deln", "Неопределённость отклонения, %");
inline constexpr std::array<std::string_view, 9> kBudgetColumns = {
    DELN_TR_NOOP("deln", "Точка"),
    DELN_TR_NOOP("deln", "Эталон, a/√3"),
    DELN_TR_NOOP("deln", "Повторяемость эталона, s/√n"),
    DELN_TR_NOOP("deln", "Повторяемость прибора, s/√n"),
    DELN_TR_NOOP("deln", "Разрешение эталона"),
    DELN_TR_NOOP("deln", "Разрешение прибора"),
    DELN_TR_NOOP("deln", "Суммарная u"),
    DELN_TR_NOOP("deln", "k"),
    DELN_TR_NOOP("deln", "U")};
// Lines the engineer fills in by hand, at the end of the record.
inline constexpr std::array<std::string_view, 3> kSignatureLines = {
    DELN_TR_NOOP("deln", "Калибровку выполнил"), DELN_TR_NOOP("deln", "Дата"),
    DELN_TR_NOOP("deln", "Подпись")};
}  // namespace report_text

inline constexpr std::string_view kReportTitle = report_text::kTitle;

struct ReportMeter {
    std::string role;  // report_text::kDeviceRole or kReferenceRole
    std::uint16_t serialNumber = 0;
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
};

// A parameter whose edit waits to be written: what the meter holds and what would replace it.
struct PendingReportRow {
    std::string name;        // the parameter's row name, a marked text
    std::string meterValue;  // ReportValueText of the meter's value; the placeholder when not read
    std::string pendingValue;  // ReportValueText of the value as typed or applied
};

// A point's budget as the report prints it, in kBudgetColumns order; empty but for the number
// where there is none.
using BudgetRow = std::array<std::string, report_text::kBudgetColumns.size()>;

// A run of five points: its table, the verdict under it and each point's budget.
struct ReportRun {
    std::array<CalibrationRow, kPointsPerCalibration> points{};
    std::string verdict;  // empty without a limit
    std::array<BudgetRow, kPointsPerCalibration> budget{};

    // Whether some point has a budget to print.
    bool HasBudget() const;
};

struct CalibrationReport {
    std::string dateTime;
    std::vector<ReportMeter> meters;
    MarkedText standard;  // the reference meter as the standard used (StandardText)
    // The values the meter last reported, never a pending edit: the record is signed for what
    // the meter holds. Edits not yet written go to `pending`.
    std::vector<std::pair<std::string, std::string>> parameters;   // name, ReportValueText
    std::vector<PendingReportRow> pending;                         // none when all are written
    std::vector<std::pair<std::string, std::string>> composition;  // name, ReportValueText
    // Filled by SetReportCalibration.
    std::string permittedError;  // shortest decimal; empty when none is set
    std::array<CalibrationRow, kPointsPerCalibration> points{};
    std::string verdict;               // the line under the table; empty without a limit
    std::string suggestedCoefficient;  // shortest decimal; empty when there is none
    MarkedText noSuggestion;           // the line saying why there is none (SuggestionText)
    std::array<CorrectionRow, kPointsPerCalibration> corrected{};
    std::string correctedVerdict;  // empty without a limit
    // Filled by SetReportConditions: name and value, the rule first.
    std::vector<std::pair<std::string, std::string>> conditions;
    // Each point's budget of the run above (SetReportCalibration); none without a budget.
    std::array<BudgetRow, kPointsPerCalibration> budget{};
    // The run before the adjustment, when the points above were taken after it.
    std::optional<ReportRun> asFound;

    // The points above as a run.
    ReportRun CurrentRun() const { return {points, verdict, budget}; }
};

// "ДЕЛН4.020-Ex №" serial ", версия " major.minor.
inline constexpr const char* kStandardText = DELN_TR_NOOP("deln", "ДЕЛН4.020-Ex №%1, версия %2");
MarkedText StandardText(const DeviceData& reference);

// "major.minor" in plain decimal.
std::string VersionText(const ReportMeter& meter);

// Every marked pattern of calib/ that takes arguments; each needs its translation.
inline constexpr std::array<const char*, 7> kCalibTextPatterns = {
    kStandardText,          kSuggestionText,
    kNoSuggestionText,      capture_text::kNotSettled,
    capture_text::kWaiting, capture_text::kCollecting,
    capture_text::kGaveUp};

// A parameter or composition cell as the report prints it: a text that is the float-to-text
// form of a single-precision value becomes the shortest decimal that reads back as that value
// ("1,01300001144409" → "1,013"); any other text (a placeholder, an edit, a whole number
// beyond single precision) stays as it is.
std::string ReportValueText(std::string_view cell, std::string_view separator);

// The calibration part of the report: the permitted error, the shown texts of the point table,
// the verdicts, each point's budget and the suggestion with its corrected deviations.
using PointBudgets = std::array<std::optional<UncertaintyBudget>, kPointsPerCalibration>;
void SetReportCalibration(CalibrationReport& report,
                          const std::array<PointRow, kPointsPerCalibration>& rows,
                          const CalibrationAssessment& assessment, std::string_view separator,
                          const PointBudgets& budgets = {});

// A run as the report prints it.
ReportRun ReportRunOf(const std::array<PointRow, kPointsPerCalibration>& rows,
                      const CalibrationAssessment& assessment, const PointBudgets& budgets,
                      std::string_view separator);

// Each point's budget: the contributions and u with 3 decimals, k, U with kDeviationDecimals.
std::array<BudgetRow, kPointsPerCalibration> BudgetRows(const PointBudgets& budgets,
                                                        std::string_view separator);

// The conditions of the points: the rule, the reference's stated error, the settling time and
// tolerance and the readings per point.
void SetReportConditions(CalibrationReport& report, const CaptureConditions& conditions,
                         std::string_view separator);

// The field separator that goes with a decimal separator: ';' where numbers use a comma.
char CsvFieldSeparator(std::string_view decimalSeparator);

// Gives a field of the report in the reader's language; a field it does not know comes back as
// it is.
using ReportTranslator = std::function<std::string(std::string_view)>;

// UTF-8 with a byte-order mark, CRLF line ends, fields quoted where they hold the separator, a
// quote or a line break. Lines without content (no standard, no verdict, no suggestion line)
// are left out, and so is the section of pending edits when there are none.
std::string ReportCsv(const CalibrationReport& report, std::string_view decimalSeparator,
                      const ReportTranslator& translate = {});

}  // namespace deln
