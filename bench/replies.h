#pragma once

// Reply streams as the program receives them, made by the simulated meter itself: one read-all
// pass followed by a minute of once-a-second polling. That mix, not one register repeated, is
// what the framer and the decoder see in use.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/frame.h"
#include "link/registers.h"
#include "sim/faults.h"
#include "sim/meter.h"

namespace deln::bench {

struct ReplyMix {
    std::vector<std::uint8_t> bytes;  // everything on the line, concatenated
    std::vector<Packet> packets;      // the packets between the markers, in order
};

// Replies to a read-all pass and `pollTicks` poll ticks, the fault options applied.
inline ReplyMix MakeReplyMix(int pollTicks, const sim::FaultOptions& faults = {}) {
    sim::Meter meter;
    sim::FaultInjector injector(faults);
    ReplyMix mix;
    const auto ask = [&](std::uint8_t reg) {
        const auto request = BuildFrame(meter.DeviceNumber(), Command::Read, reg);
        for (const auto& chunk : injector.Apply(meter.Receive(request))) {
            mix.bytes.insert(mix.bytes.end(), chunk.begin(), chunk.end());
        }
    };
    for (const std::uint8_t reg : kReadAllList) {
        ask(reg);
    }
    for (int tick = 0; tick < pollTicks; ++tick) {
        meter.Advance(1.0);
        for (const std::uint8_t reg : kDevicePollList) {
            ask(reg);
        }
    }
    PacketFramer framer;
    mix.packets = framer.Feed(mix.bytes);
    return mix;
}

}  // namespace deln::bench
