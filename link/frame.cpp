/*
 * Lays out requests to a meter and supplies the byte sum that DecodeReply also uses to check
 * replies. BuildFrame refuses an oversized payload before it builds anything, then writes the
 * lead-in bytes, start marker, length, summed bytes, checksum and stop marker in that order.
 * DeviceNumberFromText turns text into the one-byte number that such a frame carries.
 */
#include "link/frame.h"

#include <string>

#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

std::int32_t FrameChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;  // unsigned: a long run of 0xFF must not overflow a signed sum
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::int32_t>(sum);
}

std::vector<std::uint8_t> BuildFrame(std::uint8_t deviceNumber, Command command, std::uint8_t reg,
                                     std::span<const std::uint8_t> payload) {
    if (payload.size() > static_cast<std::size_t>(kMaxPayload)) {
        throw FrameError(MarkedText{kPayloadTooLongText,
                                    {std::to_string(payload.size()), std::to_string(kMaxPayload)}});
    }
    const auto n = static_cast<std::uint16_t>(payload.size());
    // Counts the five bytes from device number to register plus the payload, but not itself, the
    // checksum or the markers: a two-byte payload gives 7.
    const std::uint16_t length = n + 5;

    std::vector<std::uint8_t> frame;
    frame.reserve(kFrameOverhead + n);
    frame.push_back(0xFF);
    frame.push_back(0xFF);
    frame.insert(frame.end(), kStartMarker.begin(), kStartMarker.end());
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    // The checksum starts here, so it leaves out the markers and the length.
    const std::size_t summed = frame.size();
    frame.push_back(deviceNumber);
    frame.push_back(0x01);
    frame.push_back(0x00);
    frame.push_back(static_cast<std::uint8_t>(command));
    frame.push_back(reg);
    frame.insert(frame.end(), payload.begin(), payload.end());
    const auto sum =
        static_cast<std::uint32_t>(FrameChecksum(frame.data() + summed, frame.size() - summed));
    // Only the low 16 bits go out, low byte first: a sum of 0x0234 is sent as 34 02.
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
    frame.insert(frame.end(), kStopMarker.begin(), kStopMarker.end());
    return frame;
}

std::uint8_t DeviceNumberFromText(std::string_view text) {
    const std::int32_t number = TextToWhole(text);
    // Cutting to 8 bits would address another meter on the same line ("257" would reach 1).
    if (number < 0 || number > 0xFF) {
        throw ConversionError(MarkedText{kNotDeviceNumberText, {std::string(text)}});
    }
    return static_cast<std::uint8_t>(number);
}

}  // namespace deln
