#include "link/decode.h"

#include <charconv>
#include <cmath>
#include <string>

#include "link/bytes.h"
#include "link/frame.h"
#include "link/numtext.h"
#include "link/overloaded.h"
#include "link/register_table.h"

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

double Rounded(Rounding rounding, float value) {
    switch (rounding) {
        case Rounding::UpThousandths:
            return RoundUpThousandths(value);
        case Rounding::UpHundredths:
            return RoundUpHundredths(value);
        case Rounding::None:
            break;
    }
    return value;
}

struct Decoder {
    PortRole port;
    DeviceData& record;
    std::string_view separator;
    DecodeResult& result;

    void Real(Target target, int row, double value) {
        result.show.push_back({target, row, RealToText(value, separator)});
    }
    void Whole(Target target, int row, std::int64_t value) {
        result.show.push_back({target, row, WholeToText(value)});
    }

    void Apply(const RegisterInfo& r, const std::uint8_t* v) {
        if (r.deviceOnly && port == PortRole::Reference) {
            return;  // the reference meter's flows are not shown or kept
        }
        switch (r.kind) {
            case ValueKind::Point:
                result.lastPoint = {LoadFloat(v), LoadFloat(v + 4), LoadFloat(v + 8),
                                    LoadFloat(v + 12)};
                return;
            case ValueKind::Remainder:
                record.composition[kRemainderIndex] = CompositionRemainder(record);
                break;
            default:
                StoreValue(r, v, record);
                break;
        }
        Show(r);
    }

    // Every value is shown from the record, after it has been stored there.
    void Show(const RegisterInfo& r) {
        if (r.kind == ValueKind::Clock) {
            const auto& c = record.clock;
            Whole(Target::ClockSeconds, 0, c[0]);
            Whole(Target::ClockMinutes, 0, c[1]);
            Whole(Target::ClockHours, 0, c[2]);
            Whole(Target::ClockDay, 0, c[3]);
            Whole(Target::ClockMonth, 0, c[4]);
            Whole(Target::ClockYear, 0, c[5] % 100);
            return;
        }
        if (r.kind == ValueKind::Flows) {
            Real(Target::FlowRate, 0, record.FlowRate());
            Real(Target::FlowDaily, 0, record.FlowDaily());
            Real(Target::FlowMonthly, 0,
                 static_cast<double>(record.FlowThird()) + record.FlowDaily());
            return;
        }
        if (r.grid == Grid::None) {
            return;
        }
        const Target cell =
            r.grid == Grid::Composition ? Target::CompositionCell : Target::ParameterCell;
        std::visit(
            Overloaded{
                [&](std::uint16_t DeviceData::*m) { Whole(cell, r.row, record.*m); },
                [&](std::int32_t DeviceData::*m) { Whole(cell, r.row, record.*m); },
                [&](float DeviceData::*m) { Real(cell, r.row, Rounded(r.rounding, record.*m)); },
                [&](std::array<float, 3> DeviceData::*m) {
                    for (std::size_t i = 0; i < (record.*m).size(); ++i) {
                        Real(cell, r.row + static_cast<int>(i), (record.*m)[i]);
                    }
                },
                [&](ShareField f) {
                    Real(cell, r.row, record.composition[static_cast<std::size_t>(f.index)]);
                },
                [](const auto&) {},
            },
            r.field);
    }
};

}  // namespace

DecodeResult DecodeReply(std::span<const std::uint8_t> packet, PortRole port, DeviceData& record,
                         std::string_view separator) {
    DecodeResult result;
    if (packet.size() < 2) {
        result.dropped = DropReason::TooShort;
        return result;
    }
    const std::size_t length = LoadU16(packet.data());
    if (packet.size() < length + 4) {
        result.dropped = DropReason::TooShort;
        return result;
    }
    if (length + 4 > kWorkArea) {
        result.dropped = DropReason::TooLong;
        return result;
    }
    // The unreduced sum is compared, so a sum above 65535 never matches.
    const auto sum = FrameChecksum(packet.data() + 2, length);
    if (sum != LoadU16(packet.data() + 2 + length)) {
        result.dropped = DropReason::BadChecksum;
        return result;
    }
    if (length < kRegOffset - 1) {
        result.dropped = DropReason::NoRegister;  // no register byte inside the summed bytes
        return result;
    }
    const std::uint8_t reg = packet[kRegOffset];
    const RegisterInfo* info = FindRegister(reg);
    const auto width = static_cast<std::size_t>(info != nullptr ? info->DecodedWidth() : 0);
    if (length + 2 < kValueOffset + width) {
        result.dropped = DropReason::ValueTooShort;
        return result;
    }
    result.accepted = true;
    result.reg = reg;
    if (info != nullptr) {  // registers not in the table are ignored
        Decoder{port, record, separator, result}.Apply(*info, packet.data() + kValueOffset);
    }
    return result;
}

const char* DropReasonText(DropReason reason) {
    switch (reason) {
        case DropReason::None:
            return "";
        case DropReason::TooShort:
            return "too short";
        case DropReason::TooLong:
            return "too long";
        case DropReason::BadChecksum:
            return "bad checksum";
        case DropReason::NoRegister:
            return "no register";
        case DropReason::ValueTooShort:
            return "value shorter than its register";
    }
    return "";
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
