#include "params/param_write.h"

#include <array>
#include <stdexcept>
#include <string>

#include "link/bytes.h"
#include "link/errors.h"
#include "link/local_time.h"
#include "link/numtext.h"
#include "link/register_table.h"
#include "link/text.h"

namespace deln {

namespace {

constexpr const char* kDiameterMessage = DELN_TR_NOOP("deln", "Неверно задан диаметр трубопровода");
// The messages spell "коэфициент" with one "ф", as the meter's original window does; the letter
// of A is the Cyrillic capital А, B and N are Latin.
constexpr const char* kCoefficientAMessage = DELN_TR_NOOP("deln", "Неверно задан коэфициент А");
constexpr const char* kCoefficientBMessage = DELN_TR_NOOP("deln", "Неверно задан коэфициент B");
constexpr const char* kCoefficientNMessage = DELN_TR_NOOP("deln", "Неверно задан коэфициент N");
constexpr const char* kLowerSpeedLimitMessage =
    DELN_TR_NOOP("deln", "Неверно задан нижний предел скорости");
constexpr const char* kSpeedCoefficientMessage =
    DELN_TR_NOOP("deln", "Неверно задан коэффициент скорости");
constexpr const char* kDayStartMessage =
    DELN_TR_NOOP("deln", "Неверно задано смещение учетных суток");
constexpr const char* kDensityMessage = DELN_TR_NOOP("deln", "Неверно задано значение плотности");
constexpr const char* kClockMessage = DELN_TR_NOOP("deln", "Неверно задано время прибора");

using CellReader = std::function<std::string(int row)>;
using TimeReader = std::function<std::tm()>;

// What a step reads: the grid's cells and, for the clock, the local time.
struct StepInput {
    const CellReader& cell;
    std::string_view separator;
    const TimeReader& localTime;
};

struct WriteStep;
// Sets the outcome's requests, or its message, or leaves both empty: the step is skipped.
using Decider = void (*)(const WriteStep& step, StepOutcome& o, const StepInput& in);

// One group of the sequence. Its register's grid row, width and encoding come from the
// register table, the range each of its rows takes from the rows' description (link/rows.h).
struct WriteStep {
    std::uint8_t reg;
    Decider decide;
    // Shown for a value the step refuses (a coefficient has one of its own).
    const char* message;
    // The message also covers sending: whatever fails in the step shows it, and the sequence
    // goes on. Otherwise a send error leaves the sequence.
    bool coversSending;
};

bool IsNotRead(std::string_view text) {
    return text == std::string_view(kNotRead);
}

const RegisterInfo& Register(std::uint8_t reg) {
    return *FindRegister(reg);
}

// A write of the register with a value of its field's type, encoded as the table says.
template <class T>
WriteRequest Request(const RegisterInfo& r, const T& value) {
    DeviceData image;
    image.*std::get<T DeviceData::*>(r.field) = value;
    return WriteRequest{r.reg, EncodeValue(r, image)};
}

void DiameterStep(const WriteStep& step, StepOutcome& o, const StepInput& in) {
    const RegisterInfo& r = Register(step.reg);
    const std::string text = in.cell(r.row);
    if (IsNotRead(text)) {
        return;
    }
    std::int32_t value = 0;
    try {
        value = TextToWhole(text);
    } catch (const ConversionError&) {
        o.message = step.message;
        return;
    }
    if (!WrittenRangeOfRow(r.row).Holds(value)) {
        if (value != 0) {
            o.message = step.message;
        }
        return;
    }
    o.requests.push_back(Request(r, static_cast<std::uint16_t>(value)));
}

void CoefficientsStep(const WriteStep& step, StepOutcome& o, const StepInput& in) {
    static constexpr std::array<const char*, 3> kMessages = {
        kCoefficientAMessage, kCoefficientBMessage, kCoefficientNMessage};
    const RegisterInfo& r = Register(step.reg);
    std::array<float, 3> values{};
    // The first row that fails ends the step; the rows after it are never read.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int row = r.row + static_cast<int>(i);
        const std::string text = in.cell(row);
        if (IsNotRead(text)) {
            return;
        }
        try {
            values[i] = TextToDecimal(text, in.separator);
        } catch (const ConversionError&) {
            o.message = kMessages[i];
            return;
        }
        if (!WrittenRangeOfRow(row).Holds(values[i])) {
            return;
        }
    }
    o.requests.push_back(Request(r, values));
}

// A float within its row's range; the bounds apply to the single-precision value that is sent.
void PositiveFloatStep(const WriteStep& step, StepOutcome& o, const StepInput& in) {
    const RegisterInfo& r = Register(step.reg);
    const std::string text = in.cell(r.row);
    if (IsNotRead(text)) {
        return;
    }
    float value = 0.0F;
    try {
        value = TextToDecimal(text, in.separator);
    } catch (const ConversionError&) {
        o.message = step.message;
        return;
    }
    if (!WrittenRangeOfRow(r.row).Holds(value)) {
        o.message = step.message;
        return;
    }
    o.requests.push_back(Request(r, value));
}

// The placeholder is not a whole number, so an unread value shows the message too. No range
// check: the row takes any value its conversion gives.
void DayStartStep(const WriteStep& step, StepOutcome& o, const StepInput& in) {
    const RegisterInfo& r = Register(step.reg);
    std::int32_t value = 0;
    try {
        value = TextToWhole(in.cell(r.row));
    } catch (const ConversionError&) {
        o.message = step.message;
        return;
    }
    o.requests.push_back(Request(r, value));
}

// The clock, then the request that closes the write.
void ClockStep(const WriteStep& step, StepOutcome& o, const StepInput& in) {
    o.requests.push_back(Request(Register(step.reg), ClockFromTm(in.localTime())));
    const RegisterInfo& close = Register(reg::kCloseWrite);
    o.requests.push_back(WriteRequest{close.reg, EncodeValue(close, DeviceData{})});
}

// The seven steps in their order on the wire.
constexpr std::array<WriteStep, kWriteSteps> kSteps = {{
    {reg::kDiameter, DiameterStep, kDiameterMessage, false},
    {reg::kCoefficients, CoefficientsStep, nullptr, false},
    {reg::kLowerSpeedLimit, PositiveFloatStep, kLowerSpeedLimitMessage, true},
    {reg::kSpeedCoefficient, PositiveFloatStep, kSpeedCoefficientMessage, true},
    {reg::kDayStart, DayStartStep, kDayStartMessage, true},
    {reg::kDensity, PositiveFloatStep, kDensityMessage, true},
    {reg::kClock, ClockStep, kClockMessage, true},
}};

constexpr bool IsWritable(std::uint8_t reg) {
    for (const RegisterInfo& r : kRegisterTable) {
        if (r.reg == reg) {
            return r.Writable();
        }
    }
    return false;
}

constexpr bool EveryStepWritesAWritableRegister() {
    for (const WriteStep& s : kSteps) {
        if (!IsWritable(s.reg)) {
            return false;
        }
    }
    return IsWritable(reg::kCloseWrite);
}
static_assert(EveryStepWritesAWritableRegister());

const WriteStep& Step(int number) {
    return kSteps[static_cast<std::size_t>(number - 1)];
}

// A step's outcome before anything is read: its number and how far its message reaches.
StepOutcome Outline(int number) {
    StepOutcome o;
    o.step = number;
    if (const WriteStep& s = Step(number); s.coversSending) {
        o.sendFailureMessage = s.message;
    }
    return o;
}

// Reads what the step needs and decides its requests or message.
void Decide(StepOutcome& o, const StepInput& in) {
    const WriteStep& s = Step(o.step);
    s.decide(s, o, in);
}

StepOutcome Plan(int number, const StepInput& in) {
    StepOutcome o = Outline(number);
    Decide(o, in);
    return o;
}

}  // namespace

