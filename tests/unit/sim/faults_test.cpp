/*
 * Passes the replies of a simulated meter through the fault injector and checks what a receiver
 * still gets out of them. The untouched replies serve as the reference: they are compared with the
 * injector's output directly, joined into one byte stream, or as packet contents after framing.
 * Spoiled checksums must cost exactly the spoiled replies, while noise and splitting must cost
 * none. The count of spoiled replies is read after the faults have been applied, because it
 * reports on that run.
 */
#include "sim/faults.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/sim/sim_helpers.h"

namespace deln::sim {
namespace {

using test::Content;
using test::ReadRequest;
using test::Receiver;

// Replies of a meter asked for register 19 again and again: 25 replies a round, of all widths.
std::vector<Bytes> ManyReplies(int rounds) {
    // One meter serves all rounds. Register 19 brings 25 replies and register 10 one more, so 40
    // rounds give 40 * 26 = 1040.
    Meter meter;
    std::vector<Bytes> replies;
    for (int i = 0; i < rounds; ++i) {
        for (auto& r : meter.Receive(ReadRequest(19))) {
            replies.push_back(std::move(r));
        }
        for (auto& r : meter.Receive(ReadRequest(10))) {
            replies.push_back(std::move(r));
        }
    }
    return replies;
}

Bytes Joined(const std::vector<Bytes>& chunks) {
    Bytes out;
    for (const auto& c : chunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

std::vector<Bytes> Contents(const std::vector<Bytes>& frames) {
    std::vector<Bytes> out;
    for (const auto& f : frames) {
        out.push_back(Content(f));
    }
    return out;
}

std::vector<Bytes> Framed(const std::vector<Bytes>& chunks) {
    // The framer lives across all chunks because a packet may begin in one and end in a later one;
    // a fresh framer per chunk would lose such packets.
    PacketFramer framer;
    std::vector<Bytes> packets;
    for (const auto& c : chunks) {
        for (auto& p : framer.Feed(c)) {
            packets.push_back(std::move(p));
        }
    }
    return packets;
}

TEST(Faults, NoneLeaveRepliesAlone) {
    const auto replies = ManyReplies(2);
    FaultInjector faults;
    EXPECT_EQ(faults.Apply(replies), replies);
    EXPECT_EQ(faults.SpoiledCount(), 0u);
}

TEST(Faults, BadChecksumShareIsDroppedByTheDecoder) {
    const auto replies = ManyReplies(40);  // 1040 replies
    FaultInjector faults({.badChecksumShare = 0.25, .seed = 42});
    const auto out = faults.Apply(replies);
    ASSERT_EQ(out.size(), replies.size());

    Receiver rx;
    rx.TakeAll(out);
    ASSERT_EQ(rx.results.size(), replies.size()) << "a spoiled reply is still one packet";
    EXPECT_EQ(rx.Accepted(), replies.size() - faults.SpoiledCount());
    const double share = static_cast<double>(faults.SpoiledCount()) / replies.size();
    // The tolerance is wide enough for a random draw: of 1040 replies about 260 should be spoiled,
    // and 208 to 312 pass.
    EXPECT_NEAR(share, 0.25, 0.05);

    // Only the checksum differs; everything else of a spoiled reply is as the meter sent it.
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i].size(), replies[i].size());
        // Counted from the end, the checksum byte has the same place in replies of every width,
        // because only fixed-length bytes follow it.
        const std::size_t checksumAt = out[i].size() - 12;
        for (std::size_t k = 0; k < out[i].size(); ++k) {
            if (k != checksumAt) {
                ASSERT_EQ(out[i][k], replies[i][k]) << "reply " << i << " byte " << k;
            }
        }
        EXPECT_EQ(rx.results[i].accepted, out[i] == replies[i]);
    }
}

TEST(Faults, SameSeedSpoilsTheSameReplies) {
    const auto replies = ManyReplies(4);
    auto spoiled = [&](std::uint64_t seed) {
        FaultInjector faults({.badChecksumShare = 0.5, .noise = true, .seed = seed});
        return faults.Apply(replies);
    };
    EXPECT_EQ(spoiled(7), spoiled(7));
    // Guards against a seed that is ignored, which the equality above would not notice.
    EXPECT_NE(spoiled(7), spoiled(8));
}

TEST(Faults, ShareOneSpoilsEveryReply) {
    const auto replies = ManyReplies(1);
    FaultInjector faults({.badChecksumShare = 1.0});
    Receiver rx;
    rx.TakeAll(faults.Apply(replies));
    EXPECT_EQ(rx.results.size(), replies.size());
    EXPECT_EQ(rx.Accepted(), 0u);
}

TEST(Faults, NoiseGoesBetweenRepliesAndIsIgnored) {
    const auto replies = ManyReplies(4);
    FaultInjector faults({.noise = true, .seed = 3});
    const auto out = faults.Apply(replies);
    ASSERT_EQ(out.size(), 2 * replies.size());
    // Chunks come in pairs, noise first: out[0] is noise and out[1] is replies[0], out[2] is noise
    // and out[3] is replies[1].
    for (std::size_t i = 0; i < out.size(); i += 2) {
        EXPECT_GE(out[i].size(), 1u);
        EXPECT_LE(out[i].size(), 8u);
        EXPECT_EQ(std::count(out[i].begin(), out[i].end(), 'V'), 0) << "noise starts no packet";
        EXPECT_EQ(out[i + 1], replies[i / 2]);
    }
    EXPECT_EQ(Framed(out), Contents(replies));
    Receiver rx;
    rx.TakeAll(out);
    EXPECT_EQ(rx.Accepted(), replies.size());
}

class Split : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Split, PiecesReassembleToTheSamePackets) {
    const std::size_t size = GetParam();
    const auto replies = ManyReplies(2);
    FaultInjector faults({.splitSize = size});
    const auto out = faults.Apply(replies);
    for (const auto& piece : out) {
        ASSERT_GE(piece.size(), 1u);
        ASSERT_LE(piece.size(), size);
    }
    // Below 52 bytes at least one reply must have been cut, so there are more pieces than replies.
    // From 52 up nothing needs cutting, and the test only asks that something came out.
    EXPECT_GT(out.size(), size < 52 ? replies.size() : 0);
    EXPECT_EQ(Joined(out), Joined(replies));
    EXPECT_EQ(Framed(out), Contents(replies));
}

