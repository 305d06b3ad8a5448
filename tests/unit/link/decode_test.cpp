/*
 * Feeds reply packets to DecodeReply and checks what comes back: the accepted flag, the texts to
 * show, the last point, and the changes made to the caller's DeviceData. A packet is either
 * spelled out in hex or built by Reply from a register number and value bytes. The record is
 * updated in place, so where a test sends several replies to one record, later results can depend
 * on earlier ones. Two table-driven suites cover replies that show texts and packets that must be
 * refused; a run of random packets then looks for reads past the end.
 */
#include "link/decode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>

#include "link/bytes.h"
#include "link/frame.h"
#include "tests/support/hex.h"
#include "tests/unit/link/print.h"
#include "tests/unit/link/replies.h"

namespace deln {
namespace {

using test::Floats;
using test::Hex;

std::vector<std::uint8_t> Reply(std::uint8_t reg, const std::vector<std::uint8_t>& value) {
    return test::ReplyContent(reg, value);
}

// Passes "," as the decimal separator, which is why the expected texts below read "0,07". The
// record belongs to the caller and keeps its values between calls.
DecodeResult Decode(const std::vector<std::uint8_t>& packet, DeviceData& record,
                    PortRole port = PortRole::Device) {
    return DecodeReply(packet, port, record, ",");
}

ShowText Param(int row, const char* text) {
    return {Target::ParameterCell, row, text};
}
// The row matches the index in record.composition: register 54 shows in row 9 and is stored in
// composition[9].
ShowText Share(int row, const char* text) {
    return {Target::CompositionCell, row, text};
}

// One packet with the texts it must produce. The order of show matters, since the vectors are
// compared element by element.
struct ShowCase {
    const char* name;
    std::vector<std::uint8_t> packet;
    std::vector<ShowText> show;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the struct's raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceReplies : public testing::TestWithParam<ShowCase> {};

// A fresh record for each case keeps the cases independent. RemainderOfNothing relies on it: with
// no shares stored, the remainder is 100 - 0, whatever value the packet carries.
TEST_P(DeviceReplies, ShowTheirTexts) {
    DeviceData record;
    const auto result = Decode(GetParam().packet, record);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.show, GetParam().show);
}

// Diameter1000 in full: 07 00 is L = 7, low byte first; L counts the bytes 01 01 00 02, register
// 09 and value E8 03 (1000); their sum 248 follows as F8 00. Rounding up means towards positive
// infinity, so 0.071 shows as 0,08 but -0.075 as -0,07. Unrounded floats show up to 15 significant
// digits, hence 0,100000001490116 for 0.1f. The clock's month stays counted from zero, and its
// year byte 0x68 (104) shows as 4.
INSTANTIATE_TEST_SUITE_P(
    Worked, DeviceReplies,
    testing::Values(
        ShowCase{"Diameter1000", Hex("07 00 01 01 00 02 09 E8 03 F8 00"), {Param(5, "1000")}},
        ShowCase{
            "DayStartMinus1", Hex("09 00 01 01 00 02 15 FF FF FF FF 15 04"), {Param(10, "-1")}},
        // The rounded parameters round up the decimal the meter was given, not the float's
        // binary image: 0.07f, 1.2f and 0.3f lie just above their decimals.
        ShowCase{"TempDrop007RoundsUp",
                 Hex("09 00 01 01 00 02 30 29 5C 8F 3D 85 01"),
                 {Param(2, "0,07")}},
        ShowCase{"TempDrop12", Reply(48, Floats({1.2f})), {Param(2, "1,2")}},
        ShowCase{"TempDrop03", Reply(48, Floats({0.3f})), {Param(2, "0,3")}},
        ShowCase{"TempDrop0071", Reply(48, Floats({0.071f})), {Param(2, "0,08")}},
        ShowCase{"TempDrop1999", Reply(48, Floats({1.999f})), {Param(2, "2")}},
        ShowCase{"TempDropNegative", Reply(48, Floats({-0.075f})), {Param(2, "-0,07")}},
        ShowCase{"TempCorrection12", Reply(41, Floats({1.2f})), {Param(3, "1,2")}},
        ShowCase{"TempCorrection12001", Reply(41, Floats({1.2001f})), {Param(3, "1,201")}},
        ShowCase{"TempCorrection0127", Reply(41, Floats({0.127f})), {Param(3, "0,127")}},
        ShowCase{"TempCorrection1234", Reply(41, Floats({1.234f})), {Param(3, "1,234")}},
        ShowCase{"TempCorrectionMinus1234", Reply(41, Floats({-1.234f})), {Param(3, "-1,234")}},
        ShowCase{"TempCorrectionNegative", Reply(41, Floats({-1.2345f})), {Param(3, "-1,234")}},
        ShowCase{"TempCorrectionZero", Reply(41, Floats({0.0f})), {Param(3, "0")}},
        ShowCase{"TempCorrectionTiny", Reply(41, Floats({1e-30f})), {Param(3, "0,001")}},
        // Rounded up to zero from below, and a meter's own -0: "0", never "-0".
        ShowCase{"TempCorrectionTinyNegative", Reply(41, Floats({-0.0004f})), {Param(3, "0")}},
        ShowCase{"TempDropMinusZero", Reply(48, Floats({-0.0f})), {Param(2, "0")}},
        ShowCase{"DensityMinusZero", Reply(20, Floats({-0.0f})), {Param(12, "0")}},
        ShowCase{"TempCorrectionHuge", Reply(41, Floats({1e36f})), {Param(3, "1e+36")}},
        ShowCase{"Clock",
                 Reply(25, Hex("09 07 0E 05 02 68 05")),
                 {{Target::ClockSeconds, 0, "9"},
                  {Target::ClockMinutes, 0, "7"},
                  {Target::ClockHours, 0, "14"},
                  {Target::ClockDay, 0, "5"},
                  {Target::ClockMonth, 0, "2"},
                  {Target::ClockYear, 0, "4"}}},
        ShowCase{"Flows",
                 Reply(10,
                       [] {
                           // The monthly text is the sum of the second and third floats: 10 + 300
                           // = 310.
                           auto v = Floats({1.5f, 10.0f, 300.0f});
                           // The floats fill 12 of the 21 bytes. The nine filler bytes are nonzero
                           // so that they would be noticed if they leaked into a text.
                           v.resize(21, 0xAA);
                           return v;
                       }()),
                 {{Target::FlowRate, 0, "1,5"},
                  {Target::FlowDaily, 0, "10"},
                  {Target::FlowMonthly, 0, "310"}}},
        ShowCase{"Coefficients",
                 Reply(17, Floats({2.0f, 0.5f, 0.1f})),
                 {Param(7, "2"), Param(8, "0,5"), Param(9, "0,100000001490116")}},
        ShowCase{"Density", Reply(20, Floats({25.5f})), {Param(12, "25,5")}},
        ShowCase{"ThermalResistance", Reply(49, Floats({3.0f})), {Param(1, "3")}},
        ShowCase{"Pressure", Reply(51, Floats({101.25f})), {Param(4, "101,25")}},
        ShowCase{"SpeedCoefficient", Reply(50, Floats({1.0f})), {Param(6, "1")}},
        ShowCase{"LowerSpeedLimit", Reply(53, Floats({0.25f})), {Param(13, "0,25")}},
        ShowCase{"Air", Reply(32, Floats({97.5f})), {Share(1, "97,5")}},
        ShowCase{"Nitrogen", Reply(39, Floats({1.0f})), {Share(8, "1")}},
        ShowCase{"WaterVapour", Reply(54, Floats({0.5f})), {Share(9, "0,5")}},
        ShowCase{"Butenes", Reply(70, Floats({0.25f})), {Share(19, "0,25")}},
        ShowCase{"RemainderOfNothing", Reply(40, Floats({55.0f})), {Share(20, "100")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every decimal of the display's step, typed into the meter and stored as a float, shows as
// itself: a float just above or below its decimal moves it by no step.
TEST(RoundUp, EveryDecimalStepShowsAsItself) {
    // perUnit and step describe the same scale twice: dividing by perUnit gives the double nearest
    // to the decimal, while multiplying by step gives the value the rounding function must return.
    struct Scale {
        double (*round)(float);
        double perUnit;
        double step;
    };
    const Scale scales[] = {{RoundUpThousandths, 1000, 0.001}, {RoundUpHundredths, 100, 0.01}};
    for (const Scale& s : scales) {
        // From -100 to 100 in steps of the display.
        const int steps = static_cast<int>(100 * s.perUnit);
        int wrong = 0;
        for (int k = -steps; k <= steps; ++k) {
            // Narrowing to float moves the value off its decimal, by up to about 0.000004 near
            // 100. A plain ceiling would turn such an excess into a whole extra step.
            const float stored = static_cast<float>(k / s.perUnit);
            const double shown = s.round(stored);
            // The comparison is exact, so a rounding function that ends in k / perUnit could fail
            // here by the last bit. The increment runs for each mismatch, but just the first five
            // are reported, which keeps a broken function from printing up to 200001 lines.
            if (shown != k * s.step && ++wrong <= 5) {
                ADD_FAILURE() << k << " steps of " << s.step << " show as " << shown;
            }
        }
        EXPECT_EQ(wrong, 0) << "step " << s.step;
    }
}

TEST(RoundUp, NonFiniteValuesPassThrough) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(RoundUpThousandths(inf), static_cast<double>(inf));
    EXPECT_EQ(RoundUpHundredths(-inf), -static_cast<double>(inf));
    // NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(RoundUpThousandths(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Decode, ValuesLandInTheRecord) {
    DeviceData record;
    // Integers arrive low byte first: 39 30 is 0x3039, or 12345, and 96 00 is 150. Register 2
    // carries the major version before the minor one. Four FF bytes read as a signed 32-bit -1.
    Decode(Reply(1, Hex("39 30")), record);
    Decode(Reply(2, Hex("03 02")), record);
    Decode(Reply(9, Hex("96 00")), record);
    Decode(Reply(21, Hex("FF FF FF FF")), record);
    Decode(Reply(17, Floats({2.0f, 0.5f, 0.1f})), record);
    Decode(Reply(54, Floats({7.0f})), record);
    EXPECT_EQ(record.serialNumber, 12345);
    EXPECT_EQ(record.versionMajor, 3);
    EXPECT_EQ(record.versionMinor, 2);
    EXPECT_EQ(record.pipeDiameter, 150);
    EXPECT_EQ(record.dayStart, -1);
    EXPECT_EQ(record.coefficients, (std::array<float, 3>{2.0f, 0.5f, 0.1f}));
    EXPECT_EQ(record.composition[9], 7.0f);
}

TEST(Decode, RemainderUsesWhatTheRecordHolds) {
    DeviceData record;
    Decode(Reply(33, Floats({90.5f})), record);
    // The 1.0 in the packet is ignored: the remainder is 100 - 90.5 = 9.5, both shown and stored.
    const auto result = Decode(Reply(40, Floats({1.0f})), record);
    EXPECT_EQ(result.show, std::vector<ShowText>{Share(20, "9,5")});
    EXPECT_EQ(record.composition[kRemainderIndex], 9.5f);

    // Summed in double, then rounded once: 100 - 3 * 33.3f is not what float steps would give.
    DeviceData thirds;
    for (int reg : {32, 33, 34}) {
        Decode(Reply(static_cast<std::uint8_t>(reg), Floats({33.3f})), thirds);
    }
    // Register 40 needs no value bytes, because its result comes from the shares already in the
    // record.
    Decode(Reply(40, {}), thirds);
    const double sum = 3.0 * static_cast<double>(33.3f);
    EXPECT_EQ(thirds.composition[kRemainderIndex], static_cast<float>(100.0 - sum));
}

// Register 52 passes its four floats to the caller through lastPoint; it neither shows a text nor
// touches the record.
TEST(Decode, LastPointHandsOnFourFloats) {
    DeviceData record;
    const DeviceData before = record;
    const auto result = Decode(Reply(52, Floats({1.5f, 5.75f, 0.0f, 25.75f})), record);
    // ASSERT ends the test here if lastPoint is empty, before the next line dereferences it.
    ASSERT_TRUE(result.lastPoint);
    EXPECT_EQ(*result.lastPoint, (std::array<float, 4>{1.5f, 5.75f, 0.0f, 25.75f}));
    EXPECT_TRUE(result.show.empty());
    EXPECT_EQ(record, before);
}

TEST(Decode, ReferencePortDiffers) {
    DeviceData record;
    auto flows = Floats({1.5f, 10.0f, 300.0f});
    // The value has the same 21 bytes as in the Flows case, which does show on the Device port, so
    // the port alone accounts for the empty result.
    flows.resize(21, 0);
    const auto ignored = Decode(Reply(10, flows), record, PortRole::Reference);
    EXPECT_TRUE(ignored.show.empty());
    EXPECT_EQ(record, DeviceData{});

    // Composition shares are handled on the Reference port as well, both shown and stored.
    const auto share = Decode(Reply(54, Floats({2.5f})), record, PortRole::Reference);
    EXPECT_EQ(share.show, std::vector<ShowText>{Share(9, "2,5")});
    EXPECT_EQ(record.composition[9], 2.5f);
}

TEST(Decode, LaterReplyOfTheSameRegisterWins) {
    DeviceData record;
    Decode(Reply(20, Floats({1.0f})), record);
    Decode(Reply(20, Floats({2.0f})), record);
    EXPECT_EQ(record.density, 2.0f);
}

TEST(Decode, RegistersOutsideTheTableChangeNothing) {
    // The list takes both ends of the byte range and gaps between known registers, such as 19 and
    // 22. The numbers stay int so that a failure message prints 19 and not a character. A new
    // record per register shows which one caused a change.
    for (int reg : {0, 19, 22, 24, 26, 3, 58, 100, 255}) {
        DeviceData record;
        const auto result =
            Decode(Reply(static_cast<std::uint8_t>(reg), Floats({1.0f, 2.0f})), record);
        EXPECT_TRUE(result.show.empty()) << reg;
        EXPECT_FALSE(result.lastPoint) << reg;
        EXPECT_EQ(record, DeviceData{}) << reg;
    }
}

struct DropCase {
    const char* name;
    std::vector<std::uint8_t> packet;
};

class Dropped : public testing::TestWithParam<DropCase> {};

TEST_P(Dropped, ChangesNothing) {
    DeviceData record;
    // The span is built by hand because a vector may own spare capacity, where an overread could
    // go unnoticed. The Empty case allocates a zero-length array, which is legal.
    const auto& packet = GetParam().packet;
    // An exact-size heap copy, so AddressSanitizer sees any read past the packet.
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[packet.size()]);
    std::copy(packet.begin(), packet.end(), exact.get());
    const auto result =
        DecodeReply(std::span(exact.get(), packet.size()), PortRole::Device, record, ",");
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.show.empty());
    EXPECT_EQ(record, DeviceData{});
}

// The length 300 is 0x012C, stored as 2C 01. The field at the end holds 76500 - 65536 = 10964, so
// a decoder that compared just the low 16 bits of the sum would accept this packet.
std::vector<std::uint8_t> Overlong() {
    // L = 300 bytes of 0xFF: the sum 76500 exceeds 16 bits, so no checksum field can match it.
    std::vector<std::uint8_t> p(2 + 300, 0xFF);
    p[0] = 0x2C;
    p[1] = 0x01;
    AppendU16(p, static_cast<std::uint16_t>(76500 & 0xFFFF));
    return p;
}

// Starts from a valid density reply and raises its length to 717 (0x02CD, stored as CD 02). Zeros
// then pad the packet to the 721 bytes that this length calls for, so it is not refused as cut
// short.
std::vector<std::uint8_t> BeyondWorkArea() {
    std::vector<std::uint8_t> p = Reply(20, Floats({1.0f}));
    const std::uint16_t length = 717;  // L + 4 = 721
    p[0] = length & 0xFF;
    p[1] = length >> 8;
    p.resize(length + 4, 0);
    return p;
}

// WrongChecksum is the DayStartMinus1 packet with its sum 0x0415 lowered by one. L = 7 calls for
// 11 bytes in total; ShorterThanL has 9 and ChecksumCutOff has 10. NoRegisterByte and
// ValueShorterThanWidth carry correct sums, 2 and 21, so it is their length that must get them
// refused.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Dropped,
    testing::Values(
        DropCase{"Empty", {}}, DropCase{"OneByte", Hex("07")},
        DropCase{"WrongChecksum", Hex("09 00 01 01 00 02 15 FF FF FF FF 14 04")},
        DropCase{"ShorterThanL", Hex("07 00 01 01 00 02 09 E8 03")},
        DropCase{"ChecksumCutOff", Hex("07 00 01 01 00 02 09 E8 03 F8")},
        DropCase{"NoRegisterByte", Hex("03 00 01 01 00 02 00")},
        // L = 5 covers only the register byte: a coefficients value would be read past it.
        DropCase{"ValueShorterThanWidth", Hex("05 00 01 01 00 02 11 15 00")},
        DropCase{"ClockOneByteShort", Reply(25, Hex("09 07 0E 05 02 68"))},
        DropCase{"OverlongSum", Overlong()}, DropCase{"BeyondWorkArea", BeyondWorkArea()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decode, RandomPacketsNeverReadOutOfBounds) {
    // The fixed seed makes each run produce the same packets, so a failure can be repeated.
    std::mt19937 rng(2024);
    DeviceData record;
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::size_t size = rng() % 64;
        // Exactly `size` bytes on the heap, so AddressSanitizer catches a read past the end.
        const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
        for (std::size_t j = 0; j < size; ++j) {
            bytes[j] = static_cast<std::uint8_t>(rng());
        }
        // Half of them get a plausible length and a good checksum, so dispatch runs too.
        if (size >= 4 && rng() % 2 == 0) {
            // L either fills the packet or leaves up to three bytes after the checksum: size 20
            // gives 16 or 13. The min keeps the unsigned subtraction from wrapping below zero at
            // sizes 4 to 6. L is at most 59, so it fits in the low length byte.
            const std::size_t l = size - 4 - rng() % 2 * std::min<std::size_t>(size - 4, 3);
            bytes[0] = static_cast<std::uint8_t>(l);
            bytes[1] = 0;
            const auto sum = static_cast<std::uint32_t>(FrameChecksum(bytes.get() + 2, l));
            bytes[2 + l] = sum & 0xFF;
            bytes[3 + l] = (sum >> 8) & 0xFF;
        }
        const auto result =
            DecodeReply(std::span(bytes.get(), size), PortRole::Device, record, ",");
        if (result.accepted) {
            ++accepted;
            const std::size_t l = LoadU16(bytes.get());
            // The value starts at offset 7, after two length bytes and five bytes up to the
            // register, and must end by offset l + 2. A four-byte value therefore needs l of at
            // least 9.
            EXPECT_GE(l + 2, 7u + static_cast<std::size_t>(ValueWidth(result.reg)));
        }
    }
    // Without this floor, a decoder that refused everything would pass the test.
    EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace deln
