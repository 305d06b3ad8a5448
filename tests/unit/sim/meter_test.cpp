/*
 * Feeds raw request bytes to a simulated meter and checks the replies, the register bank, the
 * clock, the flow totals and the request log. Replies are judged twice: by their bytes, and by a
 * receiver that decodes them into a device record. Requests go in through Receive, which frames,
 * checks and serves them; time moves in these tests through Advance, so values compared without an
 * Advance in between can be compared exactly. The parameterized suites run one test body over a
 * table of cases, and each test builds its own meter, so a write in one cannot affect another.
 */
#include "sim/meter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include "link/bytes.h"
#include "link/register_table.h"
#include "link/registers.h"
#include "tests/unit/link/print.h"
#include "tests/unit/link/replies.h"
#include "tests/unit/sim/sim_helpers.h"

namespace deln::sim {
namespace {

using test::Content;
using test::Hex;
using test::ReadRequest;
using test::Receiver;
using test::ReplyCommand;
using test::ReplyRegister;
using test::ReplyValue;
using test::WriteRequest;

using deln::test::Floats;

// ---- reads --------------------------------------------------------------------------------

struct ReadCase {
    std::uint8_t reg;
    // Gets the decoded record and the meter that answered, so a case can compare with the meter's
    // own state instead of repeating its defaults.
    std::function<void(const DeviceData&, const Meter&)> check;
};

class ReadAll : public ::testing::TestWithParam<ReadCase> {};

// One read of each register of the read-all list: the reply passes the program's decoder and
// stores the meter's value.
TEST_P(ReadAll, ReplyDecodesToTheMetersValue) {
    const ReadCase& c = GetParam();
    Meter meter;
    const auto replies = meter.Receive(ReadRequest(c.reg));
    // This must be an assertion that ends the test: the lines below call front(), which is
    // undefined on an empty vector.
    ASSERT_FALSE(replies.empty());
    // The first reply is the one for the requested register. A read may bring further replies for
    // other registers, as register 19 does.
    EXPECT_EQ(ReplyRegister(replies.front()), c.reg);
    EXPECT_EQ(ReplyCommand(replies.front()), 2);
    // Bytes 0 and 1 of the content are the length, so the device number is at index 2.
    EXPECT_EQ(Content(replies.front()).at(2), 1) << "reply carries the meter's number";
    // The size is checked only where the table gives a positive width; other registers are left to
    // the case's own check.
    if (const int width = ValueWidth(c.reg); width > 0) {
        EXPECT_EQ(ReplyValue(replies.front()).size(), static_cast<std::size_t>(width));
    }

    Receiver rx;
    rx.TakeAll(replies);
    ASSERT_EQ(rx.results.size(), replies.size());
    EXPECT_EQ(rx.Accepted(), replies.size());
    c.check(rx.record, meter);
    EXPECT_EQ(meter.Log().back().status, RequestStatus::Served);
}

const ReadCase kReadCases[] = {
    {1, [](const DeviceData& r, const Meter&) { EXPECT_EQ(r.serialNumber, 4711); }},
    {2,
     [](const DeviceData& r, const Meter&) {
         EXPECT_EQ(r.versionMajor, 3);
         EXPECT_EQ(r.versionMinor, 2);
     }},
    {9, [](const DeviceData& r, const Meter&) { EXPECT_EQ(r.pipeDiameter, 200); }},
    {17,
     [](const DeviceData& r, const Meter& m) {
         EXPECT_EQ(r.coefficients, m.Bank().coefficients);
         // Equality alone would also hold if both sides were still zero.
         EXPECT_GT(r.coefficients[0], 0);
     }},
    {19,
     [](const DeviceData& r, const Meter& m) {
         // The reply to register 19 itself carries no value. These two fields are filled by the
         // replies that follow it, so the case needs all of them decoded.
         EXPECT_EQ(r.composition[0], m.Bank().composition[0]);
         EXPECT_EQ(r.thermalResistance, m.Bank().thermalResistance);
     }},
    {20, [](const DeviceData& r, const Meter& m) { EXPECT_EQ(r.density, m.Bank().density); }},
    {21, [](const DeviceData& r, const Meter&) { EXPECT_EQ(r.dayStart, 36000); }},
    {22, [](const DeviceData& r,
            const Meter&) { EXPECT_EQ(r.serialNumber, 0) << "an empty reply changes nothing"; }},
    {25, [](const DeviceData& r, const Meter&) { EXPECT_EQ(r.clock, kDefaultStartClock); }},
    {50, [](const DeviceData& r, const Meter&) { EXPECT_EQ(r.speedCoefficient, 1.0f); }},
    {53, [](const DeviceData& r,
            const Meter& m) { EXPECT_EQ(r.lowerSpeedLimit, m.Bank().lowerSpeedLimit); }},
    {10,
     [](const DeviceData& r, const Meter& m) {
         EXPECT_EQ(r.FlowRate(), m.FlowRate());
         // The meter keeps its totals in a wider type than the four-byte float on the line.
         // Narrowing the expected value the same way allows an exact comparison.
         EXPECT_EQ(r.FlowDaily(), static_cast<float>(m.DailyTotal()));
         EXPECT_EQ(r.FlowThird(), static_cast<float>(m.ThirdTotal()));
         EXPECT_GT(r.FlowRate(), 0);
         EXPECT_GT(r.FlowDaily(), 0) << "the start clock lies past the accounting day's start";
     }},
};

INSTANTIATE_TEST_SUITE_P(Meter, ReadAll, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return "Reg" + std::to_string(info.param.reg); });

TEST(MeterRead, TheWholeReadAllListIsAnswered) {
    Meter meter;
    Receiver rx;
    for (std::uint8_t reg : kReadAllList) {
        rx.TakeAll(meter.Receive(ReadRequest(reg)));
    }
    EXPECT_EQ(rx.Accepted(), rx.results.size());
    // The log holds one entry per request, however many replies that request brought.
    EXPECT_EQ(meter.Log().size(), kReadAllList.size());
}

// After register 19 the meter sends the composition and rows 1..4 of the parameter grid.
TEST(MeterRead, Register19BringsCompositionAndSensorConstants) {
    Meter meter;
    const auto replies = meter.Receive(ReadRequest(reg::kUnknown19));
    ASSERT_EQ(replies.size(), 1 + Meter::kAfterRegister19.size());
    EXPECT_TRUE(ReplyValue(replies[0]).empty());
    std::vector<std::uint8_t> regs;
    for (const auto& r : replies) {
        regs.push_back(ReplyRegister(r));
    }
    const std::vector<std::uint8_t> expected = {19, 32, 33, 34, 35, 36, 37, 38, 39, 54, 55, 56, 57,
                                                64, 65, 66, 67, 68, 69, 70, 40, 41, 48, 49, 51};
    // The order is part of the check, and it is not ascending: 40, 41, 48, 49 and 51 come after 64
    // to 70.
    EXPECT_EQ(regs, expected);

    Receiver rx;
    rx.TakeAll(replies);
    EXPECT_EQ(rx.Accepted(), replies.size());
    const auto& composition = rx.record.composition;
    // The start value 0.0 makes accumulate add in double. With an int 0 each partial sum would be
    // cut to a whole number, and 97.5 + 1.5 + 1.0 would end as 99.
    const double sum = std::accumulate(composition.begin(), composition.end(), 0.0);
    EXPECT_DOUBLE_EQ(sum, 100.0);
    EXPECT_EQ(composition[0], 97.5f) << "air";
    EXPECT_EQ(composition[1], 1.5f) << "methane";
    EXPECT_EQ(composition[7], 1.0f) << "nitrogen";
    EXPECT_EQ(*std::max_element(composition.begin(), composition.end()), composition[0]);
    EXPECT_EQ(rx.record.tempCorrection, meter.Bank().tempCorrection);
    EXPECT_EQ(rx.record.tempDrop, meter.Bank().tempDrop);
    EXPECT_EQ(rx.record.thermalResistance, meter.Bank().thermalResistance);
    EXPECT_EQ(rx.record.pressure, meter.Bank().pressure);
    // Rules out that the comparisons above passed only because record and bank both held zero.
    for (float v : {rx.record.tempCorrection, rx.record.tempDrop, rx.record.thermalResistance,
                    rx.record.pressure}) {
        EXPECT_GT(v, 0);
    }
}

TEST(MeterRead, Registers22And26GetAnEmptyReply) {
    Meter meter;
    for (std::uint8_t reg : {reg::kUnknown22, reg::kTest}) {
        const auto replies = meter.Receive(ReadRequest(reg));
        ASSERT_EQ(replies.size(), 1u);
        Bytes expected = Hex("05 00 01 01 00 02");
        expected.push_back(reg);
        expected.push_back(static_cast<std::uint8_t>(4 + reg));  // 1 + 1 + 0 + 2 + reg
        // High byte of the checksum. The sums here are 26 and 30, so they fit the low byte and
        // this one stays zero.
        expected.push_back(0);
        EXPECT_EQ(Content(replies[0]), expected);
    }
}

TEST(MeterRead, RegistersItDoesNotServeGetNoReply) {
    Meter meter;
    // The values are ints so that a failure message prints a number; a std::uint8_t would be
    // streamed as a character. Register 24 is in the list because it can be written but not read.
    for (int reg : {0, 3, 24, 42, 58, 63, 71, 255}) {
        EXPECT_TRUE(meter.Receive(ReadRequest(static_cast<std::uint8_t>(reg))).empty()) << reg;
        EXPECT_EQ(meter.Log().back().status, RequestStatus::Unsupported) << reg;
    }
}

TEST(MeterRead, LastPointDecodesAndMoves) {
    Meter meter;
    Receiver rx;
    rx.TakeAll(meter.Receive(ReadRequest(reg::kLastPoint)));
    ASSERT_EQ(rx.Accepted(), 1u);
    ASSERT_TRUE(rx.results[0].lastPoint.has_value());
    const auto first = *rx.results[0].lastPoint;
    // No time passes between the reply and this call, so the meter must give exactly the same four
    // values.
    EXPECT_EQ(first, meter.LastPoint());

    const auto& bank = meter.Bank();
    EXPECT_NEAR(first[0], bank.meanSpeed, 0.05 * bank.meanSpeed);
    EXPECT_NEAR(first[1], bank.meanOverheat, 0.1 * bank.meanOverheat);
    EXPECT_NEAR(first[2], bank.gasTemperature, 0.5);
    // The fourth value is the sensor temperature, the sum of the gas temperature and the overheat.
    // The small tolerance is for float rounding in the subtraction.
    EXPECT_NEAR(first[3] - first[2], first[1], 1e-4) << "sensor = gas + overheat";

    meter.Advance(20);
    const auto later = meter.LastPoint();
    // The point varies with the meter's time but stays near the bank's means, hence a check for
    // change here and for closeness below.
    EXPECT_NE(later[0], first[0]);
    EXPECT_NE(later[1], first[1]);
    EXPECT_NEAR(later[0], bank.meanSpeed, 0.05 * bank.meanSpeed);
}

TEST(MeterRead, AnswersOnlyItsOwnNumber) {
    RegisterBank bank = DeviceBank();
    bank.deviceNumber = 7;
    Meter meter(bank);
    // The second argument of ReadRequest is the device number addressed. A request for another
    // number gets no reply but is still logged.
    EXPECT_TRUE(meter.Receive(ReadRequest(1, 1)).empty());
    EXPECT_EQ(meter.Log().back().status, RequestStatus::OtherDevice);
    const auto replies = meter.Receive(ReadRequest(1, 7));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Content(replies[0]).at(2), 7);

