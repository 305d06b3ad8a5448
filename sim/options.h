#pragma once

// Command line of deln-sim.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/faults.h"

namespace deln::sim {

struct SimOptions {
    std::uint8_t deviceNumber = 1;
    FaultOptions faults;
    std::uint32_t baud = 0;  // 0: replies go out as fast as the line takes them
    bool reference = false;  // a second pseudo-terminal with a reference meter
    std::string trace;       // file for the device's received requests
    std::string referenceTrace;
    std::string refusals;  // file for the device's requests it refused, with the reason
    bool help = false;
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // nullopt: `error` says what is wrong
    std::string error;
};

// The arguments after the program name. Values follow their option ("--seed 7") or are
// attached with '=' ("--seed=7").
ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string Usage();

}  // namespace deln::sim
