/*
 * Checks the writing of the parameter grid to the device in seven fixed steps: diameter,
 * coefficients A, B and N, lower speed limit, speed coefficient, start of the day, density, and
 * the clock with its closing request. PlanParameterStep and PlanParameterWrite turn cell texts
 * into requests and messages without sending, RunParameterWrite carries the sequence out through
 * callbacks, and ParameterWrite hands out one action at a time. The plan tests compare exact
 * payload bytes. The run tests use RunFixture, which records sends, messages and time reads in one
 * log so that their order can be checked.
 */
#include "params/param_write.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/numtext.h"
#include "link/register_table.h"
#include "tests/support/times.h"

namespace deln {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Upper bound of the rows that have no upper limit: the three coefficients and the density.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A cell holding exactly this text is skipped without a message, except by step 5, which refuses
// it. With a blank in front it is ordinary bad text and is refused.
const std::string kPlaceholder = "Неизвестно";
const std::string kDiameterMsg = "Неверно задан диаметр трубопровода";
const std::string kAMsg = "Неверно задан коэфициент \xD0\x90";  // Cyrillic capital А
const std::string kBMsg = "Неверно задан коэфициент B";         // Latin B
const std::string kNMsg = "Неверно задан коэфициент N";         // Latin N
const std::string kLowerLimitMsg = "Неверно задан нижний предел скорости";
const std::string kSpeedCoefMsg = "Неверно задан коэффициент скорости";
const std::string kDayStartMsg = "Неверно задано смещение учетных суток";
const std::string kDensityMsg = "Неверно задано значение плотности";
const std::string kClockMsg = "Неверно задано время прибора";

using test::December2024;
using test::March2004;

const Bytes kMarch2004Clock = {0x09, 0x07, 0x0E, 0x05, 0x02, 0x68, 0x05};

// Every written row valid; the rows that are never written hold text that converts to nothing,
// so reading one of them by mistake would show up as a message or a wrong payload.
ParamCells ValidGrid() {
    ParamCells c;
    c.fill("not a number");
    c[param_row::kDiameter] = "150";
    c[param_row::kSpeedCoefficient] = "2,5";
    c[param_row::kA] = "1,5";
    c[param_row::kB] = "0,25";
    c[param_row::kN] = "3";
    c[param_row::kDayStart] = "3600";
    c[param_row::kDensity] = "1,2";
    c[param_row::kLowerSpeedLimit] = "0,3";
    return c;
}

// Hand-written little-endian images of the valid grid's values.
const std::vector<WriteRequest> kValidWire = {
    {9, {0x96, 0x00}},
    {17, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x40}},
    {53, {0x9A, 0x99, 0x99, 0x3E}},
    {50, {0x00, 0x00, 0x20, 0x40}},
    {21, {0x10, 0x0E, 0x00, 0x00}},
    {20, {0x9A, 0x99, 0x99, 0x3F}},
    {25, kMarch2004Clock},
    {24, {}},
};

// Joins the requests of the steps in step order. A step that sends nothing leaves no gap, so tests
// that care which step was silent look at the outcomes themselves.
std::vector<WriteRequest> Flatten(const std::vector<StepOutcome>& outcomes) {
    std::vector<WriteRequest> wire;
    for (const StepOutcome& o : outcomes) {
        wire.insert(wire.end(), o.requests.begin(), o.requests.end());
    }
    return wire;
}

std::vector<std::string> Messages(const std::vector<StepOutcome>& outcomes) {
    std::vector<std::string> texts;
    for (const StepOutcome& o : outcomes) {
        if (o.message) {
            texts.push_back(*o.message);
        }
    }
    return texts;
}

TEST(PlanParameterWrite, ValidGridGoesOutInWireOrder) {
    const auto outcomes = PlanParameterWrite(ValidGrid(), ",", March2004());
    ASSERT_EQ(outcomes.size(), 7U);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(outcomes[i].step, i + 1);
        EXPECT_FALSE(outcomes[i].message) << "step " << i + 1;
    }
    EXPECT_EQ(Flatten(outcomes), kValidWire);
}

TEST(PlanParameterWrite, AllPlaceholdersSendOnlyTheClockAndShowOnlyTheDayStartMessage) {
    ParamCells cells;
    cells.fill(kPlaceholder);
    const auto outcomes = PlanParameterWrite(cells, ",", March2004());
    // Step 7 takes its payload from the given time and not from a cell, so an unread grid does not
    // hold it back.
    EXPECT_EQ(Flatten(outcomes), (std::vector<WriteRequest>{{25, kMarch2004Clock}, {24, {}}}));
    EXPECT_EQ(Messages(outcomes), std::vector<std::string>{kDayStartMsg});
    ASSERT_EQ(outcomes.size(), 7U);
    EXPECT_EQ(outcomes[4].message, kDayStartMsg);
}

