/*
 * Pins down the bytes of an outgoing frame, the checksum it carries and the parsing of a device
 * number from text. BuildFrame puts two FF bytes and a header text first, then the length, device,
 * command, register, payload and checksum, and ends with a footer text. The expected bytes are
 * written out by hand, so a change in layout or byte order fails here.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include "link/errors.h"
#include "tests/support/hex.h"

namespace deln {
namespace {

using test::Ascii;
using test::Concat;
using test::Hex;

struct FrameCase {
    const char* name;
    std::uint8_t device;
    Command command;
    std::uint8_t reg;
    std::vector<std::uint8_t> payload;
    std::vector<std::uint8_t> middle;  // length through checksum
};

class FrameBytes : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameBytes, LaidOutByteForByte) {
    const auto& c = GetParam();
    const auto expected =
        Concat({Hex("FF FF"), Ascii("VARNHEADER"), c.middle, Ascii("VARNFOOTER")});
    EXPECT_EQ(BuildFrame(c.device, c.command, c.reg, c.payload), expected);
}

// The length counts five bytes from device to register plus the payload. WriteDiameter100 has two
// payload bytes, so its length is 7, and its sum is 1 + 1 + 0 + 1 + 9 + 100 = 112, sent as 70 00.
INSTANTIATE_TEST_SUITE_P(
    WorkedFrames, FrameBytes,
    testing::Values(
        FrameCase{"ReadLastPoint", 1, Command::Read, 52, {}, Hex("05 00 01 01 00 02 34 38 00")},
        FrameCase{"WriteDiameter100", 1, Command::Write, 9, Hex("64 00"),
                  Hex("07 00 01 01 00 01 09 64 00 70 00")},
        FrameCase{"CloseWrite", 1, Command::Write, 24, {}, Hex("05 00 01 01 00 01 18 1B 00")},
        FrameCase{"ReadClockDevice3", 3, Command::Read, 25, {}, Hex("05 00 03 01 00 02 19 1F 00")},
        // 255 + 1 + 0 + 1 + 255 + 255 + 255 = 1022: the sum carries into the high byte.
        FrameCase{"ChecksumHighByte", 0xFF, Command::Write, 0xFF, Hex("FF FF"),
                  Hex("07 00 FF 01 00 01 FF FF FF FE 03")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frame, LongestPayloadGives52Bytes) {
    const std::vector<std::uint8_t> payload(21, 0);
    const auto frame = BuildFrame(1, Command::Write, 10, payload);
    // 2 marker bytes + 10 header + 2 length + 26 counted bytes + 2 checksum + 10 footer = 52. The
    // length field starts at offset 12 and holds 26, or 0x1A.
    ASSERT_EQ(frame.size(), 52u);
    EXPECT_EQ(frame[12], 0x1A);
    EXPECT_EQ(frame[13], 0x00);
}

TEST(Frame, PayloadOver21BytesIsRefused) {
    // One byte over the limit throws; the payload is not cut to fit.
    const std::vector<std::uint8_t> payload(22, 0);
    EXPECT_THROW(BuildFrame(1, Command::Write, 10, payload), FrameError);
}

TEST(Frame, ChecksumSumsUnsignedBytes) {
    const auto bytes = Hex("01 01 00 02 34");
    EXPECT_EQ(FrameChecksum(bytes.data(), bytes.size()), 56);
    // A null pointer is accepted when the count is zero.
    EXPECT_EQ(FrameChecksum(nullptr, 0), 0);
    const std::vector<std::uint8_t> many(1000, 0xFF);
    // The sum is not cut to 16 bits. Signed bytes would give -1000 here.
    EXPECT_EQ(FrameChecksum(many.data(), many.size()), 255000);
}

TEST(DeviceNumber, DecimalIntegerFrom0To255) {
    // A sign, surrounding spaces and leading zeros are allowed. "0255" is read as decimal, not
    // octal.
    const std::pair<const char*, int> cases[] = {{"1", 1},   {"100", 100}, {"0", 0},
                                                 {"+7", 7},  {"255", 255}, {"-0", 0},
                                                 {" 5 ", 5}, {"0255", 255}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DeviceNumberFromText(text), expected) << text;
    }
}

// A number outside 0..255 fails like letters do: cut to 8 bits it would address another meter.
TEST(DeviceNumber, NonIntegerOrOutOfRangeTextIsAConversionErrorNamingIt) {
    // Cut to 8 bits, 257 and 65537 would both become device 1. "99999999999" does not fit in 32
    // bits.
    for (const char* text : {"", "abc", "1,5", "0x10", "99999999999", "1 2", "   ", "256", "257",
                             "300", "-1", "-256", "65537", "2147483647", "-2147483648"}) {
        try {
            DeviceNumberFromText(text);
            // Reached when nothing was thrown. An exception of another type escapes the catch and
            // fails the test too.
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace deln