StepOutcome PlanParameterStep(int step, const CellReader& cell, std::string_view separator) {
    if (step < 1 || step >= kWriteSteps) {
        throw std::out_of_range("parameter write step " + std::to_string(step) +
                                " is not one of 1..6");
    }
    const TimeReader noTime;  // steps 1 to 6 do not read the time
    return Plan(step, StepInput{cell, separator, noTime});
}

StepOutcome PlanClockStep(const std::tm& now) {
    const CellReader noCells;  // the clock step reads no cell
    const TimeReader time = [&now] { return now; };
    return Plan(kWriteSteps, StepInput{noCells, {}, time});
}

std::vector<StepOutcome> PlanParameterWrite(const ParamCells& cells, std::string_view separator,
                                            const std::tm& now) {
    const CellReader cell = [&cells](int row) { return cells.at(static_cast<std::size_t>(row)); };
    const TimeReader time = [&now] { return now; };
    std::vector<StepOutcome> outcomes;
    outcomes.reserve(kWriteSteps);
    for (int step = 1; step <= kWriteSteps; ++step) {
        outcomes.push_back(Plan(step, StepInput{cell, separator, time}));
    }
    return outcomes;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    const std::optional<std::tm> local =
        now != static_cast<std::time_t>(-1) ? LocalTime(now) : std::nullopt;
    if (!local) {
        throw std::runtime_error(DELN_TR_NOOP("deln", "Не удалось получить местное время"));
    }
    return *local;
}