TEST(PlanParameterWrite, SendFailureMessagesCoverStepsThreeToSevenOnly) {
    ParamCells cells;
    cells.fill(kPlaceholder);  // the send scope does not depend on what the step decided
    const auto outcomes = PlanParameterWrite(cells, ",", March2004());
    ASSERT_EQ(outcomes.size(), 7U);
    // Without a message of its own, a failed send in steps 1 and 2 ends the whole sequence; from
    // step 3 on the message is shown and the sequence continues.
    EXPECT_EQ(outcomes[0].sendFailureMessage, std::nullopt);
    EXPECT_EQ(outcomes[1].sendFailureMessage, std::nullopt);
    EXPECT_EQ(outcomes[2].sendFailureMessage, kLowerLimitMsg);
    EXPECT_EQ(outcomes[3].sendFailureMessage, kSpeedCoefMsg);
    EXPECT_EQ(outcomes[4].sendFailureMessage, kDayStartMsg);
    EXPECT_EQ(outcomes[5].sendFailureMessage, kDensityMsg);
    EXPECT_EQ(outcomes[6].sendFailureMessage, kClockMsg);
}

TEST(PlanParameterWrite, CoefficientLettersAndSpellingsAreByteExact) {
    // A's letter is the Cyrillic capital А, B's and N's are Latin; the coefficient messages
    // spell "коэфициент" with one "ф", the speed coefficient's with two.
    const auto messageFor = [](int row) {
        ParamCells cells = ValidGrid();
        // Spoils one row and leaves the rest valid, so step 2 gets as far as the row under test: B
        // is checked after A has passed, N after both.
        cells[static_cast<std::size_t>(row)] = "x";
        return PlanParameterWrite(cells, ",", March2004());
    };
    // Index 1 is step 2 and index 3 is step 4. A missing message turns into an empty string, which
    // fails the comparison below instead of throwing.
    const std::string a = messageFor(param_row::kA)[1].message.value_or("");
    const std::string b = messageFor(param_row::kB)[1].message.value_or("");
    const std::string n = messageFor(param_row::kN)[1].message.value_or("");
    const std::string speed = messageFor(param_row::kSpeedCoefficient)[3].message.value_or("");
    const std::string stem =
        "Неверно задан \xD0\xBA\xD0\xBE\xD1\x8D\xD1\x84\xD0\xB8\xD1\x86"
        "\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82 ";  // one "ф" (D1 84)
    EXPECT_EQ(a, stem + "\xD0\x90");
    EXPECT_EQ(b, stem + "\x42");
    EXPECT_EQ(n, stem + "\x4E");
    EXPECT_EQ(speed,
              "Неверно задан \xD0\xBA\xD0\xBE\xD1\x8D\xD1\x84\xD1\x84\xD0\xB8\xD1\x86"
              "\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82 скорости");
}

// One row of the table: the grid is the valid grid with some rows replaced; the step named
// must come out as given, and every other step exactly as for the valid grid.
struct StepCase {
    const char* name;
    // Replacement texts keyed by grid row: 5 diameter, 6 speed coefficient, 7 to 9 A, B and N, 10
    // start of the day, 12 density, 13 lower limit.
    std::map<int, std::string> cells;
    int step;
    // Empty together with no message means the step passes over its row silently; empty with a
    // message means it refused the text.
    std::vector<WriteRequest> requests;
    std::optional<std::string> message;
    std::string separator = ",";
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class StepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTable, OnlyThisStepChanges) {
    const StepCase& c = GetParam();
    ParamCells cells = ValidGrid();
    for (const auto& [row, text] : c.cells) {
        cells[static_cast<std::size_t>(row)] = text;
    }
    // Planned with the case's own separator. Whatever the comma texts of the other rows give under
    // ".", they give it in both plans, so a difference can come from the replaced rows alone.
    const auto baseline = PlanParameterWrite(ValidGrid(), c.separator, March2004());
    const auto outcomes = PlanParameterWrite(cells, c.separator, March2004());
    ASSERT_EQ(outcomes.size(), 7U);
    for (int i = 0; i < 7; ++i) {
        if (i + 1 == c.step) {
            EXPECT_EQ(outcomes[i].requests, c.requests);
            EXPECT_EQ(outcomes[i].message, c.message);
        } else {
            EXPECT_EQ(outcomes[i], baseline[i]) << "step " << i + 1 << " changed";
        }
    }
}

using R = WriteRequest;
const std::string kNoNumber = "no number";
const std::string kBlankPlaceholder = " " + kPlaceholder;