    // The new number takes effect at once and replaces the old one: 7 is no longer answered. 255
    // is the largest number a single byte can hold and is served like the others.
    meter.SetDeviceNumber(255);
    EXPECT_TRUE(meter.Receive(ReadRequest(1, 7)).empty());
    EXPECT_EQ(meter.Receive(ReadRequest(1, 255)).size(), 1u);
}

TEST(MeterRead, ReferenceBankIsAMeterOfItsOwn) {
    Meter device;
    Meter reference(ReferenceBank());
    Receiver a;
    Receiver b;
    a.TakeAll(device.Receive(ReadRequest(1)));
    b.TakeAll(reference.Receive(ReadRequest(1)));
    EXPECT_NE(a.record.serialNumber, b.record.serialNumber);
    // The same receiver is used again, so its record now combines the serial number from the first
    // read with the composition from this one.
    b.TakeAll(reference.Receive(ReadRequest(19)));
    const double sum =
        std::accumulate(b.record.composition.begin(), b.record.composition.end(), 0.0);
    // A tolerance is used here because a sum of float shares need not come out at exactly 100.
    EXPECT_NEAR(sum, 100.0, 1e-4);
}

// ---- writes -------------------------------------------------------------------------------

struct WriteCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores. The same goes for the names in the other case tables.
    const char* name;
    std::uint8_t reg;
    // The value as it travels on the line, low byte first. The same bytes are expected in the echo
    // and in the later read.
    Bytes payload;
    std::function<void(const Meter&)> check;
};

