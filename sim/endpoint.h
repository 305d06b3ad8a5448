#pragma once

// One line of deln-sim: the meters on it, the pseudo-terminal they are served on, the replies
// still to go out, and the logs of what came in. Linux only, as the simulator is.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "sim/bus.h"
#include "sim/faults.h"
#include "sim/meter.h"

namespace deln::sim {

using SteadyTime = std::chrono::steady_clock::time_point;

// After a hang-up the master is not polled for this long.
inline constexpr auto kHangupRetry = std::chrono::milliseconds(100);

// The meters of one line on one pseudo-terminal.
struct Endpoint {
    std::string label;  // "device" or "reference"
    int master = -1;
    int slave = -1;  // held open so the master never sees a hang-up when the client closes
    std::string path;
    Bus bus;
    FaultInjector faults;
    std::FILE* trace = nullptr;
    std::FILE* refusals = nullptr;

    std::deque<Bytes> out;    // chunks still to go, front partly written
    std::size_t written = 0;  // bytes of out.front() already written
    std::size_t pending = 0;  // bytes in out not yet written
    SteadyTime nextWrite{};
    bool blocked = false;     // the line took no more: wait for POLLOUT
    SteadyTime quietUntil{};  // after a hang-up, do not poll the master for a while

    Endpoint(std::string name, std::vector<Meter> meters, const FaultOptions& faultOptions);
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;
};

// Takes what the master holds, lets the meters answer it and queues their replies.
void ReadRequests(Endpoint& ep, SteadyTime now);

// Writes what the pacing allows now; sets nextWrite for the rest. `baud` 0: no pacing.
void WriteReplies(Endpoint& ep, std::uint32_t baud, SteadyTime now);

// Opens a log for appending; no path, no log. False, said on standard error, when it cannot be
// opened.
bool OpenLog(const std::string& path, std::FILE*& file);

}  // namespace deln::sim