// clang-format off
const StepCase kStepCases[] = {
    // Step 1, diameter, register 9: 1..65535 as an unsigned 16-bit value; 0 is skipped
    // silently; anything else is refused, never cut to 16 bits ("-100" would be 65436 mm).
    {"Diameter150", {{5, "150"}}, 1, {R{9, {0x96, 0x00}}}, std::nullopt},
    {"Diameter0", {{5, "0"}}, 1, {}, std::nullopt},
    {"DiameterMinus0", {{5, "-0"}}, 1, {}, std::nullopt},
    {"Diameter1", {{5, "1"}}, 1, {R{9, {0x01, 0x00}}}, std::nullopt},
    {"Diameter65535", {{5, "65535"}}, 1, {R{9, {0xFF, 0xFF}}}, std::nullopt},
    {"Diameter65536", {{5, "65536"}}, 1, {}, kDiameterMsg},
    {"Diameter65537", {{5, "65537"}}, 1, {}, kDiameterMsg},
    {"Diameter70000", {{5, "70000"}}, 1, {}, kDiameterMsg},
    {"DiameterInt32Max", {{5, "2147483647"}}, 1, {}, kDiameterMsg},
    {"DiameterMinus1", {{5, "-1"}}, 1, {}, kDiameterMsg},
    {"DiameterMinus100", {{5, "-100"}}, 1, {}, kDiameterMsg},
    {"DiameterMinus65536", {{5, "-65536"}}, 1, {}, kDiameterMsg},
    {"DiameterFraction", {{5, "12,5"}}, 1, {}, kDiameterMsg},
    {"DiameterEmpty", {{5, ""}}, 1, {}, kDiameterMsg},
    {"DiameterBeyondInt32", {{5, "2147483648"}}, 1, {}, kDiameterMsg},
    {"DiameterPlaceholder", {{5, kPlaceholder}}, 1, {}, std::nullopt},
    {"DiameterBlankPlaceholder", {{5, kBlankPlaceholder}}, 1, {}, kDiameterMsg},

    // Step 2, A B N, register 17: the first failure ends the step, later rows unread (the
    // letters in them would otherwise give their own message).
    {"AZero", {{7, "0"}, {8, "x"}, {9, "y"}}, 2, {}, std::nullopt},
    {"ANegative", {{7, "-1,5"}, {8, "x"}}, 2, {}, std::nullopt},
    {"APlaceholder", {{7, kPlaceholder}, {8, "x"}}, 2, {}, std::nullopt},
    {"ALetters", {{7, "abc"}, {8, "x"}}, 2, {}, kAMsg},
    {"ABlankPlaceholder", {{7, kBlankPlaceholder}}, 2, {}, kAMsg},
    {"APointWithComma", {{7, "0.5"}}, 2, {}, kAMsg},
    {"BLetters", {{8, "abc"}, {9, "y"}}, 2, {}, kBMsg},
    {"BPlaceholder", {{8, kPlaceholder}, {9, "y"}}, 2, {}, std::nullopt},
    {"BZero", {{8, "0"}, {9, "y"}}, 2, {}, std::nullopt},
    {"NLetters", {{9, "abc"}}, 2, {}, kNMsg},
    {"NZero", {{9, "0"}}, 2, {}, std::nullopt},
    {"ABNHalves", {{7, "0,5"}, {8, "-0"}, {9, "x"}}, 2, {}, std::nullopt},
    {"ABNExponent", {{7, "0,5"}, {8, "1e1"}, {9, "2,5e-1"}}, 2,
        {R{17, {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x80, 0x3E}}},
        std::nullopt},

    // Step 3, lower speed limit, register 53: 0 < v <= 10 on the single-precision value.
    {"Lower10", {{13, "10"}}, 3, {R{53, {0x00, 0x00, 0x20, 0x41}}}, std::nullopt},
    {"LowerRoundsTo10", {{13, "10,0000001"}}, 3, {R{53, {0x00, 0x00, 0x20, 0x41}}}, std::nullopt},
    {"LowerAbove10", {{13, "10,001"}}, 3, {}, kLowerLimitMsg},
    {"LowerZero", {{13, "0"}}, 3, {}, kLowerLimitMsg},
    {"LowerMinus1", {{13, "-1"}}, 3, {}, kLowerLimitMsg},
    {"LowerUnderflowsToZero", {{13, "1e-50"}}, 3, {}, kLowerLimitMsg},
    {"LowerHalf", {{13, "0,5"}}, 3, {R{53, {0x00, 0x00, 0x00, 0x3F}}}, std::nullopt},
    {"LowerPointWithComma", {{13, "0.5"}}, 3, {}, kLowerLimitMsg},
    {"LowerHalfWithPointLocale", {{13, "0.5"}}, 3, {R{53, {0x00, 0x00, 0x00, 0x3F}}},
        std::nullopt, "."},
    {"LowerLetters", {{13, "abc"}}, 3, {}, kLowerLimitMsg},
    {"LowerPlaceholder", {{13, kPlaceholder}}, 3, {}, std::nullopt},
    {"LowerBlankPlaceholder", {{13, kBlankPlaceholder}}, 3, {}, kLowerLimitMsg},

    // Step 4, speed coefficient, register 50: 0 < v <= 5.
    {"Speed5", {{6, "5"}}, 4, {R{50, {0x00, 0x00, 0xA0, 0x40}}}, std::nullopt},
    {"SpeedRoundsTo5", {{6, "5,0000001"}}, 4, {R{50, {0x00, 0x00, 0xA0, 0x40}}}, std::nullopt},
    {"Speed501", {{6, "5,01"}}, 4, {}, kSpeedCoefMsg},
    {"SpeedZero", {{6, "0"}}, 4, {}, kSpeedCoefMsg},
    {"SpeedPointWithComma", {{6, "0.5"}}, 4, {}, kSpeedCoefMsg},
    {"SpeedPlaceholder", {{6, kPlaceholder}}, 4, {}, std::nullopt},
    {"SpeedBlankPlaceholder", {{6, kBlankPlaceholder}}, 4, {}, kSpeedCoefMsg},

    // Step 5, start of the day, register 21: no silent path, no range check.
    {"DayStartMinus1", {{10, "-1"}}, 5, {R{21, {0xFF, 0xFF, 0xFF, 0xFF}}}, std::nullopt},
    {"DayStartBeyondADay", {{10, "86400"}}, 5, {R{21, {0x80, 0x51, 0x01, 0x00}}}, std::nullopt},
    {"DayStartPlaceholder", {{10, kPlaceholder}}, 5, {}, kDayStartMsg},
    {"DayStartBlankPlaceholder", {{10, kBlankPlaceholder}}, 5, {}, kDayStartMsg},
    {"DayStartFraction", {{10, "1,5"}}, 5, {}, kDayStartMsg},
    {"DayStartEmpty", {{10, ""}}, 5, {}, kDayStartMsg},

    // Step 6, density, register 20: a positive single-precision value; zero or below (or a
    // text that rounds to zero) is refused.
    {"DensityNegative", {{12, "-1"}}, 6, {}, kDensityMsg},
    {"DensityZero", {{12, "0"}}, 6, {}, kDensityMsg},
    {"DensityMinusZero", {{12, "-0"}}, 6, {}, kDensityMsg},
    {"DensityTinyNegative", {{12, "-1e-45"}}, 6, {}, kDensityMsg},
    {"DensityUnderflowsToZero", {{12, "1e-50"}}, 6, {}, kDensityMsg},
    {"DensitySmallestFloat", {{12, "1,4e-45"}}, 6, {R{20, {0x01, 0x00, 0x00, 0x00}}},
        std::nullopt},
    {"DensityTenThousandth", {{12, "0,0001"}}, 6, {R{20, {0x17, 0xB7, 0xD1, 0x38}}},
        std::nullopt},
    {"DensityNormal", {{12, "1,205"}}, 6, {R{20, {0x71, 0x3D, 0x9A, 0x3F}}}, std::nullopt},
    {"DensityPlaceholder", {{12, kPlaceholder}}, 6, {}, std::nullopt},
    {"DensityPointWithComma", {{12, "0.5"}}, 6, {}, kDensityMsg},
    {"DensityHalf", {{12, "0,5"}}, 6, {R{20, {0x00, 0x00, 0x00, 0x3F}}}, std::nullopt},
    {"DensityBlankPlaceholder", {{12, kBlankPlaceholder}}, 6, {}, kDensityMsg},
    {"DensityLetters", {{12, kNoNumber}}, 6, {}, kDensityMsg},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Steps, StepTable, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanParameterStep, CoefficientRowsAfterTheFirstFailureAreNotRead) {
    struct Case {
        std::map<int, std::string> cells;
        std::vector<int> rowsRead;
    };
    // A zero and a bad text in row 7 both stop the step after that one read; a placeholder in row
    // 8 stops it after two.
    const Case cases[] = {
        {{{7, "0"}, {8, "1"}, {9, "1"}}, {7}},
        {{{7, "x"}, {8, "1"}, {9, "1"}}, {7}},
        {{{7, "1"}, {8, kPlaceholder}, {9, "1"}}, {7, 8}},
        {{{7, "1"}, {8, "1"}, {9, "1"}}, {7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<int> read;
        // Logs the request for a row before answering, so a read whose value is later ignored is
        // caught as well.
        const auto cell = [&](int row) {
            read.push_back(row);
            return c.cells.at(row);
        };
        PlanParameterStep(2, cell, ",");
        EXPECT_EQ(read, c.rowsRead);
    }
}

TEST(PlanParameterStep, EachStepReadsOnlyItsOwnRow) {
    const ParamCells valid = ValidGrid();
    // Indexed by step - 1. The send order is not the grid order: step 3 reads row 13 and step 4
    // goes back to row 6.
    const std::vector<std::vector<int>> expected = {{5}, {7, 8, 9}, {13}, {6}, {10}, {12}};
    for (int step = 1; step <= 6; ++step) {
        std::vector<int> read;
        PlanParameterStep(
            step,
            [&](int row) {
                read.push_back(row);
                return valid[static_cast<std::size_t>(row)];
            },
            ",");
        EXPECT_EQ(read, expected[static_cast<std::size_t>(step - 1)]) << "step " << step;
    }
    // Steps 1 to 6 are the ones that work from cells. Step 7 is the clock, which needs a time, so
    // this function refuses it just as it refuses 0.
    EXPECT_THROW(PlanParameterStep(
                     0, [](int) { return std::string(); }, ","),
                 std::out_of_range);
    EXPECT_THROW(PlanParameterStep(
                     7, [](int) { return std::string(); }, ","),
                 std::out_of_range);
}

TEST(PlanParameterWrite, ClockStepCarriesTheGivenTimeThenTheClosingRequest) {
    // A second time, different from March2004(), shows that the payload follows the argument.
    const auto outcomes = PlanParameterWrite(ValidGrid(), ",", December2024());
    ASSERT_EQ(outcomes.size(), 7U);
    EXPECT_EQ(
        outcomes[6].requests,
        (std::vector<WriteRequest>{{25, {0x3A, 0x3B, 0x17, 0x1F, 0x0B, 0x7C, 0x02}}, {24, {}}}));
    EXPECT_FALSE(outcomes[6].message);
}

// The table's writable registers are exactly what the sequence sends, each once and in the
// table's width.
TEST(PlanParameterWrite, SendsEveryWritableRegisterOfTheTableOnceInItsWidth) {
    // A multiset keeps duplicates, so a register sent twice would make the comparison fail; a
    // plain set would hide it.
    std::multiset<int> sent;
    for (const WriteRequest& r : Flatten(PlanParameterWrite(ValidGrid(), ",", March2004()))) {
        sent.insert(r.reg);
        const RegisterInfo* info = FindRegister(r.reg);
        ASSERT_NE(info, nullptr) << "register " << int{r.reg};
        // Register 17 carries three floats and so needs a width of 12 bytes, while the closing
        // request 24 has no payload and needs a width of 0.
        EXPECT_EQ(r.payload.size(), info->width) << "register " << int{r.reg};
    }
    std::multiset<int> writable;
    for (const RegisterInfo& info : kRegisterTable) {
        if (info.Writable()) {
            writable.insert(info.reg);
        }
    }
    EXPECT_EQ(sent, writable);
}

// A step reads the grid rows the table gives the register it writes, one a float.
TEST(PlanParameterStep, ReadsTheRowsTheTableGivesItsRegister) {
    const ParamCells valid = ValidGrid();
    for (int step = 1; step <= 6; ++step) {
        std::vector<int> read;
        const StepOutcome o = PlanParameterStep(
            step,
            [&](int row) {
                read.push_back(row);
                return valid[static_cast<std::size_t>(row)];
            },
            ",");
        ASSERT_EQ(o.requests.size(), 1U) << "step " << step;
        const RegisterInfo* info = FindRegister(o.requests[0].reg);
        ASSERT_NE(info, nullptr) << "step " << step;
        ASSERT_EQ(info->grid, Grid::Parameters) << "step " << step;
        std::vector<int> rows = {info->row};
        // The table names the first row of a float group and the others follow it: register 17
        // starts at row 7 and covers 7, 8 and 9.
        if (info->kind == ValueKind::Floats) {
            rows = {info->row, info->row + 1, info->row + 2};
        }
        EXPECT_EQ(read, rows) << "step " << step;
    }
}

// The published range of each written row is the one its step holds values to: a value in the
// range goes out in the step's request, one outside does not. The texts sit on and next to the
// bounds (the decimal ones as single-precision floats, as the write checks them).
struct RangeCase {
    int row;
    // Leaves out the lower bound and takes in the upper one: for {0, 65535} a diameter of 0 is not
    // sent and 65535 is. An empty range sets no bounds, as for the start of the day.
    WrittenRange range;
    std::vector<const char*> texts;
};

// The text "1e-45" is just above zero: it rounds to the smallest single-precision value and must
// still go out. At the other end "3,4028234e38" rounds to the largest finite float and has to fit
// under an infinite bound.
const RangeCase kRangeCases[] = {
    {param_row::kDiameter, {0, 65535}, {"-1", "0", "1", "150", "65535", "65536"}},
    {param_row::kSpeedCoefficient, {0, 5}, {"-1", "0", "1e-45", "5", "5,0000001", "5,01"}},
    {param_row::kA, {0, kInf}, {"-1", "0", "1e-45", "3,4028234e38"}},
    {param_row::kB, {0, kInf}, {"-1", "0", "1e-45", "3,4028234e38"}},
    {param_row::kN, {0, kInf}, {"-1", "0", "1e-45", "3,4028234e38"}},
    {param_row::kDayStart, {}, {"-2147483648", "-1", "0", "86400", "2147483647"}},
    {param_row::kDensity, {0, kInf}, {"-1", "0", "1e-45", "3,4028234e38"}},
    {param_row::kLowerSpeedLimit, {0, 10}, {"-1", "0", "1e-45", "10", "10,0000001", "10,001"}},
};

TEST(WrittenRangeOfRow, IsTheRangeTheStepSends) {
    for (const RangeCase& c : kRangeCases) {
        EXPECT_EQ(WrittenRangeOfRow(c.row), c.range) << "row " << c.row;
        const RegisterInfo* r = FindByRow(Grid::Parameters, c.row);
        ASSERT_NE(r, nullptr);
        for (const char* text : c.texts) {
            ParamCells cells = ValidGrid();
            cells[static_cast<std::size_t>(c.row)] = text;
            // Converts whole numbers for the 16-bit and 32-bit kinds and decimal ones for the
            // rest. The texts in the table all have to be readable numbers, because the
            // conversions throw on text such as "1x".
            const double value = r->kind == ValueKind::U16 || r->kind == ValueKind::I32
                                     ? TextToWhole(text)
                                     : TextToDecimal(text, ",");
            bool sent = false;
            for (const WriteRequest& w : Flatten(PlanParameterWrite(cells, ",", March2004()))) {
                sent = sent || w.reg == r->reg;
            }
            EXPECT_EQ(sent, c.range.Holds(value)) << "row " << c.row << ", " << text;
        }
    }
    // The rows that no step writes have no range to give.
    for (int row : {0, 1, 2, 3, 4, 11, 14}) {
        EXPECT_THROW(WrittenRangeOfRow(row), std::out_of_range) << "row " << row;
    }
}

TEST(LocalTimeNow, AgreesWithTheCLibraryBreakdown) {
    // Bracket the call between two readings of the calendar time; the result must be the
    // breakdown of one of the seconds in between.
    const std::time_t before = std::time(nullptr);
    const std::tm now = LocalTimeNow();
    const std::time_t after = std::time(nullptr);
    // mktime may adjust the fields of the structure it is given, so it works on a copy.
    std::tm copy = now;
    const std::time_t back = std::mktime(&copy);
    // The clock may tick between the calls, so the result is held between two readings and not
    // compared with a single one.
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
}

// The sequence as the window runs it, with a recording fake for everything it touches.
class RunFixture : public ::testing::Test {
  protected:
    // Read through Io() at the moment of the call, so a test can change a row before or during the
    // run.
    ParamCells cells = ValidGrid();
    std::vector<std::string> log;  // "send N", "show TEXT", "time", in the order they happened
    std::vector<WriteRequest> sent;
    int failOnRegister = -1;
    bool timeFails = false;

    // Builds callbacks that work on this fixture's members, so the returned object must not
    // outlive the fixture. Settings such as failOnRegister are looked up when a callback runs and
    // may change after this call.
    ParameterWriteIo Io() {
        ParameterWriteIo io;
        io.cell = [this](int row) { return cells.at(static_cast<std::size_t>(row)); };
        io.localTime = [this] {
            log.push_back("time");
            if (timeFails) {
                throw std::runtime_error("no time");
            }
            return March2004();
        };
        io.send = [this](const WriteRequest& r) {
            // Throws before recording: a request that failed is in neither log nor sent.
            if (r.reg == failOnRegister) {
                throw std::runtime_error("port refused the write");
            }
            log.push_back("send " + std::to_string(r.reg));
            sent.push_back(r);
        };
        io.show = [this](const std::string& text) { log.push_back("show " + text); };
        return io;
    }
};

TEST_F(RunFixture, ValidGridSendsEverythingAndReadsTheTimeAtStepSeven) {
    RunParameterWrite(Io(), ",");
    EXPECT_EQ(sent, kValidWire);
    // The time is read between the sends to 20 and 25, not at the start, so the clock that goes
    // out is not behind by the time the earlier steps took.
    EXPECT_EQ(log, (std::vector<std::string>{"send 9", "send 17", "send 53", "send 50", "send 21",
                                             "send 20", "time", "send 25", "send 24"}));
}

TEST_F(RunFixture, MessageIsShownBeforeTheNextStepSends) {
    // Spoils steps 1, 3 and 5: a fraction, a value above 10, and the placeholder that step 5 does
    // not accept. Steps 2, 4, 6 and 7 still send.
    cells[param_row::kDiameter] = "12,5";
    cells[param_row::kLowerSpeedLimit] = "11";
    cells[param_row::kDayStart] = kPlaceholder;
    RunParameterWrite(Io(), ",");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "show " + kDiameterMsg, "send 17", "show " + kLowerLimitMsg, "send 50",
                       "show " + kDayStartMsg, "send 20", "time", "send 25", "send 24"}));
}

