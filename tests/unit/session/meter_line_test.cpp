/*
 * Checks how a MeterLine keeps two texts for a grid cell: the held text, which comes from the
 * meter's replies, and a pending edit laid over it. HeldText gives the first; ValueText gives the
 * edit where there is one and the held text otherwise. A reply renews the held text and takes away
 * the edit of a row it fills, unless that edit is newer than the request. The cases follow this
 * path from a first read through editing and reading again to the resets.
 */
#include "service/session/meter_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/registers.h"
#include "tests/support/hex.h"
#include "tests/unit/session/session_helpers.h"

namespace deln {
namespace {

using test::AllRows;
using test::Floats;
using test::Hex;
using test::Param;
using test::Receive;
using test::Reply;
using test::Share;

// Works on its own copy, so the caller's packet stays as it was. Flipping all eight bits changes
// the last byte whatever it held. The packet must not be empty, since back() needs an element.
std::vector<std::uint8_t> Corrupted(std::vector<std::uint8_t> packet) {
    packet.back() ^= 0xFF;  // the checksum no longer matches
    return packet;
}

// --- A read gives held values ----------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> packets;  // received in this order
    std::map<GridRow, std::string> held;             // every other row shows its placeholder
    std::vector<std::uint8_t> answered;              // every other register has not answered
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadGivesHeld : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadGivesHeld, RowsHoldTheReplysTexts) {
    const ReadCase& c = GetParam();
    MeterLine line(PortRole::Device, "");
    test::EditSignals edits(line);
    for (const auto& packet : c.packets) {
        Receive(line, packet);
    }
    // Goes over the rows of both grids, so a reply that spills into a row the case does not list
    // fails too.
    for (const GridRow& at : AllRows()) {
        const auto it = c.held.find(at);
        const std::string expected =
            it != c.held.end() ? it->second : std::string(Placeholder(at.grid));
        EXPECT_EQ(line.HeldText(at), expected) << testing::PrintToString(at);
        EXPECT_EQ(line.ValueText(at), expected) << testing::PrintToString(at);
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int reg = 0; reg < 256; ++reg) {
        const bool expected = std::ranges::count(c.answered, reg) > 0;
        EXPECT_EQ(line.Answered(static_cast<std::uint8_t>(reg)), expected) << "register " << reg;
    }
    EXPECT_TRUE(line.Edits().empty());
    // Filling rows from replies is no edit, so editChanged must not be emitted.
    EXPECT_TRUE(edits.rows.empty());
}

// Numbers come low byte first: E8 03 is 0x03E8 = 1000, B0 04 is 0x04B0 = 1200, and FF FF FF FF as
// a signed 32-bit number is -1. 0.1F has no exact binary form, which shows in the text
// 0,100000001490116. In AirThenRemainder the remainder's own reply carries 0, yet share row 20
// holds 100 - 97,5 = 2,5, worked out from the other share.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadGivesHeld,
    testing::Values(
        ReadCase{"NothingRead", {}, {}, {}},
        ReadCase{"Diameter", {Reply(reg::kDiameter, Hex("E8 03"))}, {{Param(5), "1000"}}, {9}},
        ReadCase{"ThreeCoefficients",
                 {Reply(reg::kCoefficients, Floats({2.0F, 0.5F, 0.1F}))},
                 {{Param(7), "2"}, {Param(8), "0,5"}, {Param(9), "0,100000001490116"}},
                 {17}},
        ReadCase{"DayStartNegative",
                 {Reply(reg::kDayStart, Hex("FF FF FF FF"))},
                 {{Param(10), "-1"}},
                 {21}},
        ReadCase{"SpeedCoefficient",
                 {Reply(reg::kSpeedCoefficient, Floats({1.25F}))},
                 {{Param(6), "1,25"}},
                 {50}},
        ReadCase{"AirThenRemainder",
                 {Reply(32, Floats({97.5F})), Reply(reg::kRemainder, Floats({0.0F}))},
                 {{Share(1), "97,5"}, {Share(20), "2,5"}},
                 {32, 40}},
        ReadCase{"LaterReplyWins",
                 {Reply(reg::kDiameter, Hex("E8 03")), Reply(reg::kDiameter, Hex("B0 04"))},
                 {{Param(5), "1200"}},
                 {9}},
        // Replies that fill no grid row still count as answered.
        ReadCase{"ClockAndFlows",
                 {Reply(reg::kClock, Hex("09 07 0E 05 02 68 05")),
                  Reply(reg::kFlows, std::vector<std::uint8_t>(21, 0))},
                 {},
                 {25, 10}},
        // A dropped packet changes nothing; the good one after it still lands.
        ReadCase{"DroppedPacket",
                 {Corrupted(Reply(reg::kDiameter, Hex("E8 03"))), Reply(50, Floats({2.0F}))},
                 {{Param(6), "2"}},
                 {50}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A typed cell gives a pending edit -------------------------------------------------------

struct EditStep {
    std::string text;
    EditOrigin origin = EditOrigin::Typed;
};

struct EditCase {
    const char* name;
    GridRow at;
    std::vector<EditStep> steps;
    std::optional<PendingEdit> edit;  // what is pending at the end
    std::size_t signals;              // editChanged emitted, each for `at`
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditOfCell : public testing::TestWithParam<EditCase> {};

// Parameter row 5 holds "1000" from the meter; row 11 has no register and is never read.
TEST_P(EditOfCell, PendingOverHeld) {
    const EditCase& c = GetParam();
    MeterLine line(PortRole::Device, "");
    Receive(line, Reply(reg::kDiameter, Hex("E8 03")));
    // The text before any edit: "1000" for row 5, the placeholder for a row never read. SetEdit
    // must leave it alone.
    const std::string held = line.HeldText(c.at);
    test::EditSignals signals(line);

    for (const EditStep& step : c.steps) {
        line.SetEdit(c.at, step.text, step.origin);
    }

    EXPECT_EQ(line.HeldText(c.at), held);
    if (c.edit) {
        ASSERT_NE(line.EditAt(c.at), nullptr);
        EXPECT_EQ(*line.EditAt(c.at), *c.edit);
        EXPECT_EQ(line.ValueText(c.at), c.edit->text);
        // All steps go to one cell, so a later one replaces the edit and does not add a second.
        EXPECT_EQ(line.Edits().size(), 1U);
    } else {
        EXPECT_EQ(line.EditAt(c.at), nullptr);
        EXPECT_EQ(line.ValueText(c.at), held);
        EXPECT_TRUE(line.Edits().empty());
    }
    // Holds the cell c.signals times, so both the number of signals and the row each one names
    // must fit.
    EXPECT_EQ(signals.rows, std::vector<GridRow>(c.signals, c.at));
}

constexpr auto kTyped = EditOrigin::Typed;
constexpr auto kLoaded = EditOrigin::Loaded;
constexpr auto kApplied = EditOrigin::Applied;

// A typed text equal to the held one makes no edit and removes an earlier one, while loaded and
// applied texts are kept even then. Signals count changes of text or origin: 1200 typed twice
// gives one, 1200 typed and then loaded gives two. In HeldTypedOverLoaded one signal is for the
// edit coming and one for it going.
INSTANTIATE_TEST_SUITE_P(
    Cells, EditOfCell,
    testing::Values(
        EditCase{"TypedOverHeld", Param(5), {{"1200"}}, PendingEdit{"1200", kTyped}, 1},
        EditCase{"TypedKeyByKey", Param(5), {{"1"}, {"12"}, {"120"}}, PendingEdit{"120"}, 3},
        EditCase{"SameTextTwice", Param(5), {{"1200"}, {"1200"}}, PendingEdit{"1200"}, 1},
        EditCase{"TypedBackToHeld", Param(5), {{"1200"}, {"1000"}}, std::nullopt, 2},
        EditCase{"TypedHeldIsNoEdit", Param(5), {{"1000"}}, std::nullopt, 0},
        EditCase{"RowNeverRead", Param(11), {{"5"}}, PendingEdit{"5"}, 1},
        EditCase{"PlaceholderTypedIsNoEdit", Param(11), {{"Неизвестно"}}, std::nullopt, 0},
        EditCase{"ShareNeverRead", Share(3), {{"1,5"}}, PendingEdit{"1,5"}, 1},
        EditCase{"LoadedEqualToHeldIsKept",
                 Param(5),
                 {{"1000", kLoaded}},
                 PendingEdit{"1000", kLoaded},
                 1},
        EditCase{"AppliedEqualToHeldIsKept",
                 Param(5),
                 {{"1000", kApplied}},
                 PendingEdit{"1000", kApplied},
                 1},
        EditCase{"SameTextNewOrigin",
                 Param(5),
                 {{"1200"}, {"1200", kLoaded}},
                 PendingEdit{"1200", kLoaded},
                 2},
        EditCase{"HeldTypedOverLoaded", Param(5), {{"1000", kLoaded}, {"1000"}}, std::nullopt, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Dropping where nothing is pending stays silent. The two signals at the end are one for setting
// the edit and one for its removal.
TEST(DropEdit, SignalsOnlyAnEdit) {
    MeterLine line(PortRole::Device, "");
    test::EditSignals signals(line);
    line.DropEdit(Param(5));
    EXPECT_TRUE(signals.rows.empty());
    line.SetEdit(Param(5), "7", EditOrigin::Typed);
    line.DropEdit(Param(5));
    EXPECT_EQ(line.EditAt(Param(5)), nullptr);
    EXPECT_EQ(signals.rows, std::vector<GridRow>(2, Param(5)));
}

// --- An answered write, read again, makes the value held -------------------------------------

struct WriteCase {
    const char* name;
    GridRow at;
    PendingEdit edit;
    std::vector<std::uint8_t> packet;  // the meter's reply when read again
    std::string held;                  // the row's held text after it
    // True where no valid reply reaches the row: the packet is for another register or is dropped
    // for its checksum.
    bool editKept;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadAgain : public testing::TestWithParam<WriteCase> {};

// Beside the edit under test, row 11 (no register) has an edit that no reply may touch.
TEST_P(ReadAgain, ReplyReplacesEdit) {
    const WriteCase& c = GetParam();
    MeterLine line(PortRole::Device, "");
    // Gives rows 5, 7, 8 and 9 held texts, so a case can tell a renewed text from one left alone.
    Receive(line, Reply(reg::kDiameter, Hex("E8 03")));
    Receive(line, Reply(reg::kCoefficients, Floats({2.0F, 0.5F, 0.1F})));
    line.SetEdit(c.at, c.edit.text, c.edit.origin);
    line.SetEdit(Param(11), "3", EditOrigin::Typed);
    // Listens only from here, so the two edits just set are not recorded.
    test::EditSignals signals(line);

    Receive(line, c.packet);

    EXPECT_EQ(line.HeldText(c.at), c.held);
    if (c.editKept) {
        ASSERT_NE(line.EditAt(c.at), nullptr);
        EXPECT_EQ(*line.EditAt(c.at), c.edit);
        EXPECT_TRUE(signals.rows.empty());
    } else {
        EXPECT_EQ(line.EditAt(c.at), nullptr);
        EXPECT_EQ(line.ValueText(c.at), c.held);
        // One signal, for the edited row only: a coefficients reply also fills rows 7 and 9, but
        // they had no edit to lose.
        EXPECT_EQ(signals.rows, std::vector<GridRow>{c.at});
    }
    ASSERT_NE(line.EditAt(Param(11)), nullptr);
    EXPECT_EQ(line.EditAt(Param(11))->text, "3");
}

// LoadedCoefficientB edits one of the three rows its reply fills. In MeterKeptOldValue 1200 was
// typed but the meter answers 1000: the edit still goes and the row shows 1000. In the last two
// cases nothing arrives for row 5, so it keeps the 1000 from the set-up together with its edit.
INSTANTIATE_TEST_SUITE_P(
    Writes, ReadAgain,
    testing::Values(
        WriteCase{"TypedDiameter",
                  Param(5),
                  {"1200", kTyped},
                  Reply(reg::kDiameter, Hex("B0 04")),
                  "1200",
                  false},
        WriteCase{"LoadedCoefficientB",
                  Param(8),
                  {"0,75", kLoaded},
                  Reply(reg::kCoefficients, Floats({2.0F, 0.75F, 0.1F})),
                  "0,75",
                  false},
        WriteCase{"AppliedSpeedCoefficient",
                  Param(6),
                  {"1,5", kApplied},
                  Reply(reg::kSpeedCoefficient, Floats({1.5F})),
                  "1,5",
                  false},
        WriteCase{
            "LoadedShare", Share(1), {"97,5", kLoaded}, Reply(32, Floats({97.5F})), "97,5", false},
        // The meter's value is what it holds, whether or not it took the write.
        WriteCase{"MeterKeptOldValue",
                  Param(5),
                  {"1200", kTyped},
                  Reply(reg::kDiameter, Hex("E8 03")),
                  "1000",
                  false},
        WriteCase{"OtherRegister",
                  Param(5),
                  {"1200", kTyped},
                  Reply(reg::kSpeedCoefficient, Floats({1.5F})),
                  "1000",
                  true},
        WriteCase{"DroppedReply",
                  Param(5),
                  {"1200", kTyped},
                  Corrupted(Reply(reg::kDiameter, Hex("B0 04"))),
                  "1000",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A reply takes away only the edits made before its request --------------------------------

struct OriginCase {
    const char* name;
    bool editBeforeRequest;  // else typed while the request was under way
    bool editKept;
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyOriginTest : public testing::TestWithParam<OriginCase> {};

TEST_P(ReplyOriginTest, NewerEditOutlivesTheReply) {
    const OriginCase& c = GetParam();
    MeterLine line(PortRole::Device, "");
    Receive(line, Reply(reg::kDiameter, Hex("E8 03")));
    line.SetEdit(Param(5), "1200", EditOrigin::Typed);
    if (!c.editBeforeRequest) {
        // Leaves the row without an edit when the request is made, so the 1500 typed afterwards is
        // the only one pending.
        line.DropEdit(Param(5));
    }
    const std::uint64_t asked = line.EditSerial();  // the request is asked for here
    if (!c.editBeforeRequest) {
        line.SetEdit(Param(5), "1500", EditOrigin::Typed);
    }
    // Decoded here and not through Receive, because the test has to hand over the serial noted at
    // the request.
    const DecodeResult echo =
        DecodeReply(Reply(reg::kDiameter, Hex("B0 04")), line.Role(), line.Record(), test::kSep);
    // An edit already made when the serial was noted gives way to the reply; one made since then
    // is kept. The held text becomes 1200 either way.
    line.Accept(echo, ReplyOrigin{1, 1, asked});

    EXPECT_EQ(line.HeldText(Param(5)), "1200");
    if (c.editKept) {
        ASSERT_NE(line.EditAt(Param(5)), nullptr);
        EXPECT_EQ(line.EditAt(Param(5))->text, "1500");
    } else {
        EXPECT_EQ(line.EditAt(Param(5)), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ReplyOriginTest,
                         testing::Values(OriginCase{"EditBeforeTheRequest", true, false},
                                         OriginCase{"EditTypedMeanwhile", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Resets ----------------------------------------------------------------------------------

struct ResetCase {
    const char* name;
    std::function<void(MeterLine&)> reset;
    bool valuesKept;   // held texts and edits
    bool answersKept;  // Answered
    int gridsReset;
    int cleared;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class LineReset : public testing::TestWithParam<ResetCase> {};

TEST_P(LineReset, ForgetsWhatItShould) {
    const ResetCase& c = GetParam();
    MeterLine line(PortRole::Device, "");
    Receive(line, Reply(reg::kDiameter, Hex("E8 03")));
    Receive(line, Reply(32, Floats({97.5F})));
    // Rows 6 and 2 were never read, so these edits lie over placeholders, while parameter row 5
    // and share row 1 have held texts without edits. The checks can thus tell lost edits from lost
    // held texts.
    line.SetEdit(Param(6), "1,5", EditOrigin::Applied);
    line.SetEdit(Share(2), "1", EditOrigin::Typed);
    int gridsReset = 0;
    int cleared = 0;
    QObject::connect(&line, &MeterLine::gridsReset, [&] { ++gridsReset; });
    QObject::connect(&line, &MeterLine::cleared, [&] { ++cleared; });

    c.reset(line);

    // A forgotten row goes back to the placeholder of its grid, which differs between parameters
    // and shares.
    EXPECT_EQ(line.HeldText(Param(5)), c.valuesKept ? "1000" : "Неизвестно");
    EXPECT_EQ(line.HeldText(Share(1)), c.valuesKept ? "97,5" : "0%");
    EXPECT_EQ(line.ValueText(Param(6)), c.valuesKept ? "1,5" : "Неизвестно");
    EXPECT_EQ(line.ValueText(Share(2)), c.valuesKept ? "1" : "0%");
    EXPECT_EQ(line.Edits().size(), c.valuesKept ? 2U : 0U);
    EXPECT_EQ(line.Answered(reg::kDiameter), c.answersKept);
    EXPECT_EQ(line.Answered(32), c.answersKept);
    EXPECT_EQ(gridsReset, c.gridsReset);
    EXPECT_EQ(cleared, c.cleared);
}

// ResetGrids drops texts and edits but keeps which registers have answered. BeginReadAll does the
// reverse, so the grids stay filled while the registers must answer again, and it emits neither
// signal. Clear forgets both and emits cleared without gridsReset, so a listener that needs to
// know of either has to connect to both.
INSTANTIATE_TEST_SUITE_P(
    Resets, LineReset,
    testing::Values(
        ResetCase{"ResetGrids", [](MeterLine& l) { l.ResetGrids(); }, false, true, 1, 0},
        ResetCase{"Clear", [](MeterLine& l) { l.Clear(); }, false, false, 0, 1},
        ResetCase{"BeginReadAll", [](MeterLine& l) { l.BeginReadAll(); }, true, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deln
