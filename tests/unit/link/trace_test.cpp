/*
 * Pins the text form of a trace: lines that TraceLine writes must come back unchanged through
 * ParseTraceLine, other text must be refused, and ReplyNote must word a decoder's result. A line
 * holds five tab-separated fields, namely time, port, direction, hex bytes and note, and ends in a
 * newline. The last test drives TraceFile on a real file in the temporary folder.
 */
#include "link/trace.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace deln {
namespace {

TEST(TraceLine, WritesAndReadsBack) {
    const std::array<std::uint8_t, 4> bytes = {0xFF, 0x0A, 0x56, 0x00};
    const auto when = std::chrono::system_clock::now();
    // Port names as Linux and Windows give them, the device path of COM10 and above included.
    for (const std::string port : {"/dev/pts/3", "COM1", "\\\\.\\COM10"}) {
        const std::string line = TraceLine(when, port, "RX", bytes, "reg 9: 1000");
        ASSERT_EQ(line.back(), '\n');
        EXPECT_NE(line.find("\t" + port + "\tRX\tFF 0A 56 00\treg 9: 1000\n"), std::string::npos);
        // With a time such as "2026-12-16 10:30:00.123", index 4 is the first dash of the date and
        // index 19 the point before the milliseconds.
        EXPECT_EQ(line[4], '-');
        EXPECT_EQ(line[19], '.');  // milliseconds

        // The parser is given the line without its newline, so the last character is cut off
        // first.
        const auto r = ParseTraceLine(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(r.has_value()) << port;
        EXPECT_EQ(r->port, port);
        EXPECT_EQ(r->direction, "RX");
        EXPECT_EQ(r->bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(r->note, "reg 9: 1000");
    }
}

TEST(TraceLine, EmptyBytesAndNote) {
    const std::string line = TraceLine(std::chrono::system_clock::now(), "ttyS0", "TX", {}, "");
    const auto r = ParseTraceLine(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->bytes.empty());
    EXPECT_EQ(r->note, "");
}

TEST(ParseTraceLine, RefusesOtherText) {
    // In turn: no fields, spaces instead of tabs, a non-hex digit, half a byte, five fields whose
    // first is no time, and two bytes run together without a space.
    for (const char* text : {"", "RX FF FF", "2026-12-16 10:30:00.123\tp\tRX\tFG\t",
                             "2026-12-16 10:30:00.123\tp\tRX\tF\t", "a\tb\tc\td\te",
                             "2026-12-16 10:30:00.123\tp\tRX\tFFF0\t"}) {
        EXPECT_FALSE(ParseTraceLine(text).has_value()) << text;
    }
}

TEST(ReplyNote, SaysWhatTheDecoderMadeOfIt) {
    DecodeResult diameter;
    diameter.accepted = true;
    diameter.reg = 9;
    diameter.show = {{Target::ParameterCell, 5, "1000"}};
    EXPECT_EQ(ReplyNote(diameter, ","), "reg 9: 1000");

    DecodeResult point;
    point.accepted = true;
    point.reg = 52;
    point.lastPoint = std::array<float, 4>{1.5F, 5.75F, 0, 25.75F};
    EXPECT_EQ(ReplyNote(point, ","), "reg 52: 1,5 5,75 0 25,75");

    DecodeResult empty;
    empty.accepted = true;
    empty.reg = 22;
    EXPECT_EQ(ReplyNote(empty, ","), "reg 22");

    DecodeResult bad;
    bad.dropped = DropReason::BadChecksum;
    EXPECT_EQ(ReplyNote(bad, ","), "dropped: bad checksum");
}

TEST(TraceFile, AppendsAndRefusesAnUnwritablePath) {
    const std::string path = ::testing::TempDir() + "deln-trace-test.txt";
    // TraceFile appends, so lines left by an earlier run would spoil the count of two.
    std::remove(path.c_str());
    const std::array<std::uint8_t, 2> bytes = {0x01, 0x02};
    for (int i = 0; i < 2; ++i) {
        TraceFile trace(path);  // the second opening appends
        trace.Write("ttyS0", "TX", bytes, "");
    }
    std::FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[200];
    int lines = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        ++lines;
        EXPECT_NE(std::string(line).find("\tttyS0\tTX\t01 02\t\n"), std::string::npos);
    }
    std::fclose(in);
    EXPECT_EQ(lines, 2);
    std::remove(path.c_str());

    // The folder itself does not exist, so the file cannot be created; the error has to name the
    // path.
    const std::string missing = ::testing::TempDir() + "deln-no-such-dir/trace.txt";
    try {
        TraceFile bad(missing);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
}

}  // namespace
}  // namespace deln