TEST_F(RunFixture, SendFailureInStepsThreeToSixShowsThatStepsMessageAndGoesOn) {
    const std::pair<int, std::string> cases[] = {
        {53, kLowerLimitMsg}, {50, kSpeedCoefMsg}, {21, kDayStartMsg}, {20, kDensityMsg}};
    for (const auto& [reg, message] : cases) {
        // The fixture is reused for all four registers, so the records of the previous run have to
        // go.
        log.clear();
        sent.clear();
        failOnRegister = reg;
        RunParameterWrite(Io(), ",");
        std::vector<WriteRequest> expected;
        for (const WriteRequest& r : kValidWire) {
            if (r.reg != reg) {
                expected.push_back(r);
            }
        }
        EXPECT_EQ(sent, expected) << "failing register " << reg;
        EXPECT_THAT(log, ::testing::Contains("show " + message).Times(1));
        // Seven of the eight requests went out; with the message and the time read that makes nine
        // entries.
        EXPECT_EQ(log.size(), expected.size() + 2) << "one message and the time read";
    }
}

TEST_F(RunFixture, FailureOnTheClockLeavesTheClosingRequestUnsent) {
    failOnRegister = 25;
    RunParameterWrite(Io(), ",");
    // The last two requests, 25 and 24, are missing: the closing request belongs to the clock's
    // step and is dropped with it.
    EXPECT_EQ(sent, std::vector<WriteRequest>(kValidWire.begin(), kValidWire.end() - 2));
    EXPECT_EQ(log.back(), "show " + kClockMsg);
}

