/*
 * Checks the HTML page that ReportHtml builds from a CalibrationReport. One test compares a
 * complete sample page byte for byte; the others change a report and search the page for
 * fragments, covering escaping, the page break, the section of unwritten edits and its
 * translation. The sample report, the pending edits and the English translation come from
 * worked_report.h, so a change there can require new expected text here. The last test checks the
 * escaping function by itself.
 */
#include "calib/report_html.h"

#include <gtest/gtest.h>

#include "worked_report.h"

namespace deln {
namespace {

// Compares the whole page, so any change to wording, markup, order or spacing has to be repeated
// in the expected text. The chart appears as an image name, deln-report-chart, and the page
// carries no image data itself. An empty value still gets its cell, as the U column shows, which
// keeps the later columns under their headings.
TEST(ReportHtml, WorkedReportByteForByte) {
    // The figures hang together and can be worked by hand. Point 1 has a reference of 1.0625,
    // shown as 1,062, and a device value of 1, so the deviation is (1 - 1.0625) / 1.0625 = -5.88
    // %, outside the 2 % allowed. The suggested coefficient fits 1.25 times 57.375 / 55, the sum
    // of device times reference over the sum of device squared, which is 1.3039773. Scaling the
    // device value by 1.3039773 / 1.25 gives 1.0432 and a deviation of -1.82 %, which passes.
    const std::string expected =
        "<html><body>\n"
        "<h2>Отчёт о калибровке</h2>\n"
        "<p>Дата и время: 2026-12-16 10:30:00</p>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr><th>Прибор</th><th>Заводской номер</th><th>Версия</th></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">Поверяемый прибор</td><td "
        "align=\"center\" style=\"white-space: nowrap\">4711</td><td "
        "align=\"center\" style=\"white-space: nowrap\">3.2</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">Эталонный прибор</td><td "
        "align=\"center\" style=\"white-space: nowrap\">1207</td><td "
        "align=\"center\" style=\"white-space: nowrap\">3.4</td></tr>\n"
        "</table>\n"
        "<p>Эталон: ДЕЛН4.020-Ex №1207, версия 3.4</p>\n"
        "<table cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"top\">\n"
        "<h3>Параметры прибора</h3>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr><td style=\"white-space: nowrap\">Rтепловое</td><td align=\"right\" "
        "style=\"white-space: nowrap\">100</td></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Давление</td><td align=\"right\" "
        "style=\"white-space: nowrap\">1,013</td></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Коеф скорости</td><td align=\"right\" "
        "style=\"white-space: nowrap\">1,25</td></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Уров сброса</td><td align=\"right\" "
        "style=\"white-space: nowrap\">Неизвестно</td></tr>\n"
        "</table>\n"
        "</td><td width=\"24\"></td><td valign=\"top\">\n"
        "<h3>Состав газа, %</h3>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr><td style=\"white-space: nowrap\">Метан</td><td align=\"right\" style=\"white-space: "
        "nowrap\">97,5</td></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Азот</td><td align=\"right\" style=\"white-space: "
        "nowrap\">2,5</td></tr>\n"
        "</table>\n"
        "</td></tr></table>\n"
        "<h3>Точки калибровки</h3>\n"
        "<p>Допускаемая погрешность, %: 2</p>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">\n"
        "<tr><th>Точка</th><th>Эталон, м/с</th><th>Перегрев эталона, °C</th><th>Прибор, "
        "м/с</th><th>Температура датчика, °C</th><th>Отклонение, %</th><th>U, %</th><th>Модель, "
        "м/с</th><th>Вывод</th></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">1</td><td align=\"center\" "
        "style=\"white-space: nowrap\">1,062</td><td "
        "align=\"center\" style=\"white-space: nowrap\">6,08</td><td align=\"center\" "
        "style=\"white-space: nowrap\">1,000</td><td "
        "align=\"center\" style=\"white-space: nowrap\">26,08</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-5,88</td><td align=\"center\" style=\"white-space: "
        "nowrap\"></td><td "
        "align=\"center\" style=\"white-space: nowrap\">0,856</td><td align=\"center\" "
        "style=\"white-space: nowrap\">не годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">2</td><td align=\"center\" "
        "style=\"white-space: nowrap\">2,125</td><td "
        "align=\"center\" style=\"white-space: nowrap\">5,50</td><td align=\"center\" "
        "style=\"white-space: nowrap\">2,000</td><td "
        "align=\"center\" style=\"white-space: nowrap\">25,50</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-5,88</td><td align=\"center\" style=\"white-space: "
        "nowrap\"></td><td "
        "align=\"center\" style=\"white-space: nowrap\">1,712</td><td align=\"center\" "
        "style=\"white-space: nowrap\">не годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">3</td><td align=\"center\" "
        "style=\"white-space: nowrap\">3,125</td><td "
        "align=\"center\" style=\"white-space: nowrap\">4,96</td><td align=\"center\" "
        "style=\"white-space: nowrap\">3,000</td><td "
        "align=\"center\" style=\"white-space: nowrap\">24,96</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-4,00</td><td align=\"center\" style=\"white-space: "
        "nowrap\"></td><td "
        "align=\"center\" style=\"white-space: nowrap\">2,568</td><td align=\"center\" "
        "style=\"white-space: nowrap\">не годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">4</td><td align=\"center\" "
        "style=\"white-space: nowrap\">4,188</td><td "
        "align=\"center\" style=\"white-space: nowrap\">4,50</td><td align=\"center\" "
        "style=\"white-space: nowrap\">4,000</td><td "
        "align=\"center\" style=\"white-space: nowrap\">24,50</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-4,48</td><td align=\"center\" style=\"white-space: "
        "nowrap\"></td><td "
        "align=\"center\" style=\"white-space: nowrap\">3,424</td><td align=\"center\" "
        "style=\"white-space: nowrap\">не годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">5</td><td align=\"center\" "
        "style=\"white-space: nowrap\">5,188</td><td "
        "align=\"center\" style=\"white-space: nowrap\">4,12</td><td align=\"center\" "
        "style=\"white-space: nowrap\">5,000</td><td "
        "align=\"center\" style=\"white-space: nowrap\">24,12</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-3,61</td><td align=\"center\" style=\"white-space: "
        "nowrap\"></td><td "
        "align=\"center\" style=\"white-space: nowrap\">4,280</td><td align=\"center\" "
        "style=\"white-space: nowrap\">не годен</td></tr>\n"
        "</table>\n"
        "<p><b>Прибор не годен</b></p>\n"
        "<h3 style=\"page-break-before: always\">Коррекция коэффициента скорости</h3>\n"
        "<p>Предлагаемый коэффициент скорости: 1,3039773</p>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr><th>Точка</th><th>Отклонение после коррекции, %</th><th>Вывод</th></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">1</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-1,82</td><td "
        "align=\"center\" style=\"white-space: nowrap\">годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">2</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-1,82</td><td "
        "align=\"center\" style=\"white-space: nowrap\">годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">3</td><td align=\"center\" "
        "style=\"white-space: nowrap\">0,15</td><td "
        "align=\"center\" style=\"white-space: nowrap\">годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">4</td><td align=\"center\" "
        "style=\"white-space: nowrap\">-0,35</td><td "
        "align=\"center\" style=\"white-space: nowrap\">годен</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space: nowrap\">5</td><td align=\"center\" "
        "style=\"white-space: nowrap\">0,55</td><td "
        "align=\"center\" style=\"white-space: nowrap\">годен</td></tr>\n"
        "</table>\n"
        "<p><b>После коррекции: прибор годен</b></p>\n"
        "<h3>График калибровки</h3>\n"
        "<p><img src=\"deln-report-chart\" width=\"640\" height=\"400\"></p>\n"
        "<p>Калибровку выполнил: ______________________________</p>\n"
        "<p>Дата: ______________________________</p>\n"
        "<p>Подпись: ______________________________</p>\n"
        "</body></html>\n";
    // No translation is passed, so the fixed headings and labels come out in Russian.
    EXPECT_EQ(ReportHtml(test::WorkedReport()), expected);
}

// Puts markup characters into one field of each kind and looks for the escaped form in the page. A
// new text field in the report needs a row here too.
TEST(ReportHtml, EscapesEveryText) {
    CalibrationReport r;
    r.dateTime = "<now>";
    r.meters = {{"A & B", 1, 2, 3}};
    // The special characters sit in the argument and not in the pattern, so this shows that text
    // filled in for %1 is escaped as well.
    r.standard = {"%1", {"\"x\""}};
    r.parameters = {{"<p>", "'1'"}};
    // Text that already looks escaped must be escaped again, giving &amp;amp;, or the reader would
    // see a bare ampersand instead of what the field holds.
    r.composition = {{"&amp;", "<"}};
    // Only the first and last cells are filled, so both ends of the row are covered while the
    // cells between stay empty.
    r.points[0] = {"<1>", "", "", "", "", "", "", "&"};
    r.verdict = "<b>";
    r.noSuggestion = {"%1", {"</table>"}};
    const std::string html = ReportHtml(r);
    // Several fragments include the surrounding tags, so that a match also proves the place: a
    // lone &lt; could come from many fields, but one directly between > and </td> is a cell's
    // entire content.
    for (const char* text : {"&lt;now&gt;", "A &amp; B", "&quot;x&quot;",
                             "<td style=\"white-space: nowrap\">&lt;p&gt;</td>", "&#39;1&#39;",
                             "&amp;amp;", ">&lt;</td>", "&lt;1&gt;", ">&amp;</td>",
                             "<p><b>&lt;b&gt;</b></p>", "<p>&lt;/table&gt;</p>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    // The positive matches could succeed while a raw copy stood elsewhere in the page, so the raw
    // forms are ruled out separately. The page wraps the verdict in its own bold tag, which is why
    // an unescaped verdict would appear as two bold tags in a row.
    EXPECT_EQ(html.find("<now>"), std::string::npos);
    EXPECT_EQ(html.find("<1>"), std::string::npos);
    EXPECT_EQ(html.find("<b><b>"), std::string::npos);
}

// The second page starts with the correction where the report has one, else with the chart.
TEST(ReportHtml, SecondPage) {
    const std::string breakBefore = "<h3 style=\"page-break-before: always\">";
    CalibrationReport r;
    // Returns the heading that carries the page break, or an empty string if there is none, and
    // also checks that no second break follows.
    const auto headingOnNewPage = [&](const CalibrationReport& report) {
        const std::string html = ReportHtml(report);
        const std::size_t at = html.find(breakBefore);
        // If nothing was found, at is npos and at + 1 wraps round to 0. The search then covers the
        // whole page again and finds nothing, so this check passes and the empty result makes the
        // caller's comparison fail.
        EXPECT_EQ(html.find(breakBefore, at + 1), std::string::npos) << "one page break";
        return at == std::string::npos
                   ? std::string()
                   : html.substr(at + breakBefore.size(),
                                 html.find("</h3>", at) - at - breakBefore.size());
    };
    // A default report has neither a suggestion nor a reason for its absence, so there is no
    // correction section and the chart takes the break.
    EXPECT_EQ(headingOnNewPage(r), "График калибровки");
    // A stated reason for having no suggestion is enough to give the report a correction section,
    // which then takes the break from the chart.
    r.noSuggestion = {kNoSuggestionText, {TextArg::Marked(kNoSuggestionTooFewPoints)}};
    EXPECT_EQ(headingOnNewPage(r), "Коррекция коэффициента скорости");
    EXPECT_EQ(headingOnNewPage(test::WorkedReport()), "Коррекция коэффициента скорости");
}

// The pending edits follow the parameter table in the same column, before the composition, the
// unwritten values in bold; without them the page has no such section.
TEST(ReportHtml, PendingUnderParameters) {
    CalibrationReport r = test::WorkedReport();
    // The sample report has no pending edits, which makes it the baseline: the phrase must be
    // absent before the edits are added, or finding it later would prove nothing.
    EXPECT_EQ(ReportHtml(r).find("Не записано"), std::string::npos);
    r.pending = test::TwoPendingEdits();
    const std::string html = ReportHtml(r);
    // One unbroken string running from the last parameter row to the composition heading, so a
    // single match proves the position as well as the content. The table has to close before the
    // new heading and the column has to end after the new table. Bold appears in the third cell of
    // each row, leaving the device's current value in normal weight.
    const std::string section =
        "<tr><td style=\"white-space: nowrap\">Уров сброса</td><td align=\"right\" "
        "style=\"white-space: nowrap\">Неизвестно</td></tr>\n"
        "</table>\n"
        "<h3>Не записано в прибор</h3>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr><th>Параметр</th><th>В приборе</th><th>Не записано</th></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Коеф скорости</td><td align=\"right\" "
        "style=\"white-space: nowrap\">1,25</td><td align=\"right\" style=\"white-space: "
        "nowrap; font-weight: bold\">1,3</td></tr>\n"
        "<tr><td style=\"white-space: nowrap\">Диаметр</td><td align=\"right\" "
        "style=\"white-space: nowrap\">Неизвестно</td><td align=\"right\" style=\"white-space: "
        "nowrap; font-weight: bold\">150</td></tr>\n"
        "</table>\n"
        "</td><td width=\"24\"></td><td valign=\"top\">\n"
        "<h3>Состав газа, %</h3>\n";
    // The whole page is printed on failure, since a failed search gives no hint of where the text
    // differs.
    EXPECT_NE(html.find(section), std::string::npos) << html;
}

TEST(ReportHtml, PendingTranslatedAndEscaped) {
    CalibrationReport r;
    r.pending = test::TwoPendingEdits();
    // A third edit made of markup characters joins the two translatable ones. Its texts must come
    // through the translation unchanged and still be escaped.
    r.pending.push_back({"<A>", "&", "'1'"});
    // The translation function goes in as the second argument. It has to reach the headings and
    // the parameter names, and also the value Неизвестно, which appears as Unknown.
    const std::string html = ReportHtml(r, test::PendingInEnglish);
    for (const char* text : {"<h3>Not written to the device</h3>",
                             "<tr><th>Parameter</th><th>In device</th><th>Not written</th></tr>",
                             ">Speed coef</td>", ">Diameter</td>", ">Unknown</td>",
                             ">&lt;A&gt;</td>", ">&amp;</td>", ">&#39;1&#39;</td>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    // The phrase occurs in both the section heading and the last column heading, so one search
    // shows that neither was left in Russian.
    EXPECT_EQ(html.find("Не записано"), std::string::npos);
}

TEST(HtmlEscape, Characters) {
    // The ampersands that belong to the new entities must not be escaped again: handling < before
    // & in separate passes would turn &lt; into &amp;lt;.
    EXPECT_EQ(HtmlEscape("a<b>&\"c'd"), "a&lt;b&gt;&amp;&quot;c&#39;d");
    // In UTF-8 the bytes of Cyrillic letters, the dash and the degree sign all lie above the ASCII
    // range, so none can be mistaken for a character that needs escaping.
    EXPECT_EQ(HtmlEscape("Отклонение, % — °C"), "Отклонение, % — °C");
    EXPECT_EQ(HtmlEscape(""), "");
}

}  // namespace
}  // namespace deln