class Writes : public ::testing::TestWithParam<WriteCase> {};

// A write is applied, echoed with the new value, and a later read gives the same value.
TEST_P(Writes, AppliedAndEchoed) {
    const WriteCase& c = GetParam();
    Meter meter;
    const auto replies = meter.Receive(WriteRequest(c.reg, c.payload));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ReplyRegister(replies[0]), c.reg);
    EXPECT_EQ(ReplyCommand(replies[0]), 1);
    EXPECT_EQ(ReplyValue(replies[0]), c.payload);
    // Looks at the meter's state directly, so a meter that merely repeated the payload in its echo
    // would fail.
    c.check(meter);

    Receiver rx;
    rx.TakeAll(replies);
    EXPECT_EQ(rx.Accepted(), 1u);

    const auto read = meter.Receive(ReadRequest(c.reg));
    // The table may only hold registers whose read brings a single reply. The clock qualifies with
    // an exact match because no time passes after the write.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(ReplyValue(read[0]), c.payload);
}

// Payloads are little-endian: 96 00 is 0x0096 = 150, 00 00 A0 40 is the float 0x40A00000 = 5.0, 00
// 00 20 41 is 10.0, and four FF bytes are -1 in a signed 32-bit integer.
const WriteCase kWriteCases[] = {
    {"Diameter150", 9, Hex("96 00"), [](const Meter& m) { EXPECT_EQ(m.Bank().pipeDiameter, 150); }},
    {"SpeedCoefficient5", 50, Hex("00 00 A0 40"),
     [](const Meter& m) { EXPECT_EQ(m.Bank().speedCoefficient, 5.0f); }},
    {"Clock", 25, Hex("09 07 0E 05 02 68 05"),
     [](const Meter& m) {
         // The order is second, minute, hour, day, month, year, weekday. Months count from 0 and
         // years from 1900, so 14:07:09 on day 5, month 2, year 104 is 5 March 2004, and weekday 5
         // is Friday with Sunday as 0.
         EXPECT_EQ(m.Clock(), (ClockBytes{9, 7, 14, 5, 2, 104, 5}));
     }},
    {"Coefficients", 17, Floats({1.5f, 2.25f, 0.75f}),
     [](const Meter& m) {
         EXPECT_EQ(m.Bank().coefficients, (std::array<float, 3>{1.5f, 2.25f, 0.75f}));
     }},
    {"LowerSpeedLimit10", 53, Hex("00 00 20 41"),
     [](const Meter& m) { EXPECT_EQ(m.Bank().lowerSpeedLimit, 10.0f); }},
    {"DayStartMinus1", 21, Hex("FF FF FF FF"),
     [](const Meter& m) { EXPECT_EQ(m.Bank().dayStart, -1); }},
    {"Density", 20, Floats({0.72f}), [](const Meter& m) { EXPECT_EQ(m.Bank().density, 0.72f); }},
};

INSTANTIATE_TEST_SUITE_P(Meter, Writes, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterWrite, CloseWriteIsAcknowledgedEmpty) {
    Meter meter;
    const auto replies = meter.Receive(WriteRequest(reg::kCloseWrite, {}));
    ASSERT_EQ(replies.size(), 1u);
    // An acknowledgement without a value: command 1, register 0x18 = 24, and the checksum 1 + 1 +
    // 0 + 1 + 24 = 27 = 0x1B.
    EXPECT_EQ(Content(replies[0]), Hex("05 00 01 01 00 01 18 1B 00"));
}

TEST(MeterWrite, TheProgramsWriteSequenceIsServedInOrder) {
    Meter meter;
    Bytes line;
    for (const auto& frame :
         {WriteRequest(9, Hex("96 00")), WriteRequest(17, Floats({1, 2, 3})),
          WriteRequest(53, Hex("00 00 20 41")), WriteRequest(50, Hex("00 00 A0 40")),
          WriteRequest(21, Hex("00 00 00 00")), WriteRequest(20, Floats({0.8f})),
          WriteRequest(25, Hex("3A 3B 17 1F 0B 7C 02")), WriteRequest(24, {})}) {
        // All frames go into one buffer and reach the meter in a single call, so the test also
        // covers splitting a stream into its requests.
        line.insert(line.end(), frame.begin(), frame.end());
    }
    const auto replies = meter.Receive(line);
    std::vector<std::uint8_t> regs;
    for (const auto& r : replies) {
        regs.push_back(ReplyRegister(r));
    }
    EXPECT_EQ(regs, (std::vector<std::uint8_t>{9, 17, 53, 50, 21, 20, 25, 24}));
    // The bytes stand for 23:59:58 on 31 December 2024, a Tuesday. This is the last valid day and
    // month, so it also tests the upper limits of the clock check.
    EXPECT_EQ(meter.Clock(), (ClockBytes{0x3A, 0x3B, 0x17, 0x1F, 0x0B, 0x7C, 0x02}));
    EXPECT_EQ(meter.Bank().dayStart, 0);
}