TEST_F(RunFixture, FailureOnTheClosingRequestShowsTheClockMessage) {
    failOnRegister = 24;
    RunParameterWrite(Io(), ",");
    EXPECT_EQ(sent, std::vector<WriteRequest>(kValidWire.begin(), kValidWire.end() - 1));
    EXPECT_EQ(log.back(), "show " + kClockMsg);
}

TEST_F(RunFixture, LocalTimeFailureShowsTheClockMessageAndSendsNoClock) {
    timeFails = true;
    RunParameterWrite(Io(), ",");
    // A time that cannot be read counts as a failure of step 7, so the requests sent are the same
    // as after a failed send to 25.
    EXPECT_EQ(sent, std::vector<WriteRequest>(kValidWire.begin(), kValidWire.end() - 2));
    EXPECT_EQ(log.back(), "show " + kClockMsg);
}

TEST_F(RunFixture, SendFailureInStepsOneAndTwoEndsTheSequence) {
    failOnRegister = 9;
    EXPECT_THROW(RunParameterWrite(Io(), ","), std::runtime_error);
    // Register 9 is the first request and its send fails before it is logged. No message appears
    // either, as the error goes to the caller.
    EXPECT_TRUE(log.empty());

    failOnRegister = 17;
    EXPECT_THROW(RunParameterWrite(Io(), ","), std::runtime_error);
    EXPECT_EQ(log, std::vector<std::string>{"send 9"});
}

