#include "params/param_write.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "link/bytes.h"
#include "link/errors.h"
#include "link/numtext.h"

namespace deln {

namespace {

constexpr const char* kDiameterMessage = "Неверно задан диаметр трубопровода";
// "коэфициент" with one "ф"; the letter of A is the Cyrillic capital А, B and N are Latin.
constexpr const char* kCoefficientAMessage = "Неверно задан коэфициент А";
constexpr const char* kCoefficientBMessage = "Неверно задан коэфициент B";
constexpr const char* kCoefficientNMessage = "Неверно задан коэфициент N";
constexpr const char* kLowerSpeedLimitMessage = "Неверно задан нижний предел скорости";
constexpr const char* kSpeedCoefficientMessage = "Неверно задан коэффициент скорости";
constexpr const char* kDayStartMessage = "Неверно задано смещение учетных суток";
constexpr const char* kDensityMessage = "Неверно задано значение плотности";
constexpr const char* kClockMessage = "Неверно задано время прибора";

using CellReader = std::function<std::string(int row)>;

bool IsNotRead(std::string_view text) {
    return text == std::string_view(kNotRead);
}

StepOutcome Sent(int step, std::uint8_t reg, std::vector<std::uint8_t> payload) {
    StepOutcome o;
    o.step = step;
    o.requests.push_back(WriteRequest{reg, std::move(payload)});
    return o;
}

StepOutcome Refused(int step, const char* message) {
    StepOutcome o;
    o.step = step;
    o.message = message;
    return o;
}

StepOutcome Skipped(int step) {
    StepOutcome o;
    o.step = step;
    return o;
}

StepOutcome DiameterStep(const CellReader& cell) {
    const std::string text = cell(param_row::kDiameter);
    if (IsNotRead(text)) {
        return Skipped(1);
    }
    std::int32_t value = 0;
    try {
        value = TextToWhole(text);
    } catch (const ConversionError&) {
        return Refused(1, kDiameterMessage);
    }
    // Cutting to 16 bits would write another diameter ("-100" as 65436 mm).
    if (value < 0 || value > 0xFFFF) {
        return Refused(1, kDiameterMessage);
    }
    if (value == 0) {
        return Skipped(1);
    }
    std::vector<std::uint8_t> payload;
    AppendU16(payload, static_cast<std::uint16_t>(value));
    return Sent(1, reg::kDiameter, std::move(payload));
}

StepOutcome CoefficientsStep(const CellReader& cell, std::string_view separator) {
    struct Coefficient {
        int row;
        const char* message;
    };
    static constexpr std::array<Coefficient, 3> kCoefficients = {{
        {param_row::kA, kCoefficientAMessage},
        {param_row::kB, kCoefficientBMessage},
        {param_row::kN, kCoefficientNMessage},
    }};

    std::vector<std::uint8_t> payload;
    payload.reserve(12);
    // The first row that fails ends the step; the rows after it are never read.
    for (const Coefficient& c : kCoefficients) {
        const std::string text = cell(c.row);
        if (IsNotRead(text)) {
            return Skipped(2);
        }
        float value = 0.0F;
        try {
            value = TextToDecimal(text, separator);
        } catch (const ConversionError&) {
            return Refused(2, c.message);
        }
        if (!(value > 0.0F)) {
            return Skipped(2);
        }
        AppendFloat(payload, value);
    }
    return Sent(2, reg::kCoefficients, std::move(payload));
}

// Steps 3 and 4: a float within (0, upper]; the bounds apply to the single-precision value.
StepOutcome BoundedFloatStep(int step, const CellReader& cell, int row, float upper,
                             std::uint8_t reg, const char* message, std::string_view separator) {
    const std::string text = cell(row);
    if (IsNotRead(text)) {
        return Skipped(step);
    }
    float value = 0.0F;
    try {
        value = TextToDecimal(text, separator);
    } catch (const ConversionError&) {
        return Refused(step, message);
    }
    if (!(value > 0.0F && value <= upper)) {
        return Refused(step, message);
    }
    std::vector<std::uint8_t> payload;
    AppendFloat(payload, value);
    return Sent(step, reg, std::move(payload));
}

// The placeholder is not a whole number, so an unread value shows the message too. No range
// check: the meter's own limits are not known here.
StepOutcome DayStartStep(const CellReader& cell) {
    std::int32_t value = 0;
    try {
        value = TextToWhole(cell(param_row::kDayStart));
    } catch (const ConversionError&) {
        return Refused(5, kDayStartMessage);
    }
    std::vector<std::uint8_t> payload;
    AppendI32(payload, value);
    return Sent(5, reg::kDayStart, std::move(payload));
}

// A gas density is positive; the check is made on the single-precision value that is sent.
StepOutcome DensityStep(const CellReader& cell, std::string_view separator) {
    const std::string text = cell(param_row::kDensity);
    if (IsNotRead(text)) {
        return Skipped(6);
    }
    float value = 0.0F;
    try {
        value = TextToDecimal(text, separator);
    } catch (const ConversionError&) {
        return Refused(6, kDensityMessage);
    }
    if (!(value > 0.0F)) {
        return Refused(6, kDensityMessage);
    }
    std::vector<std::uint8_t> payload;
    AppendFloat(payload, value);
    return Sent(6, reg::kDensity, std::move(payload));
}

std::optional<std::string> SendFailureMessage(int step) {
    switch (step) {
        case 3:
            return kLowerSpeedLimitMessage;
        case 4:
            return kSpeedCoefficientMessage;
        case 5:
            return kDayStartMessage;
        case 6:
            return kDensityMessage;
        case 7:
            return kClockMessage;
        default:
            return std::nullopt;
    }
}

}  // namespace

StepOutcome PlanParameterStep(int step, const CellReader& cell, std::string_view separator) {
    StepOutcome o;
    switch (step) {
        case 1:
            o = DiameterStep(cell);
            break;
        case 2:
            o = CoefficientsStep(cell, separator);
            break;
        case 3:
            o = BoundedFloatStep(3, cell, param_row::kLowerSpeedLimit, 10.0F, reg::kLowerSpeedLimit,
                                 kLowerSpeedLimitMessage, separator);
            break;
        case 4:
            o = BoundedFloatStep(4, cell, param_row::kSpeedCoefficient, 5.0F,
                                 reg::kSpeedCoefficient, kSpeedCoefficientMessage, separator);
            break;
        case 5:
            o = DayStartStep(cell);
            break;
        case 6:
            o = DensityStep(cell, separator);
            break;
        default:
            throw std::out_of_range("parameter write step " + std::to_string(step) +
                                    " is not one of 1..6");
    }
    o.sendFailureMessage = SendFailureMessage(step);
    return o;
}

StepOutcome PlanClockStep(const std::tm& now) {
    const ClockBytes clock = ClockFromTm(now);
    StepOutcome o;
    o.step = 7;
    o.requests.push_back(WriteRequest{reg::kClock, {clock.begin(), clock.end()}});
    o.requests.push_back(WriteRequest{reg::kCloseWrite, {}});
    o.sendFailureMessage = SendFailureMessage(7);
    return o;
}

std::vector<StepOutcome> PlanParameterWrite(const ParamCells& cells, std::string_view separator,
                                            const std::tm& now) {
    const CellReader cell = [&cells](int row) { return cells.at(static_cast<std::size_t>(row)); };
    std::vector<StepOutcome> outcomes;
    outcomes.reserve(kWriteSteps);
    for (int step = 1; step < kWriteSteps; ++step) {
        outcomes.push_back(PlanParameterStep(step, cell, separator));
    }
    outcomes.push_back(PlanClockStep(now));
    return outcomes;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    const bool ok = now != static_cast<std::time_t>(-1) && localtime_s(&local, &now) == 0;
#else
    const bool ok = now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
#endif
    if (!ok) {
        throw std::runtime_error("Не удалось получить местное время");
    }
    return local;
}

void RunParameterWrite(const ParameterWriteIo& io, std::string_view separator) {
    // Steps 1 and 2: only reading and checking the cells is covered; a send error leaves.
    for (int step = 1; step <= 2; ++step) {
        const StepOutcome o = PlanParameterStep(step, io.cell, separator);
        if (o.message) {
            io.show(*o.message);
        }
        for (const WriteRequest& r : o.requests) {
            io.send(r);
        }
    }
    // Steps 3 to 7: whatever fails in the step shows the step's message, and the next step runs.
    for (int step = 3; step <= kWriteSteps; ++step) {
        std::optional<std::string> message;
        try {
            const StepOutcome o = step < kWriteSteps ? PlanParameterStep(step, io.cell, separator)
                                                     : PlanClockStep(io.localTime());
            if (o.message) {
                message = o.message;
            } else {
                for (const WriteRequest& r : o.requests) {
                    io.send(r);
                }
            }
        } catch (...) {
            message = SendFailureMessage(step);
        }
        if (message) {
            io.show(*message);
        }
    }
}

}  // namespace deln
