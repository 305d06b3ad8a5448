#pragma once

// Command line of deln-sim.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.h"
#include "sim/stand.h"

namespace deln::sim {

struct SimOptions {
    std::vector<std::uint8_t> deviceNumbers{1};  // a meter for each, on the one line
    FaultOptions faults;
    std::uint32_t baud = 0;  // 0: replies go out as fast as the line takes them
    bool reference = false;  // a second pseudo-terminal with a reference meter
    std::string trace;       // file for the device's received requests
    std::string referenceTrace;
    std::string refusals;  // file for the device's requests it refused, with the reason
    // Which writes the meters echo, on both lines.
    WriteEcho writeEcho = WriteEcho::All;
    // The meters sit on the calibration stand's flow line; its seed is the faults' seed.
    std::optional<StandOptions> stand;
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
