// deln-cli's tables: columns as wide as their widest cell counted in characters, so that
// Cyrillic lines up with Latin.

#include <gtest/gtest.h>

#include "cli/table.h"

namespace deln::cli {
namespace {

TEST(TextWidth, CountsCharactersNotBytes) {
    EXPECT_EQ(TextWidth(""), 0u);
    EXPECT_EQ(TextWidth("4711"), 4u);
    EXPECT_EQ(TextWidth("Номер"), 5u);
    EXPECT_EQ(TextWidth("Rтепловое"), 9u);
    // Eight characters but thirteen bytes: м, ³ and ч take two bytes each in UTF-8 and → takes
    // three, so a column sized by bytes would come out five blanks too wide.
    EXPECT_EQ(TextWidth("м³/ч → 5"), 8u);
}

TEST(FormatTable, Layouts) {
    struct Case {
        const char* what;
        Table table;
        std::string text;
    };
    // Columns stand two blanks apart and the last one is not padded, so no line ends in blanks. In
    // the first case the second column is 15 wide because of its heading, so 4711 is followed by
    // 11 blanks of padding and 2 of gap. An empty heading drops the line of dashes as well, and a
    // short row simply ends early.
    const Case cases[] = {
        {"Cyrillic heading wider than its cells",
         {{"Номер", "Заводской номер", "Версия"}, {{"3", "4711", "3.2"}, {"12", "4713", "3.2"}}},
         "Номер  Заводской номер  Версия\n"
         "-----  ---------------  ------\n"
         "3      4711             3.2\n"
         "12     4713             3.2\n"},
        {"a cell wider than its heading",
         {{"Регистр", "Кадр"}, {{"9", "FF FF 56 41"}, {"124", "FF"}}},
         "Регистр  Кадр\n"
         "-------  -----------\n"
         "9        FF FF 56 41\n"
         "124      FF\n"},
        {"an empty last cell leaves no blanks",
         {{"Номер", "Итог", "Подробности"}, {{"3", "записан", ""}, {"5", "нет ответа", "молчит"}}},
         "Номер  Итог        Подробности\n"
         "-----  ----------  -----------\n"
         "3      записан\n"
         "5      нет ответа  молчит\n"},
        {"a short row", {{"A", "B"}, {{"x"}}}, "A  B\n-  -\nx\n"},
        {"no heading", {{}, {{"Диаметр", "200"}, {"N", "0.55"}}}, "Диаметр  200\nN        0.55\n"},
        {"no rows", {{"Номер"}, {}}, "Номер\n-----\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTable(c.table), c.text) << c.what;
    }
}

}  // namespace
}  // namespace deln::cli