INSTANTIATE_TEST_SUITE_P(Faults, Split, ::testing::Values(1, 2, 3, 7, 10, 11, 31, 52, 1000));

TEST(Faults, AllTogetherKeepThePacketsApart) {
    const auto replies = ManyReplies(8);
    FaultInjector faults({.badChecksumShare = 0.3, .noise = true, .splitSize = 5, .seed = 11});
    const auto out = faults.Apply(replies);
    Receiver rx;
    rx.TakeAll(out);
    // Noise and five-byte pieces must neither merge nor lose packets, so spoiled replies still
    // show up as results, only not accepted ones.
    EXPECT_EQ(rx.results.size(), replies.size());
    EXPECT_EQ(rx.Accepted(), replies.size() - faults.SpoiledCount());
    EXPECT_GT(faults.SpoiledCount(), 0u);
}

TEST(Faults, SilentMeterSendsNothingButStillListens) {
    Meter meter;
    FaultInjector faults({.silent = true});
    const auto replies = meter.Receive(test::WriteRequest(9, {0x96, 0x00}));
    EXPECT_EQ(replies.size(), 1u);
    // The fault acts on the replies, after the meter has handled the request: the write of 96 00,
    // 150 in little-endian, has already taken effect and been logged.
    EXPECT_TRUE(faults.Apply(replies).empty());
    EXPECT_EQ(meter.Bank().pipeDiameter, 150);
    EXPECT_EQ(meter.Log().size(), 1u);
}

}  // namespace
}  // namespace deln::sim