// What runs is what the plan says: a failure sending any request shows the plan's
// sendFailureMessage for its step and the sequence goes on without the step's later requests,
// or, where the plan has none, ends the sequence there.
TEST_F(RunFixture, SendFailureFollowsThePlansScope) {
    const auto plan = PlanParameterWrite(cells, ",", March2004());
    for (std::size_t step = 0; step < plan.size(); ++step) {
        const StepOutcome& failing = plan[step];
        for (std::size_t k = 0; k < failing.requests.size(); ++k) {
            // Registers occur once in the plan, so failing by register number hits exactly this
            // request.
            const int reg = failing.requests[k].reg;
            log.clear();
            sent.clear();
            failOnRegister = reg;
            std::vector<WriteRequest> expected;
            for (std::size_t i = 0; i < plan.size(); ++i) {
                const auto& requests = plan[i].requests;
                // Number of this step's requests that still go out. If 24 fails, step 7 keeps one
                // of its two and 25 is sent; if 17 fails, steps 3 to 7 get 0 and register 9 is all
                // that was sent.
                std::size_t upTo = requests.size();
                if (i == step) {
                    upTo = k;  // the failing step stops at the failing request
                } else if (i > step && !failing.sendFailureMessage) {
                    upTo = 0;  // the sequence has ended
                }
                expected.insert(expected.end(), requests.begin(),
                                requests.begin() + static_cast<std::ptrdiff_t>(upTo));
            }
            if (failing.sendFailureMessage) {
                EXPECT_NO_THROW(RunParameterWrite(Io(), ",")) << "register " << reg;
                EXPECT_THAT(log,
                            ::testing::Contains("show " + *failing.sendFailureMessage).Times(1))
                    << "register " << reg;
            } else {
                EXPECT_THROW(RunParameterWrite(Io(), ","), std::runtime_error)
                    << "register " << reg;
                EXPECT_THAT(log, ::testing::Each(::testing::Not(::testing::StartsWith("show"))));
            }
            EXPECT_EQ(sent, expected) << "register " << reg;
        }
    }
}

