/*
 * Drives several simulated meters that share one line, in memory and without a port. Request bytes
 * go into the bus, which returns the reply packets and keeps a log entry with the outcome of each
 * request. The tests read both sides: the replies tell which meter answered, and the log tells why
 * nobody did. Each test builds its own bus, so register writes and clock changes do not carry
 * over.
 */
#include "sim/bus.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/registers.h"
#include "tests/unit/sim/sim_helpers.h"

namespace deln::sim {
namespace {

using test::Content;
using test::ReadRequest;
using test::Receiver;
using test::WriteRequest;

constexpr std::uint8_t kNumbers[] = {1, 7, 12};

// Meters stand in the order of kNumbers, so index 1 is the meter with number 7; the tests below
// rely on that.
Bus ThreeMeters() {
    std::vector<Meter> meters;
    for (const RegisterBank& bank : BanksFor(DeviceBank(), kNumbers, true)) {
        meters.emplace_back(bank);
    }
    return Bus(std::move(meters));
}

// With the last argument true the serial numbers count up from the bank's own, 4711, 4712, 4713;
// with false every number keeps the same one.
TEST(Bus, EachNumberGetsAMeterWithASerialNumberOfItsOwn) {
    const auto banks = BanksFor(DeviceBank(), kNumbers, true);
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].deviceNumber, 1);
    EXPECT_EQ(banks[1].deviceNumber, 7);
    EXPECT_EQ(banks[2].deviceNumber, 12);
    EXPECT_EQ(banks[0].serialNumber, 4711) << "the first keeps the bank's";
    EXPECT_EQ(banks[1].serialNumber, 4712);
    EXPECT_EQ(banks[2].serialNumber, 4713);
    for (const RegisterBank& b : BanksFor(ReferenceBank(), kNumbers, false)) {
        EXPECT_EQ(b.serialNumber, 1207) << "the reference meter, under each number";
    }
}

// The numbers are asked out of bus order, so a bus that answered by position would fail.
TEST(Bus, ARequestIsAnsweredOnlyByTheMeterItNames) {
    Bus bus = ThreeMeters();
    const struct {
        std::uint8_t number;
        std::uint16_t serial;
    } cases[] = {{7, 4712}, {1, 4711}, {12, 4713}};
    for (const auto& c : cases) {
        const auto replies = bus.Receive(ReadRequest(reg::kSerialNumber, c.number));
        ASSERT_EQ(replies.size(), 1u) << int(c.number);
        EXPECT_EQ(Content(replies[0]).at(2), c.number) << "the reply carries its meter's number";
        Receiver rx;
        rx.TakeAll(replies);
        EXPECT_EQ(rx.record.serialNumber, c.serial);
        EXPECT_EQ(bus.Log().back().status, RequestStatus::Served);
        EXPECT_EQ(bus.Log().back().replies, 1u);
    }
    EXPECT_EQ(bus.RequestCount(), 3u);
}

TEST(Bus, ANumberWithoutAMeterGetsNoReply) {
    Bus bus = ThreeMeters();
    EXPECT_TRUE(bus.Receive(ReadRequest(reg::kSerialNumber, 3)).empty());
    ASSERT_EQ(bus.Log().size(), 1u);
    EXPECT_EQ(bus.Log().back().status, RequestStatus::OtherDevice);
    EXPECT_EQ(bus.Log().back().device, 3);
    EXPECT_EQ(bus.Log().back().frame, ReadRequest(reg::kSerialNumber, 3));
}

// Register 24 cannot be read, and a damaged checksum is reported as such although the number 7 in
// the frame names a meter.
TEST(Bus, ARefusalIsTheNamedMetersOwn) {
    Bus bus = ThreeMeters();
    EXPECT_TRUE(bus.Receive(ReadRequest(24, 7)).empty());
    EXPECT_EQ(bus.Log().back().status, RequestStatus::Unsupported);
    Bytes broken = ReadRequest(1, 7);
    broken[broken.size() - 12] ^= 0x01;  // the checksum's low byte
    EXPECT_TRUE(bus.Receive(broken).empty());
    EXPECT_EQ(bus.Log().back().status, RequestStatus::BadChecksum);
}

// The value travels low byte first: 96 00 is 0x0096, which is 150. The neighbours must keep the
// 200 they started with.
TEST(Bus, EachMeterKeepsItsOwnRegisters) {
    Bus bus = ThreeMeters();
    const auto echo = bus.Receive(WriteRequest(reg::kDiameter, {0x96, 0x00}, 7));  // 150 mm
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(bus.Meters()[1].Bank().pipeDiameter, 150);
    EXPECT_EQ(bus.Meters()[0].Bank().pipeDiameter, 200);
    EXPECT_EQ(bus.Meters()[2].Bank().pipeDiameter, 200);
}

TEST(Bus, RequestsInAnyChunkingReachTheirMeters) {
    Bus bus = ThreeMeters();
    Bytes stream;
    for (std::uint8_t n : {12, 3, 1, 7}) {
        const Bytes r = ReadRequest(reg::kDiameter, n);
        stream.insert(stream.end(), r.begin(), r.end());
    }
    std::vector<std::uint8_t> numbers;
    // Steps of five bytes cut the stream without regard to where requests begin or end, and the
    // last piece may be shorter. Number 3 gets no reply but still counts, hence three replies and
    // four requests.
    for (std::size_t at = 0; at < stream.size(); at += 5) {
        const std::size_t end = std::min(stream.size(), at + 5);
        for (const Bytes& reply :
             bus.Receive({stream.data() + at, stream.data() + static_cast<std::ptrdiff_t>(end)})) {
            numbers.push_back(Content(reply).at(2));
        }
    }
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{12, 1, 7}));
    EXPECT_EQ(bus.RequestCount(), 4u);
}

// The clock advances in seconds, and index 2 of it is the hour.
TEST(Bus, TimePassesForEveryMeter) {
    Bus bus = ThreeMeters();
    bus.Advance(3600);
    for (const Meter& m : bus.Meters()) {
        EXPECT_EQ(m.Clock()[2], 11) << "10:30 an hour later";
    }
}

}  // namespace
}  // namespace deln::sim
