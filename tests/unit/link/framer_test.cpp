/*
 * Checks how PacketFramer cuts a byte stream into the contents between a start string and a stop
 * string. The tests feed arrivals and compare the packets handed back, in order, with the expected
 * ones. The framer keeps unfinished bytes from one Feed call to the next, so a test builds its own
 * instance and the order of its calls matters. Further tests pin the buffer limit and show that
 * the cuts between arrivals do not change the result.
 */
#include "link/framer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "link/frame.h"
#include "tests/support/hex.h"

namespace deln {
namespace {

using test::Ascii;
using test::Concat;

std::vector<Packet> FeedAll(PacketFramer& framer,
                            const std::vector<std::vector<std::uint8_t>>& arrivals) {
    std::vector<Packet> out;
    for (const auto& a : arrivals) {
        // Feed may return no packet or several for one arrival, so the results are joined in order
        // and the arrival boundaries are lost.
        for (auto& p : framer.Feed(a)) {
            out.push_back(std::move(p));
        }
    }
    return out;
}

struct FramerCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> arrivals;
    std::vector<Packet> packets;
};

class Framing : public testing::TestWithParam<FramerCase> {};

TEST_P(Framing, DeliversPacketsWithoutMarkers) {
    PacketFramer framer;
    EXPECT_EQ(FeedAll(framer, GetParam().arrivals), GetParam().packets);
}

// CaseSensitive covers two rules at once: a stop string outside a packet is dropped as noise, and
// inside one only the exact upper-case string ends it, so the content is "bvarnfooter".
INSTANTIATE_TEST_SUITE_P(
    Cases, Framing,
    testing::Values(
        FramerCase{"Plain", {Ascii("VARNHEADERabcVARNFOOTER")}, {Ascii("abc")}},
        FramerCase{"NoiseBeforeStartDropped",
                   {Ascii("\xFF\xFFxyzVARNHEADERabcVARNFOOTER")},
                   {Ascii("abc")}},
        FramerCase{
            "StartSplit", {Ascii("noiseVARNHE"), Ascii("ADERabcVARNFOOTER")}, {Ascii("abc")}},
        FramerCase{"StopSplit", {Ascii("VARNHEADERabcVARN"), Ascii("FOOTER")}, {Ascii("abc")}},
        FramerCase{"TwoInOneArrival",
                   {Ascii("VARNHEADERoneVARNFOOTERVARNHEADERtwoVARNFOOTER")},
                   {Ascii("one"), Ascii("two")}},
        FramerCase{"EmptyPacket", {Ascii("VARNHEADERVARNFOOTER")}, {Packet{}}},
        FramerCase{"SecondStartIsContent",
                   {Ascii("VARNHEADERaVARNHEADERbVARNFOOTER")},
                   {Ascii("aVARNHEADERb")}},
        FramerCase{"CaseSensitive",
                   {Ascii("varnheaderaVARNFOOTERVARNHEADERbvarnfooterVARNFOOTER")},
                   {Ascii("bvarnfooter")}},
        FramerCase{
            "ZeroBytesKept",
            {std::vector<std::uint8_t>{'V', 'A', 'R', 'N', 'H', 'E', 'A', 'D', 'E', 'R', 0,
                                       0,   'V', 'A', 'R', 'N', 'F', 'O', 'O', 'T', 'E', 'R'}},
            {Packet{0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Framing, ByteByByteGivesTheSamePackets) {
    const auto stream =
        Ascii("zzVARNHEADERoneVARNFOOTERnoiseVARNHEADERVARNFOOTERVARNHEADERtwoVARNFOOTER");
    PacketFramer framer;
    std::vector<Packet> packets;
    for (std::uint8_t b : stream) {
        // The span covers a single byte, so a marker reaches the framer in ten pieces and must be
        // recognised across calls.
        for (auto& p : framer.Feed(std::span(&b, 1))) {
            packets.push_back(p);
        }
    }
    EXPECT_EQ(packets, (std::vector<Packet>{Ascii("one"), Packet{}, Ascii("two")}));
}

TEST(Framing, BufferLimitDiscardsThenRecovers) {
    PacketFramer framer;
    // Inside a packet with no stop string: 1024 buffered bytes are thrown away.
    auto open = Ascii("VARNHEADER");
    // The ten marker bytes count towards the total, so 1014 bytes of 'x' follow them.
    open.resize(1024, 'x');
    EXPECT_TRUE(framer.Feed(open).empty());
    EXPECT_FALSE(framer.InsidePacket());
    EXPECT_EQ(framer.Buffered(), 0u);
    EXPECT_EQ(framer.Feed(Ascii("VARNHEADERokVARNFOOTER")), std::vector<Packet>{Ascii("ok")});

    // Outside: noise alone grows the buffer until the limit too.
    std::vector<std::uint8_t> noise(1023, 'n');
    // The count runs across calls: 1023 bytes stay, and the single byte of the next call makes
    // 1024 and empties the buffer.
    framer.Feed(noise);
    EXPECT_EQ(framer.Buffered(), 1023u);
    framer.Feed(Ascii("n"));
    EXPECT_EQ(framer.Buffered(), 0u);
    EXPECT_EQ(framer.Feed(Ascii("VARNHEADERokVARNFOOTER")), std::vector<Packet>{Ascii("ok")});
}

TEST(Framing, PacketCompletedInTheArrivalThatPassesTheLimitIsStillDelivered) {
    // The limit is checked after the arrival is worked through, on what is left.
    auto big = Ascii("VARNHEADER");
    // Ten marker bytes and 1020 of content make 1030; the stop string brings the arrival to 1040,
    // beyond 1024 although the packet is complete.
    big.resize(1030, 'x');
    const auto tail = Ascii("VARNFOOTER");
    big.insert(big.end(), tail.begin(), tail.end());
    PacketFramer framer;
    const auto packets = framer.Feed(big);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size(), 1020u);
}

TEST(Framing, RandomChunkingMatchesWholeFeed) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> stream;
    std::vector<Packet> expected;
    for (int i = 0; i < 200; ++i) {
        Packet body(rng() % 40);
        for (auto& b : body) {
            b = static_cast<std::uint8_t>(rng());
        }
        // Random content may hold no marker, so it is what the framer must return.
        if (std::search(body.begin(), body.end(), kStopMarker.begin(), kStopMarker.end()) !=
            body.end()) {
            // Such a body would end early at its own stop string. A start string needs no such
            // check, because inside a packet it counts as content.
            continue;
        }
        stream = Concat({stream, Ascii("junk"), Ascii("VARNHEADER"), body, Ascii("VARNFOOTER")});
        expected.push_back(body);
    }
    PacketFramer framer;
    std::vector<Packet> got;
    for (std::size_t pos = 0; pos < stream.size();) {
        // At least one byte is taken while some remain, so the loop ends; the minimum keeps the
        // last subspan within the stream.
        const std::size_t n = std::min<std::size_t>(1 + rng() % 17, stream.size() - pos);
        for (auto& p : framer.Feed(std::span(stream).subspan(pos, n))) {
            got.push_back(std::move(p));
        }
        pos += n;
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace deln
