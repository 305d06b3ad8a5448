/*
 * Signed and float values pass through the 32-bit unsigned functions with their bit pattern
 * unchanged; the loaders read a fixed two or four bytes with no bounds check, so callers check the
 * length first, as DecodeReply does.
 */
#pragma once

// Little-endian values on the wire, independent of the host's byte order.

#include <bit>
#include <cstdint>
#include <vector>

namespace deln {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::int32_t LoadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(LoadU32(p));
}

inline float LoadFloat(const std::uint8_t* p) {
    return std::bit_cast<float>(LoadU32(p));
}

inline void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Low byte first: 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    }
}

inline void AppendI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    AppendU32(out, static_cast<std::uint32_t>(v));
}

inline void AppendFloat(std::vector<std::uint8_t>& out, float v) {
    AppendU32(out, std::bit_cast<std::uint32_t>(v));
}

}  // namespace deln
