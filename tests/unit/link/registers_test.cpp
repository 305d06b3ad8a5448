/*
 * Pins fixed numbers of the register list: the sending order of the read-all requests, the byte
 * width of a value, and the two steps from a composition register to a record index and on to a
 * grid row. The expectations are literals, so a change to the lists must be repeated here.
 */
#include "link/registers.h"

#include <gtest/gtest.h>

#include <set>

namespace deln {
namespace {

TEST(Registers, ReadAllListInSendingOrder) {
    const std::array<std::uint8_t, 12> expected = {1, 2, 9, 17, 19, 20, 21, 22, 25, 50, 53, 10};
    EXPECT_EQ(kReadAllList, expected);
}

TEST(Registers, ValueWidths) {
    // Width 0 answers both for a known register without a value, such as 19, and for a number that
    // is no register, such as 58.
    const std::pair<int, int> cases[] = {
        {1, 2},  {2, 2},  {9, 2},  {10, 21}, {17, 12}, {19, 0}, {20, 4}, {21, 4},
        {22, 0}, {24, 0}, {25, 7}, {26, 0},  {32, 4},  {39, 4}, {40, 0}, {41, 4},
        {48, 4}, {49, 4}, {50, 4}, {51, 4},  {52, 16}, {53, 4}, {54, 4}, {57, 4},
        {64, 4}, {70, 4}, {0, 0},  {58, 0},  {63, 0},  {71, 0}, {255, 0}};
    for (const auto& [reg, width] : cases) {
        EXPECT_EQ(ValueWidth(static_cast<std::uint8_t>(reg)), width) << "register " << reg;
    }
}

TEST(Registers, CompositionRegisterToIndexToRow) {
    struct Case {
        int reg, index, row;
    };
    // Up to index 7 the row is the index plus one; index 8, register 40, goes to row 20; from
    // index 9 on, row and index are equal.
    const Case cases[] = {{32, 0, 1}, {33, 1, 2},   {39, 7, 8},   {40, 8, 20},
                          {54, 9, 9}, {57, 12, 12}, {64, 13, 13}, {70, 19, 19}};
    for (const auto& c : cases) {
        const auto index = CompositionIndex(static_cast<std::uint8_t>(c.reg));
        ASSERT_TRUE(index.has_value()) << c.reg;
        EXPECT_EQ(*index, c.index) << c.reg;
        EXPECT_EQ(CompositionRow(*index), c.row) << c.reg;
    }
    // These numbers lie directly outside the runs 32 to 40, 54 to 57 and 64 to 70.
    for (int reg : {31, 41, 53, 58, 63, 71}) {
        EXPECT_FALSE(CompositionIndex(static_cast<std::uint8_t>(reg))) << reg;
    }
}

TEST(Registers, EveryCompositionIndexHasOneRegisterAndOneRow) {
    std::set<int> indices, rows;
    for (int reg = 0; reg < 256; ++reg) {
        if (const auto index = CompositionIndex(static_cast<std::uint8_t>(reg))) {
            indices.insert(*index);
            rows.insert(CompositionRow(*index));
        }
    }
    // With 20 distinct indices and 20 distinct rows from 1 to 20, no two indices share a row and
    // no row is left out.
    EXPECT_EQ(indices.size(), 20u);
    EXPECT_EQ(rows.size(), 20u);
    EXPECT_EQ(*rows.begin(), 1);
    EXPECT_EQ(*rows.rbegin(), 20);
}

}  // namespace
}  // namespace deln
