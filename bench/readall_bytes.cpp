// Prints the bytes a read-all pass puts on the line, as the simulated meter answers it: the
// wire-time limit of the read-all figure is these bytes at ten bits each.

#include <cstdio>

#include "link/frame.h"
#include "link/registers.h"
#include "sim/meter.h"

int main() {
    deln::sim::Meter meter;
    std::size_t requestBytes = 0;
    std::size_t replyBytes = 0;
    std::size_t replies = 0;
    for (const std::uint8_t reg : deln::kReadAllList) {
        const auto request = deln::BuildFrame(meter.DeviceNumber(), deln::Command::Read, reg);
        requestBytes += request.size();
        for (const auto& reply : meter.Receive(request)) {
            replyBytes += reply.size();
            ++replies;
        }
    }
    std::printf("requests %zu %zu\nreplies %zu %zu\n", deln::kReadAllList.size(), requestBytes,
                replies, replyBytes);
    return 0;
}
