/*
 * Checks the register table, and the code that decodes, stores and encodes by it, against replies
 * worked out by hand. WorkedReplies gives for a register its value bytes, the change to a
 * DeviceData record and the texts shown; WorkedFor looks them up. The lookup tests walk all
 * register numbers and grid rows. The parameterised tests run once per entry of kRegisterTable and
 * pass the bytes through DecodeReply as a reply, or straight through StoreValue and EncodeValue,
 * so an entry added to the table needs a worked reply here.
 */
#include "link/register_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "link/decode.h"
#include "tests/support/hex.h"
#include "tests/unit/link/print.h"
#include "tests/unit/link/replies.h"

namespace deln {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Floats;
using test::Hex;
using test::ReplyContent;

Bytes FlowsValue() {
    Bytes v = Floats({1.5f, 10.0f, 300.0f});
    // Three floats take 12 bytes; the other 9 of the 21 are filled with 0xAA, so that losing one
    // of them in the stored record would show.
    v.resize(21, 0xAA);
    return v;
}

// One reply for each register the program knows, written out from the register list of the
// meter's documentation rather than from the table: the value's width and kind, whether the
// parameter write sends it, and what the device port keeps and shows for the reply.
struct Worked {
    int reg;
    ValueKind kind;
    int width;
    Access access;
    Bytes value;
    // Applied to a fresh record to give the expected one; whatever it does not touch must keep its
    // default.
    std::function<void(DeviceData&)> stores;  // what the record holds afterwards
    // Compared as a list, so the order of the texts counts.
    std::vector<ShowText> shows;
    bool deviceOnly;  // the reference port ignores it
    // Empty for a register whose reply carries no point; otherwise expected from both ports.
    std::optional<std::array<float, 4>> point;
};

ShowText Param(int row, const char* text) {
    return {Target::ParameterCell, row, text};
}

// A text can differ from the stored value: register 41 keeps 1.2001 but shows "1,201", and 48
// keeps 0.071 but shows "0,08", both rounded up rather than to the nearest.
std::vector<Worked> WorkedReplies() {
    using K = ValueKind;
    using A = Access;
    using D = DeviceData;
    // Used for registers without a value and for 52, whose point is returned by the decoder and
    // leaves the record as it was.
    const auto nothing = [](D&) {};
    const std::nullopt_t noPoint = std::nullopt;
    // The year byte 0x68 is 104 and shows as "4", while the record keeps 104. The seventh byte is
    // stored but not shown.
    const std::vector<ShowText> clock = {
        {Target::ClockSeconds, 0, "9"}, {Target::ClockMinutes, 0, "7"},
        {Target::ClockHours, 0, "14"},  {Target::ClockDay, 0, "5"},
        {Target::ClockMonth, 0, "2"},   {Target::ClockYear, 0, "4"}};
    const std::vector<ShowText> flows = {{Target::FlowRate, 0, "1,5"},
                                         {Target::FlowDaily, 0, "10"},
                                         {Target::FlowMonthly, 0, "310"}};
    // clang-format off
    std::vector<Worked> w = {
        {1, K::U16, 2, A::Read, Hex("39 30"), [](D& d) { d.serialNumber = 12345; }, {}, false, noPoint},
        {2, K::Version, 2, A::Read, Hex("03 02"),
            [](D& d) { d.versionMajor = 3; d.versionMinor = 2; }, {}, false, noPoint},
        {9, K::U16, 2, A::ReadWrite, Hex("E8 03"), [](D& d) { d.pipeDiameter = 1000; },
            {Param(5, "1000")}, false, noPoint},
        {10, K::Flows, 21, A::Read, FlowsValue(),
            [](D& d) { const Bytes v = FlowsValue(); std::copy(v.begin(), v.end(), d.flows.begin()); },
            flows, true, noPoint},
        {17, K::Floats, 12, A::ReadWrite, Floats({2.0f, 0.5f, 0.1f}),
            [](D& d) { d.coefficients = {2.0f, 0.5f, 0.1f}; },
            {Param(7, "2"), Param(8, "0,5"), Param(9, "0,100000001490116")}, false, noPoint},
        {19, K::None, 0, A::Read, {}, nothing, {}, false, noPoint},
        {20, K::Float, 4, A::ReadWrite, Floats({25.5f}), [](D& d) { d.density = 25.5f; },
            {Param(12, "25,5")}, false, noPoint},
        {21, K::I32, 4, A::ReadWrite, Hex("FF FF FF FF"), [](D& d) { d.dayStart = -1; },
            {Param(10, "-1")}, false, noPoint},
        {22, K::None, 0, A::Read, {}, nothing, {}, false, noPoint},
        {24, K::None, 0, A::Write, {}, nothing, {}, false, noPoint},
        {25, K::Clock, 7, A::ReadWrite, Hex("09 07 0E 05 02 68 05"),
            [](D& d) { d.clock = {9, 7, 14, 5, 2, 104, 5}; }, clock, false, noPoint},
        {26, K::None, 0, A::Read, {}, nothing, {}, false, noPoint},
        // The remainder's own value is not used: with nothing else received it is 100.
        {40, K::Remainder, 4, A::Read, Floats({55.0f}), [](D& d) { d.composition[8] = 100.0f; },
            {{Target::CompositionCell, 20, "100"}}, false, noPoint},
        {41, K::Float, 4, A::Read, Floats({1.2001f}), [](D& d) { d.tempCorrection = 1.2001f; },
            {Param(3, "1,201")}, false, noPoint},
        {48, K::Float, 4, A::Read, Floats({0.071f}), [](D& d) { d.tempDrop = 0.071f; },
            {Param(2, "0,08")}, false, noPoint},
        {49, K::Float, 4, A::Read, Floats({3.0f}), [](D& d) { d.thermalResistance = 3.0f; },
            {Param(1, "3")}, false, noPoint},
        {50, K::Float, 4, A::ReadWrite, Floats({1.0f}), [](D& d) { d.speedCoefficient = 1.0f; },
            {Param(6, "1")}, false, noPoint},
        {51, K::Float, 4, A::Read, Floats({101.25f}), [](D& d) { d.pressure = 101.25f; },
            {Param(4, "101,25")}, false, noPoint},
        {52, K::Point, 16, A::Read, Floats({1.5f, 5.75f, 0.0f, 25.75f}), nothing, {}, false,
            std::array<float, 4>{1.5f, 5.75f, 0.0f, 25.75f}},
        {53, K::Float, 4, A::ReadWrite, Floats({0.25f}), [](D& d) { d.lowerSpeedLimit = 0.25f; },
            {Param(13, "0,25")}, false, noPoint},
    };
    // The received composition shares: register, index in the record, grid row.
    const int shares[][3] = {
        {32, 0, 1}, {33, 1, 2}, {34, 2, 3}, {35, 3, 4}, {36, 4, 5}, {37, 5, 6}, {38, 6, 7},
        {39, 7, 8}, {54, 9, 9}, {55, 10, 10}, {56, 11, 11}, {57, 12, 12}, {64, 13, 13},
        {65, 14, 14}, {66, 15, 15}, {67, 16, 16}, {68, 17, 17}, {69, 18, 18}, {70, 19, 19},
    };
    // clang-format on
    for (const auto& [reg, index, row] : shares) {
        // Captured by value, because the lambda runs after the loop has ended. The row is listed
        // separately, since index 7 stands in row 8 but index 9 in row 9.
        const auto at = static_cast<std::size_t>(index);
        w.push_back({reg,
                     K::Share,
                     4,
                     A::Read,
                     Floats({2.5f}),
                     [at](D& d) { d.composition[at] = 2.5f; },
                     {{Target::CompositionCell, row, "2,5"}},
                     false,
                     noPoint});
    }
    return w;
}

const Worked* WorkedFor(int reg) {
    // Built on the first call and kept until the program ends, so the returned pointers stay
    // valid.
    static const std::vector<Worked> worked = WorkedReplies();
    for (const Worked& w : worked) {
        if (w.reg == reg) {
            return &w;
        }
    }
    return nullptr;
}

TEST(RegisterTable, HoldsTheWorkedRegistersAndNoOther) {
    // Walking all 256 numbers finds both a register missing from the table and one that should not
    // be there.
    for (int reg = 0; reg < 256; ++reg) {
        EXPECT_EQ(FindRegister(static_cast<std::uint8_t>(reg)) != nullptr,
                  WorkedFor(reg) != nullptr)
            << "register " << reg;
    }
    for (const RegisterInfo& r : kRegisterTable) {
        // Comparing addresses also catches a register number entered twice, as the lookup can
        // return just one of the two entries.
        EXPECT_EQ(FindRegister(r.reg), &r) << "register " << static_cast<int>(r.reg);
    }
}

// A grid row leads to the register whose worked reply shows in that row; rows that no reply
// fills (the headings, "Уров сброса") lead nowhere.
TEST(RegisterTable, FindByRowGivesTheRegisterShownInTheRow) {
    const std::pair<Grid, Target> grids[] = {{Grid::Parameters, Target::ParameterCell},
                                             {Grid::Composition, Target::CompositionCell}};
    for (const auto& [grid, target] : grids) {
        const int rows = grid == Grid::Parameters ? kParamRows : kCompositionRows;
        // One row past the end is tried too and must give null.
        for (int row = 0; row < rows + 1; ++row) {
            // Found from the worked texts rather than from the table's own row numbers, so a wrong
            // row in the table shows up. It stays empty for a row such as parameter row 11.
            std::optional<int> shownBy;
            for (const RegisterInfo& r : kRegisterTable) {
                for (const ShowText& show : WorkedFor(r.reg)->shows) {
                    if (show.target == target && show.row == row) {
                        shownBy = r.reg;
                    }
                }
            }
            const RegisterInfo* found = FindByRow(grid, row);
            EXPECT_EQ(found ? std::optional<int>(found->reg) : std::nullopt, shownBy)
                << "row " << row;
        }
    }
    EXPECT_EQ(FindByRow(Grid::None, 1), nullptr);
}

class EachRegister : public testing::TestWithParam<RegisterInfo> {};

TEST_P(EachRegister, HasTheWorkedWidthKindAndAccess) {
    const RegisterInfo& r = GetParam();
    const Worked* w = WorkedFor(r.reg);
    ASSERT_NE(w, nullptr) << "no worked reply for this register";
    EXPECT_EQ(r.width, w->width);
    EXPECT_EQ(r.kind, w->kind);
    EXPECT_EQ(r.access, w->access);
    EXPECT_EQ(r.deviceOnly, w->deviceOnly);
    // Checks the worked data itself: the reply built from it must carry as many value bytes as its
    // stated width.
    EXPECT_EQ(w->value.size(), static_cast<std::size_t>(w->width));
}

TEST_P(EachRegister, DecodesAsWorkedOnBothPorts) {
    const RegisterInfo& r = GetParam();
    const Worked* w = WorkedFor(r.reg);
    ASSERT_NE(w, nullptr) << "no worked reply for this register";
    // Comparing the complete record also catches writes to fields that belong to other registers.
    DeviceData expected;
    w->stores(expected);

    DeviceData device;
    const DecodeResult d =
        DecodeReply(ReplyContent(r.reg, w->value), PortRole::Device, device, ",");
    EXPECT_TRUE(d.accepted);
    EXPECT_EQ(device, expected);
    EXPECT_EQ(d.show, w->shows);
    EXPECT_EQ(d.lastPoint, w->point);

    // The reference port differs only in ignoring what is the device's alone.
    DeviceData reference;
    const DecodeResult f =
        DecodeReply(ReplyContent(r.reg, w->value), PortRole::Reference, reference, ",");
    // An ignored reply still counts as accepted; it leaves the record at its defaults and shows
    // nothing.
    EXPECT_TRUE(f.accepted);
    EXPECT_EQ(reference, w->deviceOnly ? DeviceData{} : expected);
    EXPECT_EQ(f.show, w->deviceOnly ? std::vector<ShowText>{} : w->shows);
    EXPECT_EQ(f.lastPoint, w->point);
}

// What the meter's side encodes from a record is what the program's side stores from the bytes.
TEST_P(EachRegister, EncodesWhatItStores) {
    const RegisterInfo& r = GetParam();
    const Worked* w = WorkedFor(r.reg);
    ASSERT_NE(w, nullptr) << "no worked reply for this register";
    DeviceData record;
    // No reply or frame is involved here, so the bytes go straight into the record. For register
    // 40 this keeps 55 as received, where DecodeReply puts 100.
    StoreValue(r, w->value.data(), record);
    // Values of these two kinds leave nothing in the record, so encoding must give no bytes.
    const bool kept = r.kind != ValueKind::None && r.kind != ValueKind::Point;
    EXPECT_EQ(EncodeValue(r, record), kept ? w->value : Bytes{});
    if (r.kind != ValueKind::Remainder) {  // the decoder computes that one instead
        DeviceData expected;
        w->stores(expected);
        EXPECT_EQ(record, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EachRegister, testing::ValuesIn(kRegisterTable),
                         [](const auto& info) {
                             // Googletest wants unique names of letters, digits and underscores;
                             // the register number makes each one unique.
                             return "Register" + std::to_string(info.param.reg);
                         });

}  // namespace
}  // namespace deln