ParameterWrite::ParameterWrite(std::function<std::string(int row)> cell,
                               std::function<std::tm()> localTime, std::string separator)
    : cell_(std::move(cell)), localTime_(std::move(localTime)), separator_(std::move(separator)) {}

ParameterWrite ParameterWrite::ClockOnly(std::function<std::tm()> localTime) {
    ParameterWrite write({}, std::move(localTime), {});
    write.step_ = kWriteSteps;
    return write;
}

ParameterWrite::Action ParameterWrite::Next() {
    while (step_ <= kWriteSteps) {
        if (message_) {
            Action show{Action::Kind::Show, {}, *message_, Step(step_).reg, refused_};
            message_.reset();
            ++step_;
            decided_ = false;
            return show;
        }
        if (!decided_) {
            // Each step reads its cells when it starts, so a message is shown before any later
            // cell is read or request sent.
            outcome_ = Outline(step_);
            next_ = 0;
            decided_ = true;
            refused_ = false;
            try {
                Decide(outcome_, StepInput{cell_, separator_, localTime_});
                refused_ = outcome_.message.has_value();
            } catch (...) {
                if (!outcome_.sendFailureMessage) {
                    throw;
                }
                outcome_.message = outcome_.sendFailureMessage;
            }
            if (outcome_.message) {
                message_ = outcome_.message;
                continue;
            }
        }
        if (next_ < outcome_.requests.size()) {
            return Action{Action::Kind::Send, outcome_.requests[next_++], {}};
        }
        ++step_;
        decided_ = false;
    }
    return {};
}

void ParameterWrite::SendFailed(std::exception_ptr error) {
    if (!outcome_.sendFailureMessage) {
        std::rethrow_exception(error);
    }
    message_ = outcome_.sendFailureMessage;
    refused_ = false;
}

std::vector<std::uint8_t> ParameterWrite::NotWritten() const {
    std::vector<std::uint8_t> regs;
    int later = step_;
    if (decided_ && step_ <= kWriteSteps) {
        // A step that failed or was refused has nothing more to write.
        if (!message_) {
            for (std::size_t i = next_; i < outcome_.requests.size(); ++i) {
                regs.push_back(outcome_.requests[i].reg);
            }
        }
        ++later;
    }
    for (int step = later; step <= kWriteSteps; ++step) {
        regs.push_back(Step(step).reg);
        if (step == kWriteSteps) {
            regs.push_back(reg::kCloseWrite);
        }
    }
    return regs;
}

void RunParameterWrite(const ParameterWriteIo& io, std::string_view separator) {
    ParameterWrite write(io.cell, io.localTime, std::string(separator));
    while (true) {
        const ParameterWrite::Action action = write.Next();
        switch (action.kind) {
            case ParameterWrite::Action::Kind::Done:
                return;
            case ParameterWrite::Action::Kind::Show:
                io.show(action.message);
                break;
            case ParameterWrite::Action::Kind::Send:
                try {
                    io.send(action.request);
                } catch (...) {
                    write.SendFailed(std::current_exception());
                }
                break;
        }
    }
}

}  // namespace deln
