#include "link/decode.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "link/bytes.h"
#include "link/frame.h"
#include "link/numtext.h"

namespace deln {

namespace {

constexpr std::size_t kRegOffset = 6;
constexpr std::size_t kValueOffset = 7;

// The ceiling of value * 10^digits, taken on the shortest decimal that reads back as the float,
// i.e. the value the meter was given: 1.2f is 1.20000005, and a ceiling of the float, or of its
// product rounded to single precision (0.3f * 100 gives 30.0000019f), shows one step too high.
double CeilOfShortestDecimal(float value, int digits) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, written.ptr);
    // "d.ddde±xx": scale by moving the exponent, so no binary rounding comes in between.
    const std::size_t e = text.find('e');
    std::size_t expStart = e + 1;
    if (text[expStart] == '+') {
        ++expStart;
    }
    int exponent = 0;
    std::from_chars(text.data() + expStart, text.data() + text.size(), exponent);
    const std::string scaled =
        std::string(text.substr(0, e)) + 'e' + std::to_string(exponent + digits);
    double product = 0;
    std::from_chars(scaled.data(), scaled.data() + scaled.size(), product);
    // At most 9 significant digits: a product with a fraction is never rounded onto a whole
    // number, and one beyond 2^53 is whole anyway.
    return std::ceil(product);
}

struct Decoder {
    PortRole port;
    DeviceData& record;
    std::string_view separator;
    DecodeResult& result;

    void Real(Target target, int row, double value) {
        result.show.push_back({target, row, RealToText(value, separator)});
    }
    void Param(int row, double value) { Real(Target::ParameterCell, row, value); }
    void Whole(Target target, int row, std::int64_t value) {
        result.show.push_back({target, row, WholeToText(value)});
    }

    void Composition(int index) {
        Real(Target::CompositionCell, CompositionRow(index),
             record.composition[static_cast<std::size_t>(index)]);
    }

    void Apply(std::uint8_t reg, const std::uint8_t* v) {
        using namespace param_row;
        switch (reg) {
            case reg::kSerialNumber:
                record.serialNumber = LoadU16(v);
                return;
            case reg::kVersion:
                record.versionMajor = v[0];
                record.versionMinor = v[1];
                return;
            case reg::kDiameter:
                record.pipeDiameter = LoadU16(v);
                Whole(Target::ParameterCell, kDiameter, record.pipeDiameter);
                return;
            case reg::kFlows:
                if (port == PortRole::Reference) {
                    return;  // the reference meter's flows are not shown or kept
                }
                std::memcpy(record.flows.data(), v, record.flows.size());
                Real(Target::FlowRate, 0, record.FlowRate());
                Real(Target::FlowDaily, 0, record.FlowDaily());
                Real(Target::FlowMonthly, 0,
                     static_cast<double>(record.FlowThird()) + record.FlowDaily());
                return;
            case reg::kCoefficients:
                for (std::size_t i = 0; i < 3; ++i) {
                    record.coefficients[i] = LoadFloat(v + 4 * i);
                    Param(kA + static_cast<int>(i), record.coefficients[i]);
                }
                return;
            case reg::kDensity:
                record.density = LoadFloat(v);
                Param(kDensity, record.density);
                return;
            case reg::kDayStart:
                record.dayStart = LoadI32(v);
                Whole(Target::ParameterCell, kDayStart, record.dayStart);
                return;
            case reg::kClock: {
                std::memcpy(record.clock.data(), v, record.clock.size());
                const auto& c = record.clock;
                Whole(Target::ClockSeconds, 0, c[0]);
                Whole(Target::ClockMinutes, 0, c[1]);
                Whole(Target::ClockHours, 0, c[2]);
                Whole(Target::ClockDay, 0, c[3]);
                Whole(Target::ClockMonth, 0, c[4]);
                Whole(Target::ClockYear, 0, c[5] % 100);
                return;
            }
            case reg::kRemainder:
                record.composition[kRemainderIndex] = CompositionRemainder(record);
                Composition(kRemainderIndex);
                return;
            case reg::kTempCorrection:
                record.tempCorrection = LoadFloat(v);
                Param(kTempCorrection, RoundUpThousandths(record.tempCorrection));
                return;
            case reg::kTempDrop:
                record.tempDrop = LoadFloat(v);
                Param(kTempDrop, RoundUpHundredths(record.tempDrop));
                return;
            case reg::kThermalResistance:
                record.thermalResistance = LoadFloat(v);
                Param(kThermalResistance, record.thermalResistance);
                return;
            case reg::kSpeedCoefficient:
                record.speedCoefficient = LoadFloat(v);
                Param(kSpeedCoefficient, record.speedCoefficient);
                return;
            case reg::kPressure:
                record.pressure = LoadFloat(v);
                Param(kPressure, record.pressure);
                return;
            case reg::kLastPoint:
                result.lastPoint = {LoadFloat(v), LoadFloat(v + 4), LoadFloat(v + 8),
                                    LoadFloat(v + 12)};
                return;
            case reg::kLowerSpeedLimit:
                record.lowerSpeedLimit = LoadFloat(v);
                Param(kLowerSpeedLimit, record.lowerSpeedLimit);
                return;
            default:
                if (const auto index = CompositionIndex(reg)) {
                    record.composition[static_cast<std::size_t>(*index)] = LoadFloat(v);
                    Composition(*index);
                }
                return;  // registers not in the table are ignored
        }
    }
};

}  // namespace

DecodeResult DecodeReply(std::span<const std::uint8_t> packet, PortRole port, DeviceData& record,
                         std::string_view separator) {
    DecodeResult result;
    if (packet.size() < 2) {
        return result;
    }
    const std::size_t length = LoadU16(packet.data());
    if (packet.size() < length + 4 || length + 4 > kWorkArea) {
        return result;
    }
    // The unreduced sum is compared, so a sum above 65535 never matches.
    const auto sum = FrameChecksum(packet.data() + 2, length);
    if (sum != LoadU16(packet.data() + 2 + length)) {
        return result;
    }
    if (length < kRegOffset - 1) {
        return result;  // no register byte inside the summed bytes
    }
    const std::uint8_t reg = packet[kRegOffset];
    const auto width = static_cast<std::size_t>(ValueWidth(reg));
    if (length + 2 < kValueOffset + width) {
        return result;  // value shorter than the register's width
    }
    result.accepted = true;
    result.reg = reg;
    Decoder{port, record, separator, result}.Apply(reg, packet.data() + kValueOffset);
    return result;
}

double RoundUpThousandths(float value) {
    return CeilOfShortestDecimal(value, 3) * 0.001;
}

double RoundUpHundredths(float value) {
    return CeilOfShortestDecimal(value, 2) * 0.01;
}

float CompositionRemainder(const DeviceData& record) {
    double sum = 0;
    for (int i = 0; i < kCompositionCount; ++i) {
        if (i != kRemainderIndex) {
            sum += record.composition[static_cast<std::size_t>(i)];
        }
    }
    return static_cast<float>(100.0 - sum);
}

}  // namespace deln
