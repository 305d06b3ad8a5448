#pragma once

// A run of read requests, as the read-all pass and the poll ticks send them: one request per
// register in order, with the progress told before each and once more at the end. Sending is the
// caller's (it writes a frame and says whether it went out in full, or throws).

#include <cstdint>
#include <functional>
#include <span>

namespace deln {

enum class ShortWrites {
    EndThePass,  // the device's passes: a request not written in full ends it
    GoOn,        // the reference meter's: every request is tried
};

// True when every request went out in full. An error thrown by `send` leaves this function at
// that request. `progress` may be empty; it gets the number of requests done so far.
bool RunReadRequests(std::span<const std::uint8_t> registers,
                     const std::function<bool(std::uint8_t reg)>& send,
                     const std::function<void(int done)>& progress, ShortWrites shortWrites);

}  // namespace deln
