#pragma once

// The request frame that goes to a meter, and the checksum that requests and replies share.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace deln {

inline constexpr std::string_view kStartMarker = "VARNHEADER";
inline constexpr std::string_view kStopMarker = "VARNFOOTER";

// Longest payload a frame may carry; a frame is then 31 + 21 = 52 bytes.
inline constexpr int kMaxPayload = 21;
inline constexpr int kFrameOverhead = 31;

// Where the fields of a request frame lie: FF FF "VARNHEADER", length (2), device, two bytes,
// command, register, payload, checksum (2), "VARNFOOTER".
inline constexpr int kFrameDevice = 14;
inline constexpr int kFrameCommand = 17;
inline constexpr int kFrameRegister = 18;
inline constexpr int kFramePayload = 19;
inline constexpr int kFrameTail = 12;  // checksum and stop marker

enum class Command : std::uint8_t { Write = 1, Read = 2 };

// Sum of the bytes taken as unsigned values; 0 for no bytes.
std::int32_t FrameChecksum(const std::uint8_t* bytes, std::size_t count);

// The whole request frame, 31 + n bytes, starting with FF FF. Throws FrameError for a payload
// longer than kMaxPayload, so a frame with another layout is never produced.
std::vector<std::uint8_t> BuildFrame(std::uint8_t deviceNumber, Command command, std::uint8_t reg,
                                     std::span<const std::uint8_t> payload = {});

// The device number as the number edit holds it: a decimal integer from 0 to 255. Throws
// ConversionError naming the text for any other text, a number outside that range included.
std::uint8_t DeviceNumberFromText(std::string_view text);

}  // namespace deln
