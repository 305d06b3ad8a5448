/*
 * Checks the rules that turn link events into enabled menu items. After applies an event to a
 * LinkState, EnabledItems reads the items off that state, and DecidedBy names the items whose
 * enabling the event settles. Small tables let the rules be tried over all 32 flag combinations
 * and the 11 listed events. The sequence cases then chain events, first through After alone and
 * then through a Session, which must reach the same state and announce each event.
 */
#include "service/session/menu_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "service/session/session.h"

namespace deln {

// Has to stand in deln itself: GoogleTest finds it by argument-dependent lookup, which for a
// LinkState searches deln but not the unnamed namespace inside it.
void PrintTo(const LinkState& s, std::ostream* os) {
    *os << "{shown " << s.deviceShown << ", writable " << s.deviceWritable << ", reference "
        << s.referenceShown << ", connected " << s.connected << ", analysis " << s.analysisReady
        << '}';
}

namespace {

using E = LinkEvent;
using M = MenuItem;

// Each item and the one flag of the link state that enables it.
struct ItemFlag {
    MenuItem item;
    // A pointer to member, so one loop can set or read the flag in whichever state it is given.
    bool LinkState::*flag;
};
const ItemFlag kItemFlags[] = {
    {M::DropDevice, &LinkState::deviceShown},       {M::WriteDevice, &LinkState::deviceWritable},
    {M::DropReference, &LinkState::referenceShown}, {M::DropBoth, &LinkState::connected},
    {M::Calibrate, &LinkState::analysisReady},
};

// Bit i sets the flag in row i of kItemFlags. For example 9, binary 01001, gives a state that is
// shown and connected, with the other three flags off.
LinkState StateOf(unsigned bits) {
    LinkState s;
    for (std::size_t i = 0; i < std::size(kItemFlags); ++i) {
        s.*kItemFlags[i].flag = ((bits >> i) & 1U) != 0;
    }
    return s;
}

TEST(MenuRules, EveryStateItemByItem) {
    // An item without a row in the table would have its flag left out of every state below, so the
    // counts must match first.
    ASSERT_EQ(std::size(kItemFlags), kMenuItemCount);
    for (unsigned bits = 0; bits < (1U << kMenuItemCount); ++bits) {
        const LinkState state = StateOf(bits);
        const MenuEnabling enabled = EnabledItems(state);
        for (const ItemFlag& f : kItemFlags) {
            EXPECT_EQ(enabled[Index(f.item)], state.*f.flag)
                << "item " << Index(f.item) << " in " << testing::PrintToString(state);
        }
    }
}

// --- What each event decides -----------------------------------------------------------------

struct Decided {
    LinkEvent event;
    std::set<MenuItem> items;
};

// Being decided does not tell the new value: DeviceReadWhole and DeviceReadShort both decide
// WriteDevice, but the first turns it on and the second off. BothDisconnected decides only
// DropBoth, so a device read earlier stays shown and writable.
const std::vector<Decided> kDecided = {
    {E::DeviceReadWhole, {M::DropDevice, M::WriteDevice}},
    {E::DeviceReadShort, {M::WriteDevice}},
    {E::DeviceReadFailed, {M::WriteDevice}},
    {E::BothOpened, {M::DropBoth}},
    {E::BothOpenedRead, {M::DropBoth, M::DropDevice, M::WriteDevice}},
    {E::ReferenceRead, {M::DropReference}},
    {E::DeviceDropped, {M::DropDevice, M::WriteDevice}},
    {E::ReferenceDropped, {M::DropReference}},
    {E::BothDisconnected, {M::DropBoth}},
    {E::FifthPointTaken, {M::Calibrate}},
    {E::PointsReset, {M::Calibrate}},
};

// Checks both ways: an item in the set must be decided and an item missing from it must not be.
TEST(MenuRules, DecidedByEachEvent) {
    for (const Decided& d : kDecided) {
        const MenuEnabling decided = DecidedBy(d.event);
        for (const ItemFlag& f : kItemFlags) {
            EXPECT_EQ(decided[Index(f.item)], d.items.contains(f.item))
                << "event " << static_cast<int>(d.event) << ", item " << Index(f.item);
        }
    }
}

// The window sets only the items an event decides: an event may not change any other.
TEST(MenuRules, EventsChangeOnlyWhatTheyDecide) {
    for (unsigned bits = 0; bits < (1U << kMenuItemCount); ++bits) {
        const LinkState before = StateOf(bits);
        for (const Decided& d : kDecided) {
            const MenuEnabling was = EnabledItems(before);
            const MenuEnabling now = EnabledItems(After(before, d.event));
            const MenuEnabling decided = DecidedBy(d.event);
            for (std::size_t i = 0; i < kMenuItemCount; ++i) {
                // Decided items may change or stay, so they are skipped. DeviceReadShort decides
                // only WriteDevice, for instance, so DropDevice must be enabled after it exactly
                // when it was before.
                if (!decided[i]) {
                    EXPECT_EQ(now[i], was[i]) << "event " << static_cast<int>(d.event) << ", item "
                                              << i << " from " << testing::PrintToString(before);
                }
            }
        }
    }
}

// --- Event sequences -------------------------------------------------------------------------

struct SequenceCase {
    const char* name;
    std::vector<LinkEvent> events;  // from the start state
    LinkState after;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

// Five bools in the order LinkState takes them; two swapped arguments would still compile.
LinkState Flags(bool shown, bool writable, bool reference, bool connected, bool analysis) {
    return {shown, writable, reference, connected, analysis};
}

class LinkSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(LinkSequence, StateAfter) {
    const SequenceCase& c = GetParam();
    LinkState state;
    for (LinkEvent e : c.events) {
        state = After(state, e);
    }
    EXPECT_EQ(state, c.after);

