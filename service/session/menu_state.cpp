/*
 * Turns what happens on the two lines into enabled flags for the menu. After folds an event into
 * the LinkState, EnabledItems reads the flags out of that state, and DecidedBy marks which of them
 * the event has a say in, so that a caller can leave the others alone. Nothing is kept between
 * calls: the state comes in by value and goes back to the caller. A new event needs both a case in
 * After and a row in kDecides.
 */
#include "service/session/menu_state.h"

#include <initializer_list>

namespace deln {

namespace {

struct Rule {
    MenuItem item;
    bool LinkState::*enabledBy;
};

// Row order is free, as EnabledItems places each flag by Index(item). A row left out would be
// value-initialised with a null member pointer, which EnabledItems would then dereference.
constexpr std::array<Rule, kMenuItemCount> kRules = {{
    {MenuItem::DropDevice, &LinkState::deviceShown},
    {MenuItem::WriteDevice, &LinkState::deviceWritable},
    {MenuItem::DropReference, &LinkState::referenceShown},
    {MenuItem::DropBoth, &LinkState::connected},
    {MenuItem::Calibrate, &LinkState::analysisReady},
}};

struct Decides {
    LinkEvent event;
    std::initializer_list<MenuItem> items;
};

// Must agree with After: an item belongs to an event's row when the event settles the field behind
// it. DeviceReadShort settles deviceWritable alone, so it gives {false, true, false, false, false}
// and DropDevice keeps its flag.
const std::array<Decides, 11> kDecides = {{
    {LinkEvent::DeviceReadWhole, {MenuItem::DropDevice, MenuItem::WriteDevice}},
    {LinkEvent::DeviceReadShort, {MenuItem::WriteDevice}},
    {LinkEvent::DeviceReadFailed, {MenuItem::WriteDevice}},
    {LinkEvent::BothOpened, {MenuItem::DropBoth}},
    {LinkEvent::BothOpenedRead, {MenuItem::DropBoth, MenuItem::DropDevice, MenuItem::WriteDevice}},
    {LinkEvent::ReferenceRead, {MenuItem::DropReference}},
    {LinkEvent::DeviceDropped, {MenuItem::DropDevice, MenuItem::WriteDevice}},
    {LinkEvent::ReferenceDropped, {MenuItem::DropReference}},
    {LinkEvent::BothDisconnected, {MenuItem::DropBoth}},
    {LinkEvent::FifthPointTaken, {MenuItem::Calibrate}},
    {LinkEvent::PointsReset, {MenuItem::Calibrate}},
}};

}  // namespace

MenuEnabling DecidedBy(LinkEvent event) {
    MenuEnabling decided{};
    for (const Decides& d : kDecides) {
        // An event without a row decides nothing, and two rows for one event would add up.
        if (d.event == event) {
            for (MenuItem item : d.items) {
                decided[Index(item)] = true;
            }
        }
    }
    return decided;
}

LinkState After(LinkState s, LinkEvent event) {
    switch (event) {
        case LinkEvent::DeviceReadWhole:
            s.deviceShown = true;
            s.deviceWritable = true;
            break;
        case LinkEvent::DeviceReadShort:
        case LinkEvent::DeviceReadFailed:
            // The view keeps whatever an earlier read left to drop.
            s.deviceWritable = false;
            break;
        case LinkEvent::BothOpened:
            s.connected = true;
            break;
        case LinkEvent::BothOpenedRead:
            // A short pass still counts as connected here.
            s.connected = true;
            s.deviceShown = true;
            s.deviceWritable = true;
            break;
        case LinkEvent::ReferenceRead:
            s.referenceShown = true;
            break;
        case LinkEvent::DeviceDropped:
            s.deviceShown = false;
            s.deviceWritable = false;
            break;
        case LinkEvent::ReferenceDropped:
            s.referenceShown = false;
            break;
        case LinkEvent::BothDisconnected:
            s.connected = false;
            break;
        case LinkEvent::FifthPointTaken:
            s.analysisReady = true;
            break;
        case LinkEvent::PointsReset:
            s.analysisReady = false;
            break;
    }
    return s;
}

MenuEnabling EnabledItems(const LinkState& state) {
    MenuEnabling enabled{};
    for (const Rule& rule : kRules) {
        enabled[Index(rule.item)] = state.*rule.enabledBy;
    }
    return enabled;
}

}  // namespace deln