TEST_F(RunFixture, CellsAreReadWhenTheirStepStarts) {
    // A reply decoded while a message box is open may change a later row; the later step must
    // see the new text.
    cells[param_row::kDiameter] = "x";
    // Replaces just the show callback: the message for the bad diameter in step 1 changes the
    // lower limit before step 3 has read it.
    ParameterWriteIo io = Io();
    io.show = [this](const std::string& text) {
        log.push_back("show " + text);
        cells[param_row::kLowerSpeedLimit] = "10";
    };
    RunParameterWrite(io, ",");
    // Guards the index below. With step 1 refused, sent[0] is register 17 and sent[1] is register
    // 53. Its bytes are 10 as a float; had the rows been read at the start, they would be those of
    // "0,3".
    ASSERT_GE(sent.size(), 2U);
    EXPECT_EQ(sent[1], (WriteRequest{53, {0x00, 0x00, 0x20, 0x41}}));
}

// The sequence one action at a time: what is still to be written after each action, for the
// status of a write that was stopped there.
TEST_F(RunFixture, NotWrittenShrinksAsTheRequestsGo) {
    cells[param_row::kDayStart] = "x";  // step 5 refused: its register never comes
    // Gets no send or show callback: the caller carries out the actions it is given and asks for
    // the next one.
    ParameterWrite write(Io().cell, Io().localTime, ",");
    // At the start the list holds the registers of the full sequence, 21 included, because step 5
    // has not looked at its cell yet.
    EXPECT_EQ(write.NotWritten(), (std::vector<std::uint8_t>{9, 17, 53, 50, 21, 20, 25, 24}));
    std::vector<std::string> actions;
    std::vector<std::vector<std::uint8_t>> left;
    // Asking for the next action without reporting a failure counts the last one as done.
    for (ParameterWrite::Action a = write.Next(); a.kind != ParameterWrite::Action::Kind::Done;
         a = write.Next()) {
        actions.push_back(a.kind == ParameterWrite::Action::Kind::Send
                              ? "send " + std::to_string(a.request.reg)
                              : "show " + a.message);
        if (a.kind == ParameterWrite::Action::Kind::Show) {
            // The record of the write names the refused register and the check as the cause.
            EXPECT_EQ(a.reg, 21);
            EXPECT_TRUE(a.refused);
        }
        // A register leaves the list when its action is handed out, not when a send is confirmed,
        // so after "send 9" the list starts at 17. The refused 21 leaves it together with its
        // message.
        left.push_back(write.NotWritten());
    }
    EXPECT_EQ(actions,
              (std::vector<std::string>{"send 9", "send 17", "send 53", "send 50",
                                        "show " + kDayStartMsg, "send 20", "send 25", "send 24"}));
    const std::vector<std::vector<std::uint8_t>> expected = {{17, 53, 50, 21, 20, 25, 24},
                                                             {53, 50, 21, 20, 25, 24},
                                                             {50, 21, 20, 25, 24},
                                                             {21, 20, 25, 24},
                                                             {20, 25, 24},
                                                             {25, 24},
                                                             {24},
                                                             {}};
    EXPECT_EQ(left, expected);
}

TEST_F(RunFixture, AFailedRequestDropsTheRestOfItsStep) {
    ParameterWrite write(Io().cell, Io().localTime, ",");
    while (write.Next().request.reg != 25) {
    }
    EXPECT_EQ(write.NotWritten(), (std::vector<std::uint8_t>{24}));
    // Reports the failure of the action handed out last. That drops 24 from the list and makes the
    // clock message the next action, after which the sequence is over.
    write.SendFailed(std::make_exception_ptr(std::runtime_error("port")));
    EXPECT_EQ(write.NotWritten(), std::vector<std::uint8_t>{});
    const ParameterWrite::Action shown = write.Next();
    EXPECT_EQ(shown.kind, ParameterWrite::Action::Kind::Show);
    EXPECT_EQ(shown.message, kClockMsg);
    EXPECT_EQ(shown.reg, 25);
    EXPECT_FALSE(shown.refused);  // the line failed, not the check
    EXPECT_EQ(write.Next().kind, ParameterWrite::Action::Kind::Done);
}

}  // namespace
}  // namespace deln