    // The session follows the same events and announces each with the items it decides.
    Session session("", "");
    std::vector<MenuEnabling> announced;
    QObject::connect(&session, &Session::linkChanged,
                     [&](const LinkState&, const MenuEnabling& d) { announced.push_back(d); });
    // One entry for each event, even where the state does not change: ShortFromStart leaves all
    // flags off but must still be announced.
    std::vector<MenuEnabling> expected;
    for (LinkEvent e : c.events) {
        session.Happened(e);
        expected.push_back(DecidedBy(e));
    }
    EXPECT_EQ(session.Link(), c.after);
    EXPECT_EQ(announced, expected);
}

// In DropDeviceKeepsCalibrate the first two events turn on shown, writable, connected and
// analysis; dropping the device clears shown and writable only, which leaves (false, false, false,
// true, true).
INSTANTIATE_TEST_SUITE_P(
    Events, LinkSequence,
    testing::Values(
        SequenceCase{"Start", {}, Flags(false, false, false, false, false)},
        SequenceCase{"WholeRead", {E::DeviceReadWhole}, Flags(true, true, false, false, false)},
        SequenceCase{"WholeReadThenDropDevice",
                     {E::DeviceReadWhole, E::DeviceDropped},
                     Flags(false, false, false, false, false)},
        SequenceCase{"ShortAfterWhole",
                     {E::DeviceReadWhole, E::DeviceReadShort},
                     Flags(true, false, false, false, false)},
        SequenceCase{"FailedAfterWhole",
                     {E::DeviceReadWhole, E::DeviceReadFailed},
                     Flags(true, false, false, false, false)},
        SequenceCase{"WholeAgainAfterShort",
                     {E::DeviceReadWhole, E::DeviceReadShort, E::DeviceReadWhole},
                     Flags(true, true, false, false, false)},
        SequenceCase{
            "ShortFromStart", {E::DeviceReadShort}, Flags(false, false, false, false, false)},
        SequenceCase{"PortsOpenedOnly", {E::BothOpened}, Flags(false, false, false, true, false)},
        // Ctrl+C: a short pass of the device still leaves it connected and writable.
        SequenceCase{"ConnectWithShortPass",
                     {E::BothOpenedRead, E::ReferenceRead},
                     Flags(true, true, true, true, false)},
        SequenceCase{"ConnectThenDisconnect",
                     {E::BothOpenedRead, E::ReferenceRead, E::BothDisconnected},
                     Flags(true, true, true, false, false)},
        SequenceCase{"DropReferenceKeepsDevice",
                     {E::DeviceReadWhole, E::ReferenceRead, E::ReferenceDropped},
                     Flags(true, true, false, false, false)},
        SequenceCase{"FifthPoint",
                     {E::BothOpenedRead, E::FifthPointTaken},
                     Flags(true, true, false, true, true)},
        SequenceCase{"FifthPointThenReset",
                     {E::BothOpenedRead, E::FifthPointTaken, E::PointsReset},
                     Flags(true, true, false, true, false)},
        SequenceCase{"DropDeviceKeepsCalibrate",
                     {E::BothOpenedRead, E::FifthPointTaken, E::DeviceDropped},
                     Flags(false, false, false, true, true)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deln
