// Received bytes through the framer and every packet through both decoders: nothing may read
// outside its buffer, whatever arrives on the line.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/decode.h"
#include "link/framer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    deln::PacketFramer framer;
    deln::DeviceData device;
    deln::DeviceData reference;
    // The first byte picks the arrival size, so markers split across arrivals are explored too.
    const std::size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::size_t pos = 1; pos < size; pos += chunk) {
        const std::size_t n = pos + chunk <= size ? chunk : size - pos;
        for (const auto& packet : framer.Feed(std::span(data + pos, n))) {
            deln::DecodeReply(packet, deln::PortRole::Device, device, ",");
            deln::DecodeReply(packet, deln::PortRole::Reference, reference, ",");
        }
    }
    return 0;
}
