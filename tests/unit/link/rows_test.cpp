/*
 * Checks the descriptions of the grid rows against the register table, and how allowed ranges are
 * put into words. EveryRow lists the rows of both grids, and each becomes a test of its own that
 * looks up its register with FindByRow and compares key, texts and writable range. The other tests
 * cover the uniqueness of keys, the whole numbers a range holds and its wording. In a range the
 * lower end `above` is excluded and the upper end `atMost` is included.
 */
#include "link/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/register_table.h"

namespace deln {

// Stands outside the unnamed namespace because googletest finds PrintTo through the namespace of
// the argument type, and that lookup does not enter the unnamed one. GridRow is declared inside
// it, so its printer is there too.
void PrintTo(const RangePart& p, std::ostream* os) {
    *os << "\"" << p.pattern << "\"";
    for (const TextArg& a : p.args) {
        *os << " \"" << a.value << "\"";
    }
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct GridRow {
    Grid grid;
    int row;
};

void PrintTo(const GridRow& g, std::ostream* os) {
    *os << (g.grid == Grid::Parameters ? "parameter row " : "composition row ") << g.row;
}

std::vector<GridRow> EveryRow() {
    std::vector<GridRow> rows;
    for (const Grid grid : {Grid::Parameters, Grid::Composition}) {
        // Starts at heading row 0 and takes the size from the description, so a new row is tested
        // without a change here.
        for (std::size_t row = 0; row < GridRows(grid).size(); ++row) {
            rows.push_back({grid, static_cast<int>(row)});
        }
    }
    return rows;
}

std::string RowName(const testing::TestParamInfo<GridRow>& info) {
    return (info.param.grid == Grid::Parameters ? "Parameter" : "Composition") +
           std::to_string(info.param.row);
}

class EachRow : public testing::TestWithParam<GridRow> {
  protected:
    const RowInfo& Info() const {
        return GridRows(GetParam().grid)[static_cast<std::size_t>(GetParam().row)];
    }
};

// The file holds a row exactly when a register fills it, and the write takes it exactly when
// that register is written; a written row says what it takes, and something is taken.
TEST_P(EachRow, AgreesWithTheRegisterThatFillsIt) {
    const auto [grid, row] = GetParam();
    const RowInfo& info = Info();
    const RegisterInfo* r = FindByRow(grid, row);
    // A heading, or a row without a register such as parameter row 11, has no key.
    EXPECT_EQ(info.jsonKey != nullptr, r != nullptr);
    EXPECT_EQ(info.written.has_value(), r != nullptr && r->Writable());
    if (info.written) {
        if (IsWholeKind(r->kind)) {
            // A range can hold real numbers yet no whole one, such as above 0.2 and at most 0.8,
            // so for whole kinds the derived bounds are compared.
            const auto [low, high] = WholeBounds(*info.written);
            EXPECT_LE(low, high);
        } else {
            // The inequality is strict because the lower end is excluded: equal ends would leave
            // nothing to accept.
            EXPECT_LT(info.written->above, info.written->atMost);
        }
    }
}

// Every row has its name; a parameter row says what it holds, a composition row is a share in
// percent that the write does not touch.
TEST_P(EachRow, IsDescribedForItsGrid) {
    const auto [grid, row] = GetParam();
    const RowInfo& info = Info();
    EXPECT_STRNE(info.name, "");
    if (row == 0) {
        EXPECT_EQ(info.jsonKey, nullptr);
        EXPECT_STREQ(info.meaning, "");
    } else if (grid == Grid::Parameters) {
        EXPECT_STRNE(info.meaning, "");
    } else {
        EXPECT_STREQ(info.fileUnit, "%");
        EXPECT_STREQ(info.unit, "");
        EXPECT_FALSE(info.written.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, EachRow, testing::ValuesIn(EveryRow()), RowName);

// Each grid row of a register stands in the description at the register's row, with a key.
TEST(Rows, EveryRegisterRowIsDescribedAtItsRow) {
    EXPECT_EQ(GridRows(Grid::Parameters).size(), static_cast<std::size_t>(kParamRows));
    EXPECT_EQ(GridRows(Grid::Composition).size(), static_cast<std::size_t>(kCompositionRows));
    EXPECT_TRUE(GridRows(Grid::None).empty());
    for (const RegisterInfo& r : kRegisterTable) {
        // A register can fill several rows in a run, as 17 does with rows 7 to 9, and each must
        // lead back to the same table entry.
        for (int i = 0; i < r.Rows(); ++i) {
            const auto rows = GridRows(r.grid);
            const auto at = static_cast<std::size_t>(r.row + i);
            // Fatal, so that a row past the end is not used as an index below.
            ASSERT_LT(at, rows.size()) << "register " << static_cast<int>(r.reg);
            EXPECT_NE(rows[at].jsonKey, nullptr) << "register " << static_cast<int>(r.reg);
            EXPECT_EQ(FindByRow(r.grid, r.row + i), &r) << "register " << static_cast<int>(r.reg);
        }
    }
}

// The keys name the values of one file, which a reader finds by "<section>.<key>".
TEST(Rows, JsonKeysAreUniqueWords) {
    // One set serves both grids, so a key may not repeat across them either.
    std::set<std::string> keys;
    for (const GridRow& g : EveryRow()) {
        const char* key = GridRows(g.grid)[static_cast<std::size_t>(g.row)].jsonKey;
        if (key == nullptr) {
            continue;
        }
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(std::string(key).find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                  std::string::npos)
            << key;
    }
    EXPECT_EQ(keys.size(), 32U);  // 12 parameters and 20 shares, the remainder among them
}

TEST(WholeBounds, TheWholeNumbersARangeHolds) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // A whole lower end moves up by one, so -3 gives -2, and a fractional one goes up to the next
    // whole number, 0.5 to 1. The upper end 10.7 goes down to 10.
    const struct {
        WrittenRange range;
        std::pair<std::int64_t, std::int64_t> bounds;
    } cases[] = {
        {{0, 65535}, {1, 65535}},       // above 0 is from 1 on
        {{0.5, 10.7}, {1, 10}},         // fractional ends
        {{-3, 3}, {-2, 3}},             // negative
        {{-kInf, kInf}, {kMin, kMax}},  // open ends: the 32-bit limits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WholeBounds(c.range), c.bounds) << c.range.above << " .. " << c.range.atMost;
    }
}

struct WordingCase {
    const char* name;
    WrittenRange range;
    bool whole;
    std::vector<RangePart> parts;
};

const WordingCase kWordings[] = {
    {"WholeBetweenTwoEnds", {0, 65535}, true, {{"%1–%2", {"1", "65535"}}}},
    {"WholeFractionalEnds", {0.5, 10.7}, true, {{"%1–%2", {"1", "10"}}}},
    {"WholeNegative",
     {-2147483649.0, 2147483647},
     true,
     {{"%1–%2", {"-2147483648", "2147483647"}}}},
    {"WholeOpen", {}, true, {{"целое число", {}}}},
    {"WholeFromBelow", {0.5, kInf}, true, {{"целое число", {}}, {"больше %1", {"0,5"}}}},
    {"RealBetweenTwoEnds", {0, 10}, false, {{"больше %1", {"0"}}, {"не более %1", {"10"}}}},
    {"RealFromBelow", {0, kInf}, false, {{"больше %1", {"0"}}}},
    {"RealFromAbove", {-kInf, 2.5}, false, {{"не более %1", {"2,5"}}}},
    {"RealOpen", {}, false, {}},
};

class RangeWordingOf : public testing::TestWithParam<WordingCase> {};

TEST_P(RangeWordingOf, GivesItsParts) {
    const WordingCase& c = GetParam();
    EXPECT_EQ(RangeWording(c.range, c.whole, ","), c.parts);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeWordingOf, testing::ValuesIn(kWordings),
                         [](const testing::TestParamInfo<WordingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RangeWording, WritesNumbersWithTheSeparatorGiven) {
    const std::vector<RangePart> parts = RangeWording({0.25, 1.5}, false, ".");
    // Fatal, because both parts are indexed below.
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0].args, std::vector<TextArg>{"0.25"});
    EXPECT_EQ(parts[1].args, std::vector<TextArg>{"1.5"});
}

}  // namespace
}  // namespace deln
