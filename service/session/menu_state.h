#pragma once

// Which menu items the program enables, worked out in one place from the session's link state.
// Plain code: the window maps each item to its action.

#include <array>
#include <cstdint>

namespace deln {

// What the two lines have come to, as far as the menu cares.
struct LinkState {
    bool deviceShown = false;     // the device view holds a read it can drop
    bool deviceWritable = false;  // the last device read went out whole (or both were connected)
    bool referenceShown = false;  // the reference view holds a read it can drop
    bool connected = false;  // both meters connected with "Установить соединение"
    bool analysisReady = false;  // the device has its five calibration points

    bool operator==(const LinkState&) const = default;
};

// What happens on the lines that the menu follows.
enum class LinkEvent : std::uint8_t {
    DeviceReadWhole,   // F1: every request of the read-all pass went out
    DeviceReadShort,   // F1: a request went out short; the pass ended there
    DeviceReadFailed,  // F1: the port would not open or failed
    BothOpened,        // Ctrl+C: both ports open
    BothOpenedRead,    // Ctrl+C: and the device's read-all pass went out, whole or short
    ReferenceRead,     // F2 or Ctrl+C: the reference meter's read-all pass went out
    DeviceDropped,     // the device view emptied
    ReferenceDropped,  // the reference view emptied
    BothDisconnected,  // "Разорвать соединение с приборами"
    FifthPointTaken,   // the device has its five points
    PointsReset,       // the calibration started over
};

// The state after `event`.
LinkState After(LinkState state, LinkEvent event);

// The items whose enabled state follows the session; every other item stays enabled.
enum class MenuItem : std::uint8_t {
    DropDevice,     // N21 "Разорвать связь" of the device
    WriteDevice,    // N26 "Записать  в прибор"
    DropReference,  // N22 "Разорвать связь" of the reference meter
    DropBoth,       // N20 "Разорвать соединение с приборами"
    Calibrate,      // N7 "Калибровать"
};
inline constexpr std::size_t kMenuItemCount = 5;

using MenuEnabling = std::array<bool, kMenuItemCount>;

// The one rule table: state → the enabled flag of each item, in MenuItem order.
MenuEnabling EnabledItems(const LinkState& state);

// The items an event decides, in MenuItem order; the others keep their flag, so an item that an
// event does not concern is left as it is.
MenuEnabling DecidedBy(LinkEvent event);

constexpr std::size_t Index(MenuItem item) {
    return static_cast<std::size_t>(item);
}

}  // namespace deln
