#include "calib/report.h"

#include "calib/captions.h"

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
    explicit CsvWriter(char separator) : separator_(separator) {}

    template <typename... Fields>
    void row(const Fields&... fields) {
        bool first = true;
        ((text_ +=
          (first ? "" : std::string(1, separator_)) + Field(std::string_view(fields), separator_),
          first = false),
         ...);
        text_ += "\r\n";
    }

    template <typename Container>
    void rowOf(const Container& fields) {
        bool first = true;
        for (const auto& f : fields) {
            text_ += (first ? "" : std::string(1, separator_)) + Field(f, separator_);
            first = false;
        }
        text_ += "\r\n";
    }

    std::string take() { return std::move(text_); }

  private:
    char separator_;
    std::string text_;
};

}  // namespace

char CsvFieldSeparator(std::string_view decimalSeparator) {
    return decimalSeparator == "," ? ';' : ',';
}

std::string ReportCsv(const CalibrationReport& report, std::string_view decimalSeparator) {
    CsvWriter csv(CsvFieldSeparator(decimalSeparator));
    csv.row(kReportTitle);
    csv.row("Дата и время", report.dateTime);
    csv.row("");
    csv.row("Прибор", "Заводской номер", "Версия");
    for (const ReportMeter& m : report.meters) {
        csv.row(m.role, std::to_string(m.serialNumber),
                std::to_string(m.versionMajor) + "." + std::to_string(m.versionMinor));
    }
    csv.row("");
    csv.row("Параметры прибора");
    for (const auto& [name, value] : report.parameters) {
        csv.row(name, value);
    }
    csv.row("");
    csv.row("Состав газа, %");
    for (const auto& [name, value] : report.composition) {
        csv.row(name, value);
    }
    csv.row("");
    csv.row("Точки калибровки");
    csv.rowOf(kCalibrationColumns);
    for (const CalibrationRow& r : report.points) {
        csv.rowOf(r);
    }
    return "\xEF\xBB\xBF" + csv.take();
}

}  // namespace deln