struct RefusedWrite {
    const char* name;
    std::uint8_t reg;
    Bytes payload;
    // Tells the two refusals apart: BadPayload for a writable register given an unusable value,
    // Unsupported for a register that takes no writes.
    RequestStatus status;
};

class RefusedWrites : public ::testing::TestWithParam<RefusedWrite> {};

// Wrong payload lengths and values the meter cannot hold: no reply, nothing changes.
TEST_P(RefusedWrites, IgnoredWithoutReply) {
    const RefusedWrite& c = GetParam();
    Meter meter;
    // Taken before the request, so that a write applied in part would show up in the comparison at
    // the end.
    const auto before = meter.ValueBytes(c.reg);
    const auto clockBefore = meter.Clock();
    EXPECT_TRUE(meter.Receive(WriteRequest(c.reg, c.payload)).empty());
    EXPECT_EQ(meter.Log().back().status, c.status);
    // A refused request is logged with its payload intact, so the log shows what was asked for.
    EXPECT_EQ(meter.Log().back().payload, c.payload);
    EXPECT_EQ(meter.ValueBytes(c.reg), before);
    EXPECT_EQ(meter.Clock(), clockBefore);
}

// The clock cases each break one limit. 3C is second 60, 0C is month 12 where months run from 0 to
// 11, weekday 7 lies past 6, and day 0 lies before 1. 1E 01 7C is 30 February 2024, refused even
// though that is a leap year. Floats must be finite, so NaN and infinity are refused although
// their width is right.
const RefusedWrite kRefusedWrites[] = {
    {"DiameterOneByte", 9, Hex("96"), RequestStatus::BadPayload},
    {"DiameterFourBytes", 9, Hex("96 00 00 00"), RequestStatus::BadPayload},
    {"CoefficientsTwoFloats", 17, Floats({1, 2}), RequestStatus::BadPayload},
    {"CoefficientsWithNaN", 17, Floats({1, NAN, 2}), RequestStatus::BadPayload},
    {"SpeedCoefficientEmpty", 50, {}, RequestStatus::BadPayload},
    {"SpeedCoefficientInfinite", 50, Floats({INFINITY}), RequestStatus::BadPayload},
    {"DensityTwoBytes", 20, Hex("00 00"), RequestStatus::BadPayload},
    {"DayStartFiveBytes", 21, Hex("00 00 00 00 00"), RequestStatus::BadPayload},
    {"ClockSixBytes", 25, Hex("09 07 0E 05 02 68"), RequestStatus::BadPayload},
    {"ClockSecond60", 25, Hex("3C 07 0E 05 02 68 05"), RequestStatus::BadPayload},
    {"Clock30February", 25, Hex("00 00 0C 1E 01 7C 05"), RequestStatus::BadPayload},
    {"ClockMonth12", 25, Hex("00 00 0C 01 0C 7C 05"), RequestStatus::BadPayload},
    {"ClockWeekday7", 25, Hex("00 00 0C 01 01 7C 07"), RequestStatus::BadPayload},
    {"ClockDay0", 25, Hex("00 00 0C 00 01 7C 01"), RequestStatus::BadPayload},
    {"CloseWriteWithPayload", 24, Hex("00"), RequestStatus::BadPayload},
    {"SerialNumberIsReadOnly", 1, Hex("01 00"), RequestStatus::Unsupported},
    {"PressureIsReadOnly", 51, Floats({2}), RequestStatus::Unsupported},
    {"CompositionIsReadOnly", 32, Floats({50}), RequestStatus::Unsupported},
};

