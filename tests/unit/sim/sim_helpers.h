#pragma once

// Test helpers for the simulated meter: requests as the program builds them, and replies taken
// back through the program's own framer and decoder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/decode.h"
#include "link/frame.h"
#include "link/framer.h"
#include "sim/meter.h"
#include "tests/support/hex.h"

namespace deln::sim::test {

using deln::test::Hex;

inline Bytes ReadRequest(std::uint8_t reg, std::uint8_t device = 1) {
    return BuildFrame(device, Command::Read, reg);
}

inline Bytes WriteRequest(std::uint8_t reg, const Bytes& payload, std::uint8_t device = 1) {
    return BuildFrame(device, Command::Write, reg, payload);
}

// The bytes between the markers of one whole frame.
inline Bytes Content(const Bytes& frame) {
    PacketFramer framer;
    const auto packets = framer.Feed(frame);
    return packets.size() == 1 ? packets.front() : Bytes{};
}

// Register byte and value of a reply frame.
inline std::uint8_t ReplyRegister(const Bytes& frame) {
    return Content(frame).at(6);
}
inline std::uint8_t ReplyCommand(const Bytes& frame) {
    return Content(frame).at(5);
}
inline Bytes ReplyValue(const Bytes& frame) {
    const Bytes c = Content(frame);
    return c.size() < 9 ? Bytes{} : Bytes(c.begin() + 7, c.end() - 2);
}

// Feeds chunks through one framer into the decoder, as the program's device port does.
struct Receiver {
    PacketFramer framer;
    DeviceData record;
    std::vector<DecodeResult> results;

    void Take(const Bytes& chunk) {
        for (const Packet& p : framer.Feed(chunk)) {
            results.push_back(DecodeReply(p, PortRole::Device, record, ","));
        }
    }
    void TakeAll(const std::vector<Bytes>& chunks) {
        for (const Bytes& c : chunks) {
            Take(c);
        }
    }
    std::size_t Accepted() const {
        std::size_t n = 0;
        for (const auto& r : results) {
            n += r.accepted ? 1 : 0;
        }
        return n;
    }
};

}  // namespace deln::sim::test
