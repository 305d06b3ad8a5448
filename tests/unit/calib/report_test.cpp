/*
 * Holds the CSV calibration report to exact bytes, section order and quoting. The ReportCsv tests
 * start from a record, the sparse TwoPointReport or test::WorkedReport, change the fields they are
 * about, render it with a decimal separator, then compare the whole string or search it for
 * fragments. Table cells and verdicts are already text inside the record, so a test that fills it
 * through PointTable, SetReportCalibration or SetReportConditions passes the same separator there
 * as to ReportCsv. Two further tests cover ReportValueText and StandardText, whose results
 * WorkedReport stores in the record.
 */
#include "calib/report.h"

#include <gtest/gtest.h>

#include "worked_report.h"

namespace deln {
namespace {

// A minimal record: one filled point, four that carry just their number, and no standard,
// conditions, budget or verdict. Tests add what they need, so a section that turns up unasked
// shows as a difference.
CalibrationReport TwoPointReport() {
    CalibrationReport r;
    r.dateTime = "2026-12-16 10:30:00";
    r.meters = {{"Поверяемый прибор", 4711, 3, 2}, {"Эталонный прибор", 1207, 3, 4}};
    r.parameters = {{"Rтепловое", "100"}, {"Диаметр", "200"}};
    r.composition = {{"Воздух", "97,5"}, {"Метан", "2,5"}};
    // Eight of the nine cells are given; the verdict stays empty, which is why the expected row
    // ends in a semicolon. The empty seventh cell is U.
    r.points[0] = {"1", "5,5", "4,5", "5,6", "24,5", "1,82", "", "3,1"};
    r.points[1] = {"2", "", "", "", "", "", ""};
    // Points without data still print a row with their number, so points 3 to 5 are numbered here:
    // index 2 becomes "3".
    for (int k = 2; k < kPointsPerCalibration; ++k) {
        r.points[static_cast<std::size_t>(k)] = {std::to_string(k + 1), "", "", "", "", "", ""};
    }
    return r;
}

TEST(ReportCsv, RussianLocaleByteForByte) {
    // The text opens with the UTF-8 byte order mark and ends each line with CR LF. With a decimal
    // comma the fields are split by semicolons. The record has no standard, so no "Эталон" line
    // follows the meters, and without a verdict or a suggestion the five rows lead straight to the
    // signature lines.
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
        "Допускаемая погрешность, %;не задана\r\n"
        "Точка;Эталон, м/с;Перегрев эталона, °C;Прибор, м/с;Температура датчика, °C;"
        "Отклонение, %;U, %;Модель, м/с;Вывод\r\n"
        "1;5,5;4,5;5,6;24,5;1,82;;3,1;\r\n"
        "2;;;;;;;;\r\n"
        "3;;;;;;;;\r\n"
        "4;;;;;;;;\r\n"
        "5;;;;;;;;\r\n"
        "\r\n"
        "Калибровку выполнил;\r\n"
        "Дата;\r\n"
        "Подпись;\r\n";
    EXPECT_EQ(ReportCsv(TwoPointReport(), ","), expected);
}

// The worked report: the standard, values as the meter's floats, the permitted error, the
// verdicts, the suggested coefficient with the deviations it would leave.
TEST(ReportCsv, WorkedReportByteForByte) {
    // Point 1 traced: (1 - 1.0625) / 1.0625 is -5.88 %, outside the permitted 2 %. The suggested
    // coefficient scales the device speed by 1.3039773 / 1.25 = 1.04318, and 1.04318 / 1.0625
    // leaves -1.82 %, which passes. Point 2 has the same ratio of speeds, hence the same two
    // deviations. Exact halves round to the even digit: 1.0625 prints as 1,062 but 4.1875 as
    // 4,188.
    const std::string expected =
        "\xEF\xBB\xBF"
        "Отчёт о калибровке\r\n"
        "Дата и время;2026-12-16 10:30:00\r\n"
        "\r\n"
        "Прибор;Заводской номер;Версия\r\n"
        "Поверяемый прибор;4711;3.2\r\n"
        "Эталонный прибор;1207;3.4\r\n"
        "Эталон;ДЕЛН4.020-Ex №1207, версия 3.4\r\n"
        "\r\n"
        "Параметры прибора\r\n"
        "Rтепловое;100\r\n"
        "Давление;1,013\r\n"
        "Коеф скорости;1,25\r\n"
        "Уров сброса;Неизвестно\r\n"
        "\r\n"
        "Состав газа, %\r\n"
        "Метан;97,5\r\n"
        "Азот;2,5\r\n"
        "\r\n"
        "Точки калибровки\r\n"
        "Допускаемая погрешность, %;2\r\n"
        "Точка;Эталон, м/с;Перегрев эталона, °C;Прибор, м/с;Температура датчика, °C;"
        "Отклонение, %;U, %;Модель, м/с;Вывод\r\n"
        "1;1,062;6,08;1,000;26,08;-5,88;;0,856;не годен\r\n"
        "2;2,125;5,50;2,000;25,50;-5,88;;1,712;не годен\r\n"
        "3;3,125;4,96;3,000;24,96;-4,00;;2,568;не годен\r\n"
        "4;4,188;4,50;4,000;24,50;-4,48;;3,424;не годен\r\n"
        "5;5,188;4,12;5,000;24,12;-3,61;;4,280;не годен\r\n"
        "Прибор не годен\r\n"
        "\r\n"
        "Коррекция коэффициента скорости\r\n"
        "Предлагаемый коэффициент скорости;1,3039773\r\n"
        "Точка;Отклонение после коррекции, %;Вывод\r\n"
        "1;-1,82;годен\r\n"
        "2;-1,82;годен\r\n"
        "3;0,15;годен\r\n"
        "4;-0,35;годен\r\n"
        "5;0,55;годен\r\n"
        "После коррекции: прибор годен\r\n"
        "\r\n"
        "Калибровку выполнил;\r\n"
        "Дата;\r\n"
        "Подпись;\r\n";
    EXPECT_EQ(ReportCsv(test::WorkedReport(), ","), expected);
}

// Without a suggestion the correction section is the line saying why; without a limit the
// verdict columns and lines are empty.
TEST(ReportCsv, NoSuggestionNoLimit) {
    // With zero speeds but both capture counts at 5, the measured columns print zeros while the
    // deviation stays empty, because there is no reference speed to divide by.
    CalPoints points{};
    CalibrationReport r = TwoPointReport();
    const std::array<std::optional<double>, kPointsPerCalibration> model{};
    // The table and the assessment are built from the same points, counts and limit; otherwise the
    // rows and the correction section would describe different calibrations. The coefficient 0 is
    // what gives the reason "не считан из прибора".
    SetReportCalibration(r, PointTable(points, 5, 5, model, std::nullopt, ","),
                         AssessCalibration(points, 5, 5, 0, std::nullopt), ",");
    const std::string csv = ReportCsv(r, ",");
    EXPECT_NE(csv.find("\r\nДопускаемая погрешность, %;не задана\r\n"), std::string::npos);
    // The fragment runs unbroken from the fifth row to the signature lines, so it also proves that
    // no verdict line stands between the table and the correction section.
    EXPECT_NE(csv.find("\r\n5;0,000;0,00;0,000;0,00;;;;\r\n\r\n"
                       "Коррекция коэффициента скорости\r\n"
                       "Коэффициент скорости не предлагается: коэффициент не считан из прибора\r\n"
                       "\r\nКалибровку выполнил;"),
              std::string::npos)
        << csv;
    // Both verdicts are searched for, since "Прибор годен" is not a substring of "Прибор не
    // годен".
    EXPECT_EQ(csv.find("Прибор годен"), std::string::npos);
    EXPECT_EQ(csv.find("Прибор не годен"), std::string::npos);
    EXPECT_EQ(csv.find("Отклонение после коррекции"), std::string::npos);
}

// The conditions, each point's budget, and both runs around an adjustment with the final
// verdict: the one after it.
TEST(ReportCsv, ConditionsBudgetAndBothRuns) {
    CalibrationReport r = TwoPointReport();
    CaptureConditions conditions;
    conditions.settlingTime = 10;
    conditions.settlingTolerance = 0.5;
    conditions.readings = 4;
    conditions.referenceError = 0.5;
    conditions.rule = DecisionRule::kGuardBand;
    SetReportConditions(r, conditions, ",");
    PointBudgets budgets{};
    // Worked in percent of each mean: 0.5 / √3 = 0.289 for the reference; 0.01 / √4 / 5 and 0.0102
    // / √4 / 5.1 are both 0.100; a resolution of 0.001 gives 0.001 / (2√3) / 5 = 0.006. The root
    // of the sum of squares is 0.322, and doubled with k = 2 it gives U = 0.64.
    budgets[0] = BudgetOf({0.5, ReadingStats{5, 0.01, 4}, ReadingStats{5.1, 0.0102, 4}, 0.001});
    r.budget = BudgetRows(budgets, ",");
    r.verdict = "Прибор годен";
    // Taken after the budget is set, so both runs carry the same table and budget and differ in
    // the verdict alone. Changing the verdict of this object leaves the one in r as it was.
    ReportRun before = r.CurrentRun();
    before.verdict = "Прибор не годен";
    // Setting asFound is what turns the report into two runs with headings and a final verdict;
    // the plain record below leaves it unset and gets neither.
    r.asFound = before;
    const std::string csv = ReportCsv(r, ",");
    const std::string budget =
        "Неопределённость отклонения, %\r\n"
        "Точка;Эталон, a/√3;Повторяемость эталона, s/√n;Повторяемость прибора, s/√n;"
        "Разрешение эталона;Разрешение прибора;Суммарная u;k;U\r\n"
        "1;0,289;0,100;0,100;0,006;0,006;0,322;2;0,64\r\n"
        "2;;;;;;;;\r\n";
    // Ending the fragment on the points heading proves that no run heading comes between the
    // conditions and the table.
    const std::string expected =
        "Условия калибровки\r\n"
        "Правило принятия решения;с защитной полосой\r\n"
        "Погрешность эталона, %;0,5\r\n"
        "Время установления, с;10\r\n"
        "Допуск установления, %;0,5\r\n"
        "Отсчётов в точке;4\r\n"
        "\r\n"
        "Точки калибровки\r\n";
    EXPECT_NE(csv.find(expected), std::string::npos) << csv;
    const std::size_t found = csv.find("Калибровка до регулировки\r\n");
    const std::size_t left = csv.find("Калибровка после регулировки\r\n");
    // The order of the headings means something only once both are found, so a missing one ends
    // the test here.
    ASSERT_NE(found, std::string::npos) << csv;
    ASSERT_NE(left, std::string::npos) << csv;
    EXPECT_LT(found, left);
    EXPECT_LT(found, csv.find("Прибор не годен\r\n" + budget));
    EXPECT_GT(csv.find("Прибор годен\r\n" + budget), left);
    // The final verdict is the record's own, not the one stored in asFound.
    EXPECT_NE(csv.find("Итоговое заключение;Прибор годен\r\n"), std::string::npos);

    // Without a reference error the budget is not stated; a single run has no run headings.
    CalibrationReport plain = TwoPointReport();
    // Default conditions have no reference error and the simple acceptance rule.
    SetReportConditions(plain, CaptureConditions{}, ",");
    const std::string single = ReportCsv(plain, ",");
    EXPECT_NE(single.find("Правило принятия решения;простое принятие\r\n"
                          "Погрешность эталона, %;не задана\r\n"),
              std::string::npos);
    EXPECT_EQ(single.find("Неопределённость"), std::string::npos);
    EXPECT_EQ(single.find("регулировки"), std::string::npos);
    EXPECT_EQ(single.find("Итоговое заключение"), std::string::npos);
}

// Only a text that is the whole float-to-text form of a float is shortened.
TEST(ReportValueText, ShortestForTheMetersFloats) {
    struct Case {
        const char* cell;
        const char* separator;
        const char* text;
    };
    // A float widened to double prints with up to 15 digits, so 1.013 arrives as 1,01300001144409;
    // the result is the shortest text that reads back as the same float. 16777217 is 2^24 + 1,
    // which a float cannot hold, so shortening it through a float would change the number. Texts
    // that are not such a form come back untouched.
    const Case cases[] = {
        {"1,01300001144409", ",", "1,013"},
        {"0,100000001490116", ",", "0,1"},
        {"1.01300001144409", ".", "1.013"},
        {"100", ",", "100"},
        {"-2,5", ",", "-2,5"},
        {"9,99999974737875e-06", ",", "1e-05"},         // 0.00001f
        {"16777217", ",", "16777217"},                  // a whole number beyond single precision
        {"1,0130", ",", "1,0130"},                      // typed, not as the meter's value shows
        {"1.01300001144409", ",", "1.01300001144409"},  // the other separator
        {"Неизвестно", ",", "Неизвестно"},
        {"0%", ",", "0%"},
        {"", ",", ""},
        {"-0", ",", "-0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportValueText(c.cell, c.separator), c.text) << c.cell;
    }
}

TEST(StandardText, ReferenceIdentity) {
    // An unread reference still yields a full sentence, with zeros in place of blanks.
    DeviceData reference;
    EXPECT_EQ(StandardText(reference).Compose(), "ДЕЛН4.020-Ex №0, версия 0.0");
    reference.serialNumber = 65535;
    reference.versionMajor = 255;
    reference.versionMinor = 7;
    EXPECT_EQ(StandardText(reference).Compose(), "ДЕЛН4.020-Ex №65535, версия 255.7");
}

// With a point as decimal separator the fields are split by commas, so texts holding one are
// quoted, and a quote inside is doubled.
TEST(ReportCsv, QuotingWithCommaSeparatedFields) {
    CalibrationReport r = TwoPointReport();
    // The value "x" comes out with three quotes on each side: one encloses the field and the other
    // two are the doubled quote of the text. 1.25 needs none, as the point is not the field
    // separator here.
    r.parameters = {{"A", "1.25"}, {"Имя, с запятой", "\"x\""}};
    const std::string csv = ReportCsv(r, ".");
    EXPECT_NE(csv.find("\r\nA,1.25\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n\"Имя, с запятой\",\"\"\"x\"\"\"\r\n"), std::string::npos);
    // Column titles go through the same quoting, because their units follow a comma.
    EXPECT_NE(csv.find("\"Эталон, м/с\",\"Перегрев эталона, °C\""), std::string::npos);
    EXPECT_EQ(CsvFieldSeparator(","), ';');
    EXPECT_EQ(CsvFieldSeparator("."), ',');
}

// The pending edits come as a section of their own between the parameters and the composition;
// the rest of the record is as without them.
TEST(ReportCsv, PendingSectionAfterParameters) {
    CalibrationReport r = test::WorkedReport();
    const std::string without = ReportCsv(r, ",");
    r.pending = test::TwoPendingEdits();
    const std::string with = ReportCsv(r, ",");
    const std::string section =
        "Не записано в прибор\r\n"
        "Параметр;В приборе;Не записано\r\n"
        "Коеф скорости;1,25;1,3\r\n"
        "Диаметр;Неизвестно;150\r\n"
        "\r\n";
    // The last parameter and its blank line anchor the search, so the section must follow the
    // parameters directly.
    const std::string around = "Уров сброса;Неизвестно\r\n\r\n";
    const std::size_t at = with.find(around + section + "Состав газа, %\r\n");
    // The offset is used to cut the string below, so the test cannot go on without it.
    ASSERT_NE(at, std::string::npos) << with;
    // Cutting the section out, its closing blank line included, must give back the report without
    // pending edits byte for byte.
    EXPECT_EQ(with.substr(0, at + around.size()) + with.substr(at + around.size() + section.size()),
              without);
    EXPECT_EQ(without.find("Не записано"), std::string::npos);
}

TEST(ReportCsv, PendingQuotedWithCommaSeparatedFields) {
    CalibrationReport r = TwoPointReport();
    r.pending = {{"Имя, с запятой", "1.25", "\"x\""}};
    EXPECT_NE(ReportCsv(r, ".").find("\r\nПараметр,В приборе,Не записано\r\n"
                                     "\"Имя, с запятой\",1.25,\"\"\"x\"\"\"\r\n\r\n"),
              std::string::npos);
}

// The section's heading, titles, names and the placeholder are in the reader's language; the
// values pass through as the translator gives them back.
TEST(ReportCsv, PendingTranslated) {
    CalibrationReport r = TwoPointReport();
    r.pending = test::TwoPendingEdits();
    // "Диаметр" is translated in the parameters as well as in the pending rows, because the
    // translator matches whole texts wherever they occur. Texts it does not know come back
    // unchanged.
    EXPECT_NE(ReportCsv(r, ",", test::PendingInEnglish)
                  .find("\r\nDiameter;200\r\n\r\n"
                        "Not written to the device\r\n"
                        "Parameter;In device;Not written\r\n"
                        "Speed coef;1,25;1,3\r\n"
                        "Diameter;Unknown;150\r\n\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace deln
