#pragma once

// One request of a parameter write as it went on the line, as the line service decides it and
// the journal and deln-cli report it.

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace deln {

struct WriteStep {
    enum class How {
        Awaiting,    // out in full; its echo may still come
        Answered,    // the meter echoed it
        NoAnswer,    // out in full; no echo came in time
        LinkFailed,  // it did not go out in full
    };
    std::uint8_t reg = 0;
    std::vector<std::string> sent;      // the texts it carried, as the grid shows them
    std::vector<std::string> answered;  // Answered: the texts the echo carried
    How how = How::Awaiting;
    std::optional<qint64> intent;  // its entry in the journal
    std::uint64_t pass = 0;        // the pass and frame it went out as (LineChannel::Now)
    std::uint64_t frame = 0;
};

}  // namespace deln