INSTANTIATE_TEST_SUITE_P(Meter, RefusedWrites, ::testing::ValuesIn(kRefusedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterWrite, LeapDayIsAValidClock) {
    Meter meter;
    // 1D 01 7C is 29 February 2024. With the refused 30 February, this pins the month's length in
    // a leap year from both sides.
    EXPECT_EQ(meter.Receive(WriteRequest(25, Hex("00 00 0C 1D 01 7C 04"))).size(), 1u);
    EXPECT_EQ(meter.Clock()[3], 29);
}

// ---- meters that do not echo writes -------------------------------------------------------

struct EchoCase {
    const char* name;
    WriteEcho echo;
    std::uint8_t reg;
    Bytes payload;
    // Whether a reply is expected. The write itself must be applied in either case.
    bool echoed;
};

class WriteEchoes : public ::testing::TestWithParam<EchoCase> {};

// A write the meter does not echo is applied all the same and counts as served: only the reply
// is missing. Reads are answered whatever the meter does with writes.
TEST_P(WriteEchoes, AppliedEchoedOnlyWhereTheMeterEchoes) {
    const EchoCase& c = GetParam();
    Meter meter;
    meter.SetEcho(c.echo);
    const auto replies = meter.Receive(WriteRequest(c.reg, c.payload));
    ASSERT_EQ(replies.size(), c.echoed ? 1u : 0u);
    if (c.echoed) {
        EXPECT_EQ(ReplyCommand(replies[0]), 1);
        EXPECT_EQ(ReplyRegister(replies[0]), c.reg);
        EXPECT_EQ(ReplyValue(replies[0]), c.payload);
    }
    ASSERT_EQ(meter.Log().size(), 1u);
    EXPECT_EQ(meter.Log().back().status, RequestStatus::Served);
    // A write without an echo is logged as served with zero replies; the status is what sets it
    // apart from a refused write.
    EXPECT_EQ(meter.Log().back().replies, replies.size());

    // Register 24 holds nothing to read back; the diameter shows that reads are still answered.
    const std::uint8_t readBack = c.reg == reg::kCloseWrite ? std::uint8_t{9} : c.reg;
    const auto read = meter.Receive(ReadRequest(readBack));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(ReplyCommand(read[0]), 2);
    // C8 00 is 200, the diameter the meter starts with, which the closing write leaves alone.
    EXPECT_EQ(ReplyValue(read[0]), c.reg == reg::kCloseWrite ? Hex("C8 00") : c.payload);
}

// With NoClosing only the write to register 24 goes unanswered; the diameter, day start and clock
// are echoed as usual. With None that holds for all writes.
const EchoCase kEchoCases[] = {
    {"AllDiameter", WriteEcho::All, 9, Hex("96 00"), true},
    {"AllClosingWrite", WriteEcho::All, reg::kCloseWrite, {}, true},
    {"NoneDiameter", WriteEcho::None, 9, Hex("96 00"), false},
    {"NoneSpeedCoefficient", WriteEcho::None, 50, Floats({2.5f}), false},
    {"NoneCoefficients", WriteEcho::None, 17, Floats({1.5f, 2.25f, 0.75f}), false},
    {"NoneClock", WriteEcho::None, reg::kClock, Hex("09 07 0E 05 02 68 05"), false},
    {"NoneClosingWrite", WriteEcho::None, reg::kCloseWrite, {}, false},
    {"NoClosingDiameter", WriteEcho::NoClosing, 9, Hex("96 00"), true},
    {"NoClosingDayStart", WriteEcho::NoClosing, 21, Hex("00 00 00 00"), true},
    {"NoClosingClock", WriteEcho::NoClosing, reg::kClock, Hex("09 07 0E 05 02 68 05"), true},
    {"NoClosingClosingWrite", WriteEcho::NoClosing, reg::kCloseWrite, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Meter, WriteEchoes, ::testing::ValuesIn(kEchoCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EchoedSequence {
    const char* name;
    WriteEcho echo;
    std::vector<std::uint8_t> echoed;  // registers of the replies, in order
};

class WriteSequenceEchoes : public ::testing::TestWithParam<EchoedSequence> {};

// The program's whole parameter write in one go: every write is applied, and only the echoes
// differ.
TEST_P(WriteSequenceEchoes, EveryWriteAppliedTheEchoesAsTheMeterGivesThem) {
    Meter meter;
    meter.SetEcho(GetParam().echo);
    Bytes line;
    for (const auto& frame :
         {WriteRequest(9, Hex("96 00")), WriteRequest(50, Hex("00 00 A0 40")),
          WriteRequest(21, Hex("00 00 00 00")), WriteRequest(25, Hex("3A 3B 17 1F 0B 7C 02")),
          WriteRequest(reg::kCloseWrite, {})}) {
        line.insert(line.end(), frame.begin(), frame.end());
    }
    std::vector<std::uint8_t> regs;
    // With WriteEcho::None this loop body never runs, so the checks on the bank and the clock
    // below are what proves that the writes were applied.
    for (const auto& reply : meter.Receive(line)) {
        EXPECT_EQ(ReplyCommand(reply), 1);
        regs.push_back(ReplyRegister(reply));
    }
    EXPECT_EQ(regs, GetParam().echoed);
    EXPECT_EQ(meter.Bank().pipeDiameter, 150);
    EXPECT_EQ(meter.Bank().speedCoefficient, 5.0f);
    EXPECT_EQ(meter.Bank().dayStart, 0);
    EXPECT_EQ(meter.Clock(), (ClockBytes{0x3A, 0x3B, 0x17, 0x1F, 0x0B, 0x7C, 0x02}));
}

// All three meters get the same five writes. NoClosing differs from All only in the missing 24 at
// the end.
INSTANTIATE_TEST_SUITE_P(
    Meter, WriteSequenceEchoes,
    ::testing::Values(EchoedSequence{"All", WriteEcho::All, {9, 50, 21, 25, 24}},
                      EchoedSequence{"None", WriteEcho::None, {}},
                      EchoedSequence{"NoClosing", WriteEcho::NoClosing, {9, 50, 21, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- every register of the table ---------------------------------------------------------

class TableRegisters : public ::testing::TestWithParam<RegisterInfo> {};

// A read is answered in the register's width and the program's decoder keeps the value sent;
// the register that is only ever written gets no reply.
TEST_P(TableRegisters, ReadIsAnsweredInTheRegistersWidth) {
    const RegisterInfo& r = GetParam();
    Meter meter;
    const auto replies = meter.Receive(ReadRequest(r.reg));
    if (!r.Readable()) {
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(meter.Log().back().status, RequestStatus::Unsupported);
        return;
    }
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(ReplyRegister(replies.front()), r.reg);
    const Bytes value = ReplyValue(replies.front());
    EXPECT_EQ(value.size(), r.width);
    // The bytes on the line and those from the meter's own accessor must be identical.
    EXPECT_EQ(meter.ValueBytes(r.reg), value);

    Receiver rx;
    // Only the first reply is decoded. Replies that follow it could otherwise fill the record and
    // hide a fault in this one.
    rx.Take(replies.front());
    ASSERT_EQ(rx.Accepted(), 1u);
    switch (r.kind) {
        case ValueKind::Point:
            // The measured point comes back with the result of the packet, so it is compared there
            // and not through the record.
            EXPECT_EQ(rx.results[0].lastPoint, meter.LastPoint());
            break;
        case ValueKind::Remainder:  // computed by the program, not taken from the reply
        case ValueKind::None:
            break;
        default:
            // Encoding the decoded record again must give the bytes that were received. This
            // covers the remaining value kinds without a separate check for each.
            EXPECT_EQ(EncodeValue(r, rx.record), value) << "the record keeps what was sent";
            break;
    }
}

// Writing back the value just read is taken, and echoed, exactly where the parameter write may
// write; a payload a byte short is refused there too. Elsewhere the write is not served.
TEST_P(TableRegisters, WriteIsTakenWhereTheTableAllowsIt) {
    const RegisterInfo& r = GetParam();
    Meter meter;
    // A register without a value gives an empty payload, which is what the closing write to
    // register 24 needs.
    const Bytes value = meter.ValueBytes(r.reg).value_or(Bytes{});
    const auto replies = meter.Receive(WriteRequest(r.reg, value));
    if (!r.Writable()) {
        EXPECT_TRUE(replies.empty());
        EXPECT_EQ(meter.Log().back().status, RequestStatus::Unsupported);
        return;
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(meter.Log().back().status, RequestStatus::Served);
    EXPECT_EQ(ReplyValue(replies[0]), value);
    // An empty value cannot be a byte shorter, and end() - 1 on an empty vector would be
    // undefined.
    if (!value.empty()) {
        const Bytes shorter(value.begin(), value.end() - 1);
        EXPECT_TRUE(meter.Receive(WriteRequest(r.reg, shorter)).empty());
        EXPECT_EQ(meter.Log().back().status, RequestStatus::BadPayload);
    }
}

// The suite runs over the register table itself, so a new row is tested without a change here. The
// register number forms the test name, so a number listed twice would clash.
INSTANTIATE_TEST_SUITE_P(Meter, TableRegisters, ::testing::ValuesIn(kRegisterTable),
                         [](const auto& info) {
                             return "Register" + std::to_string(info.param.reg);
                         });

// ---- bad requests -------------------------------------------------------------------------

Bytes Frame(const Bytes& content) {
    Bytes out = Hex("FF FF");
    out.insert(out.end(), kStartMarker.begin(), kStartMarker.end());
    out.insert(out.end(), content.begin(), content.end());
    out.insert(out.end(), kStopMarker.begin(), kStopMarker.end());
    return out;
}

struct BadRequest {
    const char* name;
    Bytes frame;
    RequestStatus status;
};

class BadRequests : public ::testing::TestWithParam<BadRequest> {};

TEST_P(BadRequests, NoReplyAndTheNextRequestIsServed) {
    const BadRequest& c = GetParam();
    Meter meter;
    EXPECT_TRUE(meter.Receive(c.frame).empty());
    // A bad request still leaves exactly one log entry, with its status and its bytes, although
    // the line stays silent.
    ASSERT_EQ(meter.Log().size(), 1u);
    EXPECT_EQ(meter.Log().back().status, c.status);
    EXPECT_EQ(meter.Log().back().frame, c.frame);
    // Shows that the bad frame left nothing behind in the meter that would spoil the next request.
    EXPECT_EQ(meter.Receive(ReadRequest(1)).size(), 1u);
}

// The good read has length 5, low byte first, for the five bytes from the device number to the
// register. Its checksum is their sum without the length: 1 + 1 + 0 + 2 + 1 = 5. Cases aimed at
// another field carry a matching checksum, so that field is what gets refused: command 3 gives 6,
// command 0 gives 3. In LengthBelowHeader length and checksum agree with the bytes, but four bytes
// leave no room for a register.
const BadRequest kBadRequests[] = {
    // A good read of register 1 is 05 00 01 01 00 02 01 05 00.
    {"ChecksumLowByte", Frame(Hex("05 00 01 01 00 02 01 06 00")), RequestStatus::BadChecksum},
    {"ChecksumHighByte", Frame(Hex("05 00 01 01 00 02 01 05 01")), RequestStatus::BadChecksum},
    {"OtherDevice", ReadRequest(1, 2), RequestStatus::OtherDevice},
    {"FixedBytesWrong", Frame(Hex("05 00 01 02 00 02 01 06 00")), RequestStatus::BadHeader},
    {"LengthTooLong", Frame(Hex("06 00 01 01 00 02 01 05 00")), RequestStatus::BadLength},
    {"LengthTooShort", Frame(Hex("04 00 01 01 00 02 01 05 00")), RequestStatus::BadLength},
    {"LengthHighByte", Frame(Hex("05 01 01 01 00 02 01 05 00")), RequestStatus::BadLength},
    {"LengthBelowHeader", Frame(Hex("04 00 01 01 00 02 04 00")), RequestStatus::BadLength},
    {"Truncated", Frame(Hex("05 00 01 01 00 02 01")), RequestStatus::BadLength},
    {"OneByte", Frame(Hex("05")), RequestStatus::BadLength},
    {"Empty", Frame({}), RequestStatus::BadLength},
    {"PayloadTooLong", WriteRequest(9, Bytes(21, 0)) /* valid frame, wrong width */,
     RequestStatus::BadPayload},
    {"ReadWithPayload", BuildFrame(1, Command::Read, 1, Hex("00")), RequestStatus::BadPayload},
    {"UnknownCommand", Frame(Hex("05 00 01 01 00 03 01 06 00")), RequestStatus::Unsupported},
    {"CommandZero", Frame(Hex("05 00 01 01 00 00 01 03 00")), RequestStatus::Unsupported},
};

INSTANTIATE_TEST_SUITE_P(Meter, BadRequests, ::testing::ValuesIn(kBadRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeterInput, RequestsArriveInAnyChunking) {
    Meter meter;
    const Bytes first = ReadRequest(1);
    std::size_t replies = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto out = meter.Receive(std::span(first).subspan(i, 1));
        replies += out.size();
        // The reply comes with the last byte of the stop marker, neither earlier nor later.
        EXPECT_EQ(out.size(), i + 1 == first.size() ? 1u : 0u) << "byte " << i;
    }
    EXPECT_EQ(replies, 1u);

    Bytes two = ReadRequest(9);
    const Bytes second = ReadRequest(2);
    two.insert(two.end(), second.begin(), second.end());
    // Two requests in one call give two replies, in the order of the requests.
    const auto out = meter.Receive(two);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(ReplyRegister(out[0]), 9);
    EXPECT_EQ(ReplyRegister(out[1]), 2);
}

TEST(MeterInput, LogKeepsTheBytesOnTheLine) {
    Meter meter;
    const Bytes request = WriteRequest(9, Hex("96 00"));
    meter.Receive(request);
    ASSERT_EQ(meter.Log().size(), 1u);
    const RequestRecord& rec = meter.Log().back();
    EXPECT_EQ(rec.frame, request);
    EXPECT_EQ(rec.device, 1);
    EXPECT_EQ(rec.command, 1);
    EXPECT_EQ(rec.reg, 9);
    EXPECT_EQ(rec.payload, Hex("96 00"));
    EXPECT_EQ(rec.replies, 1u);

    // Stray bytes before a request are part of what the line carried.
    Bytes noisy = Hex("00 13 37");
    const Bytes read = ReadRequest(52);
    noisy.insert(noisy.end(), read.begin(), read.end());
    // The cut at byte 20 falls inside the request, so the logged frame must be put together from
    // two calls and include the three stray bytes.
    meter.Receive(std::span(noisy).first(20));
    meter.Receive(std::span(noisy).subspan(20));
    EXPECT_EQ(meter.Log().back().frame, noisy);
    // The stray bytes do not count as a request of their own.
    EXPECT_EQ(meter.RequestCount(), 2u);
}

TEST(MeterInput, RandomBytesNeverCrashAndLeaveTheMeterServing) {
    // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 rng(20240614);
    Meter meter;
    const Bytes good = ReadRequest(25);
    for (int round = 0; round < 2000; ++round) {
        // The length runs from 0 to 63, so empty chunks are fed as well.
        Bytes chunk(rng() % 64);
        for (auto& b : chunk) {
            b = static_cast<std::uint8_t>(rng());
        }
        // Now and then a marker, a good request or a fragment of one, so the framer gets in.
        switch (rng() % 6) {
            case 0:
                // The + 1 allows a position at the very end and keeps the divisor above zero when
                // the chunk is empty.
                chunk.insert(
                    chunk.begin() + static_cast<std::ptrdiff_t>(rng() % (chunk.size() + 1)),
                    kStartMarker.begin(), kStartMarker.end());
                break;
            case 1:
                chunk.insert(chunk.end(), kStopMarker.begin(), kStopMarker.end());
                break;
            case 2:
                // The count is at most good.size() - 1, so the piece added here always lacks at
                // least the last byte and leaves a packet unfinished.
                chunk.insert(chunk.end(), good.begin(),
                             good.begin() + static_cast<std::ptrdiff_t>(rng() % good.size()));
                break;
            default:
                break;
        }
        for (const Bytes& reply : meter.Receive(chunk)) {
            Receiver rx;
            rx.Take(reply);
            EXPECT_EQ(rx.Accepted(), 1u) << "every reply is well formed";
        }
    }
    // The log is capped, so a long run cannot make it grow without end.
    EXPECT_LE(meter.Log().size(), Meter::kLogLimit);
    // A stop marker ends whatever packet is open; the next request is then served.
    meter.Receive(Bytes(kStopMarker.begin(), kStopMarker.end()));
    EXPECT_EQ(meter.Receive(good).size(), 1u);
}

// ---- time ---------------------------------------------------------------------------------

TEST(MeterClock, RunsWithInjectedTime) {
    Meter meter;
    meter.Advance(1);
    EXPECT_EQ(meter.Clock(), (ClockBytes{1, 30, 10, 14, 5, 124, 5}));
    // Two steps of 0.4 s make 0.8 s, so the second does not change yet. The third brings 1.2 s:
    // the clock moves on by one and 0.2 s is carried over.
    meter.Advance(0.4);
    meter.Advance(0.4);
    EXPECT_EQ(meter.Clock()[0], 1);
    meter.Advance(0.4);
    EXPECT_EQ(meter.Clock()[0], 2) << "fractions add up";
    // 10:30:02 plus 1 h 0 min 58 s is 11:31:00, a carry from seconds into minutes and from minutes
    // into hours.
    meter.Advance(3600 + 58);
    EXPECT_EQ(meter.Clock(), (ClockBytes{0, 31, 11, 14, 5, 124, 5}));
}

TEST(MeterClock, IgnoresSpansThatAreNotTime) {
    Meter meter;
    // Zero, negative spans, NaN and negative infinity must leave the clock exactly where it
    // started.
    for (double dt : {-1.0, 0.0, double(NAN), -double(INFINITY)}) {
        meter.Advance(dt);
        EXPECT_EQ(meter.Clock(), kDefaultStartClock) << dt;
    }
}

struct ClockCase {
    const char* name;
    ClockBytes start;
    double seconds;
    ClockBytes expected;
};

class ClockRollover : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockRollover, CalendarCarries) {
    const ClockCase& c = GetParam();
    // The clock is set through the constructor, so these cases do not depend on the write path and
    // its checks.
    Meter meter(DeviceBank(), c.start);
    meter.Advance(c.seconds);
    EXPECT_EQ(meter.Clock(), c.expected);
}

// The weekday is counted on from the byte given, not worked out from the date: 1 January 2024 was
// a Monday, yet a start at 0 moves on to 1. In TenDays 25 December becomes 4 January and weekday 3
// becomes (3 + 10) % 7 = 6. Year byte 123 is 2023, so 28 February is followed by 1 March. Year
// byte 128 needs an unsigned type.
const ClockCase kClockCases[] = {
    {"Midnight", {59, 59, 23, 15, 5, 124, 6}, 2, {1, 0, 0, 16, 5, 124, 0}},
    {"NewYear", {0x3A, 0x3B, 0x17, 0x1F, 0x0B, 0x7C, 0x02}, 3, {1, 0, 0, 1, 0, 125, 3}},
    {"LeapDay", {0, 0, 12, 28, 1, 124, 3}, 86400, {0, 0, 12, 29, 1, 124, 4}},
    {"NoLeapDay", {0, 0, 12, 28, 1, 123, 2}, 86400, {0, 0, 12, 1, 2, 123, 3}},
    {"TenDays", {0, 0, 0, 25, 11, 124, 3}, 10 * 86400 + 0.5, {0, 0, 0, 4, 0, 125, 6}},
    {"WeekdayAsSetRunsOn", {0, 0, 23, 1, 0, 124, 0}, 3600, {0, 0, 0, 2, 0, 124, 1}},
    {"Year2028ByteAbove127", {59, 59, 23, 31, 11, 127, 0}, 1, {0, 0, 0, 1, 0, 128, 1}},
};

INSTANTIATE_TEST_SUITE_P(Meter, ClockRollover, ::testing::ValuesIn(kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- flows --------------------------------------------------------------------------------

TEST(MeterFlows, RateFollowsDiameterAndSpeedCoefficient) {
    Meter meter;
    // Cross-section in square metres of the default 200 mm pipe. Speed times area times 3600 turns
    // metres per second into cubic metres per hour.
    const double area = 3.14159265358979 * 0.2 * 0.2 / 4;
    const double speed = meter.LastPoint()[0];
    EXPECT_NEAR(meter.FlowRate(), speed * area * 3600, 1e-3 * meter.FlowRate());
    meter.Receive(WriteRequest(50, Floats({2.0f})));
    EXPECT_NEAR(meter.FlowRate(), 2 * speed * area * 3600, 2e-3 * meter.FlowRate());
    meter.Receive(WriteRequest(9, Hex("64 00")));  // 100 mm: a quarter of the area
    // The coefficient of 2 still applies, so a quarter of the area gives 2 / 4 = 0.5 of the first
    // rate.
    EXPECT_NEAR(meter.FlowRate(), 0.5 * speed * area * 3600, 1e-3 * meter.FlowRate());
}

TEST(MeterFlows, DailyTotalGrowsWithElapsedTime) {
    Meter meter;  // 10:30, half an hour into the accounting day
    const double rate = meter.FlowRate();
    // The accounting day starts at 36000 s, which is 10:00, so at 10:30 half an hour of flow has
    // been counted.
    EXPECT_NEAR(meter.DailyTotal(), rate * 0.5, 1e-6 * rate);
    const double daily = meter.DailyTotal();
    const double third = meter.ThirdTotal();
    meter.Advance(3600);
    // The rate varies with time, so an hour's growth only comes close to the rate read at its
    // start.
    EXPECT_NEAR(meter.DailyTotal() - daily, rate, 0.05 * rate);
    EXPECT_EQ(meter.ThirdTotal(), third) << "the month grows only at the day's end";
    EXPECT_NEAR(third, rate * 24 * 13, 1e-6 * third) << "13 days of June before the 14th";
}

TEST(MeterFlows, NewAccountingDayMovesTheDailyTotalIntoTheMonth) {
    Meter meter(DeviceBank(), {0, 58, 9, 14, 5, 124, 5});  // 09:58, the day starts at 10:00
    const double monthly = meter.DailyTotal() + meter.ThirdTotal();
    const double rate = meter.FlowRate();
    // Three minutes from 09:58 reach 10:01. Two of them still belong to the old day and one to the
    // new, so the daily total restarts while daily and monthly together grow by 180 / 3600 = 1/20
    // of the hourly rate.
    meter.Advance(180);
    EXPECT_NEAR(meter.DailyTotal(), rate / 60, 0.05 * rate / 60) << "one minute into the day";
    EXPECT_NEAR(meter.DailyTotal() + meter.ThirdTotal() - monthly, rate / 20, 0.05 * rate / 20);
}

TEST(MeterFlows, NewMonthClearsTheThirdTotal) {
    Meter meter(DeviceBank(), {0, 59, 9, 1, 6, 124, 1});  // 1 July, 09:59
    EXPECT_GT(meter.ThirdTotal(), 0) << "still the last accounting day of June";
    // Two minutes take the clock past 10:00 on 1 July, the start of the first accounting day of
    // the new month. No finished day precedes it, so the total is exactly zero.
    meter.Advance(120);
    EXPECT_EQ(meter.ThirdTotal(), 0);
    EXPECT_GT(meter.DailyTotal(), 0);
}

TEST(MeterFlows, SettingTheClockStartsNoNewDay) {
    Meter meter;
    const double daily = meter.DailyTotal();
    const double third = meter.ThirdTotal();
    // Jumps from 14 June to 31 December, 23:00. A clock that is set, unlike one that runs, must
    // not close the day or the month.
    ASSERT_EQ(meter.Receive(WriteRequest(25, Hex("00 00 17 1F 0B 7C 02"))).size(), 1u);
    EXPECT_EQ(meter.DailyTotal(), daily);
    EXPECT_EQ(meter.ThirdTotal(), third);
    // Moves the start of the accounting day to midnight, which must not touch the running total
    // either.
    ASSERT_EQ(meter.Receive(WriteRequest(21, Hex("00 00 00 00"))).size(), 1u);
    EXPECT_EQ(meter.DailyTotal(), daily);
}

TEST(MeterFlows, LongSpanCrossesEveryDay) {
    Meter meter(DeviceBank(), {0, 0, 12, 2, 5, 124, 0});  // 2 June, noon
    // From noon on 2 June to noon on 7 June, crossing 10:00 five times. The month starts with the
    // one finished day and gains five, which makes six; the open day has run for two hours.
    meter.Advance(5 * 86400.0);
    EXPECT_EQ(meter.Clock()[3], 7);
    // 0.01 is the square of the 0.1 m radius. The mean speed is used because over several days the
    // variation largely evens out, and the tolerances below cover the rest.
    const double rate = meter.Bank().meanSpeed * 3.14159265358979 * 0.01 * 3600;
    // Month before the 7th's accounting day: 1 June 10:00 to 7 June 10:00.
    EXPECT_NEAR(meter.ThirdTotal(), 6 * 24 * rate, 0.02 * 6 * 24 * rate);
    EXPECT_NEAR(meter.DailyTotal(), 2 * rate, 0.05 * 2 * rate);
}

}  // namespace
}  // namespace deln::sim
