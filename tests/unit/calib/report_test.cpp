#include "calib/report.h"

#include <gtest/gtest.h>

namespace deln {
namespace {

CalibrationReport TwoPointReport() {
    CalibrationReport r;
    r.dateTime = "2026-12-16 10:30:00";
    r.meters = {{"Поверяемый прибор", 4711, 3, 2}, {"Эталонный прибор", 1207, 3, 4}};
    r.parameters = {{"Rтепловое", "100"}, {"Диаметр", "200"}};
    r.composition = {{"Воздух", "97,5"}, {"Метан", "2,5"}};
    r.points[0] = {"1", "5,5", "4,5", "5,6", "24,5", "1,82", "3,1"};
    r.points[1] = {"2", "", "", "", "", "", ""};
    for (int k = 2; k < kPointsPerCalibration; ++k) {
        r.points[static_cast<std::size_t>(k)] = {std::to_string(k + 1), "", "", "", "", "", ""};
    }
    return r;
}

TEST(ReportCsv, RussianLocaleByteForByte) {
    const std::string expected =
        "\xEF\xBB\xBF"
        "Отчёт о калибровке\r\n"
        "Дата и время;2026-12-16 10:30:00\r\n"
        "\r\n"
        "Прибор;Заводской номер;Версия\r\n"
        "Поверяемый прибор;4711;3.2\r\n"
        "Эталонный прибор;1207;3.4\r\n"
        "\r\n"
        "Параметры прибора\r\n"
        "Rтепловое;100\r\n"
        "Диаметр;200\r\n"
        "\r\n"
        "Состав газа, %\r\n"
        "Воздух;97,5\r\n"
        "Метан;2,5\r\n"
        "\r\n"
        "Точки калибровки\r\n"
        "Точка;Эталон, м/с;Перегрев эталона, °C;Прибор, м/с;Температура датчика, °C;"
        "Отклонение, %;Модель, м/с\r\n"
        "1;5,5;4,5;5,6;24,5;1,82;3,1\r\n"
        "2;;;;;;\r\n"
        "3;;;;;;\r\n"
        "4;;;;;;\r\n"
        "5;;;;;;\r\n";
    EXPECT_EQ(ReportCsv(TwoPointReport(), ","), expected);
}

// With a point as decimal separator the fields are split by commas, so texts holding one are
// quoted, and a quote inside is doubled.
TEST(ReportCsv, QuotingWithCommaSeparatedFields) {
    CalibrationReport r = TwoPointReport();
    r.parameters = {{"A", "1.25"}, {"Имя, с запятой", "\"x\""}};
    const std::string csv = ReportCsv(r, ".");
    EXPECT_NE(csv.find("\r\nA,1.25\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n\"Имя, с запятой\",\"\"\"x\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\"Эталон, м/с\",\"Перегрев эталона, °C\""), std::string::npos);
    EXPECT_EQ(CsvFieldSeparator(","), ';');
    EXPECT_EQ(CsvFieldSeparator("."), ',');
}

}  // namespace
}  // namespace deln
