#pragma once

// Test helpers: value bytes of floats, and the content of a reply as the framer hands it over.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "link/bytes.h"
#include "link/frame.h"

namespace deln::test {

inline std::vector<std::uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out;
    for (float v : values) {
        AppendFloat(out, v);
    }
    return out;
}

// The bytes between the markers of a well-formed reply for a register and value, from the meter
// with the given device number.
inline std::vector<std::uint8_t> ReplyContent(std::uint8_t reg,
                                              const std::vector<std::uint8_t>& value,
                                              std::uint8_t device = 1) {
    const auto frame = BuildFrame(device, Command::Read, reg, value);
    return {frame.begin() + 12, frame.end() - 10};
}

}  // namespace deln::test
