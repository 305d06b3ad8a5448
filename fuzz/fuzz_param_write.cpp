// The parameter write fed whatever an engineer could type into the grid, with any decimal
// separator. Whatever the cells hold, each step either sends what its cells say, within the
// step's bounds, or shows its own message; every request is a frame the meter accepts; and the
// sequence the window runs agrees with the plan, send failures included.
//
// Input: line 0 the separator, lines 1..13 the cells of rows 1..13 (a missing line is the
// placeholder), then binary: 8 bytes choosing the clock time, 2 bytes choosing which sends
// fail (bit k: the k-th send; bit 15: the local time cannot be had).

#include <cmath>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "link/bytes.h"
#include "link/clock.h"
#include "link/errors.h"
#include "link/frame.h"
#include "link/numtext.h"
#include "params/param_write.h"
#include "sim/meter.h"

namespace {

using deln::StepOutcome;
using deln::WriteRequest;
using fuzz::Check;

// The row for step n is kRules[n - 1], so the rows must stay in step order. The message serves
// twice: for a bad cell and, from step 3 on, for a failed send.
struct StepRule {
    std::uint8_t reg;
    std::size_t width;
    const char* message;  // nullptr: the step has none for a bad value
};

// What each step may send and say, written out from the description of the sequence.
const StepRule kRules[] = {
    {9, 2, "Неверно задан диаметр трубопровода"},
    {17, 12, nullptr},  // one message per coefficient, below
    {53, 4, "Неверно задан нижний предел скорости"},
    {50, 4, "Неверно задан коэффициент скорости"},
    {21, 4, "Неверно задано смещение учетных суток"},
    {20, 4, "Неверно задано значение плотности"},
    {25, 7, "Неверно задано время прибора"},
};
// Step 2 may answer with any of these three. They are compared as whole strings, so a change of
// wording in the sequence must be repeated here.
const char* const kCoefficientMessages[] = {
    "Неверно задан коэфициент А", "Неверно задан коэфициент B", "Неверно задан коэфициент N"};

// Only a ConversionError means "not a number" and becomes nullopt; any other exception passes
// through to the caller.
std::optional<float> Decimal(const std::string& text, std::string_view separator) {
    try {
        return deln::TextToDecimal(text, separator);
    } catch (const deln::ConversionError&) {
        return std::nullopt;
    }
}

std::optional<std::int32_t> Whole(const std::string& text) {
    try {
        return deln::TextToWhole(text);
    } catch (const deln::ConversionError&) {
        return std::nullopt;
    }
}

// The offset is in bytes and is not checked here, so CheckStep compares the payload's width with
// the rule before it calls this.
float FloatAt(const WriteRequest& r, std::size_t offset) {
    return deln::LoadFloat(r.payload.data() + offset);
}

// Reads the cells again through the number functions and compares the outcome with them, without
// asking the plan how it got there. The step must already be known to lie in 1..7, because it
// indexes kRules.
void CheckStep(const StepOutcome& o, const deln::ParamCells& cells, std::string_view separator,
               const std::tm& now) {
    const StepRule& rule = kRules[o.step - 1];
    const std::string where = "step " + std::to_string(o.step) + ": ";
    Check(!(o.message && !o.requests.empty()), where + "a message and a request");
    if (o.message) {
        bool known = rule.message != nullptr && *o.message == rule.message;
        if (o.step == 2) {
            for (const char* m : kCoefficientMessages) {
                known = known || *o.message == m;
            }
        }
        Check(known, where + "unknown message " + *o.message);
    }
    // Steps 1 and 2 carry no such message because a failed send there leaves the whole sequence;
    // later steps show theirs and the sequence goes on. This also keeps the null message of step 2
    // out of the comparison below.
    Check(o.sendFailureMessage.has_value() == (o.step >= 3), where + "send failure message");
    if (o.sendFailureMessage) {
        Check(*o.sendFailureMessage == rule.message, where + "wrong send failure message");
    }
    // Step 7 takes its value from the clock and not from a cell, so no text in the grid can leave
    // it without requests.
    if (o.requests.empty()) {
        Check(o.step != 7, "the clock is always set");
        return;
    }
    const WriteRequest& r = o.requests[0];
    // Step 7 sends the clock bytes and then an empty write to register 24. The count is checked
    // first because that case reads requests[1].
    Check(o.requests.size() == (o.step == 7 ? 2u : 1u), where + "request count");
    Check(r.reg == rule.reg && r.payload.size() == rule.width, where + "register or width");
    const auto cell = [&](int row) { return cells[static_cast<std::size_t>(row)]; };
    switch (o.step) {
        case 1: {
            const auto value = Whole(cell(deln::param_row::kDiameter));
            const std::uint16_t sent = deln::LoadU16(r.payload.data());
            // The low 16 bits of the whole number are what counts: 65546 goes out as 10 and -1 as
            // 65535, while 65536 would give 0 and may not be sent.
            Check(value && sent != 0 && sent == (static_cast<std::uint32_t>(*value) & 0xFFFF),
                  where + "diameter is not the cell's");
            break;
        }
        case 2:
            // The three coefficients lie in consecutive rows from kA and go out in one payload, at
            // bytes 0, 4 and 8.
            for (int i = 0; i < 3; ++i) {
                const auto value = Decimal(cell(deln::param_row::kA + i), separator);
                const float sent = FloatAt(r, static_cast<std::size_t>(4 * i));
                Check(value && sent == *value && sent > 0 && std::isfinite(sent),
                      where + "coefficient is not the cell's or not positive");
            }
            break;
        case 3:
        case 4: {
            const int row = o.step == 3 ? deln::param_row::kLowerSpeedLimit
                                        : deln::param_row::kSpeedCoefficient;
            // The upper bound is included and zero is not: a cell of 5 may go out in both steps,
            // 5.5 only in step 3. A NaN fails every comparison, so it needs no test of its own.
            const float upper = o.step == 3 ? 10.0F : 5.0F;
            const auto value = Decimal(cell(row), separator);
            const float sent = FloatAt(r, 0);
            Check(value && sent == *value && sent > 0 && sent <= upper, where + "out of bounds");
            break;
        }
        // Any 32-bit whole number may be sent, negative ones included; only equality with the cell
        // is required.
        case 5: {
            const auto value = Whole(cell(deln::param_row::kDayStart));
            Check(value && deln::LoadI32(r.payload.data()) == *value, where + "day start");
            break;
        }
        // Unlike the coefficients, the density has no sign or range rule here: zero and negative
        // values pass if they are finite.
        case 6: {
            const auto value = Decimal(cell(deln::param_row::kDensity), separator);
            const float sent = FloatAt(r, 0);
            Check(value && sent == *value && std::isfinite(sent), where + "density");
            break;
        }
        case 7: {
            const deln::ClockBytes clock = deln::ClockFromTm(now);
            Check(std::equal(clock.begin(), clock.end(), r.payload.begin()), where + "clock bytes");
            Check(o.requests[1] == WriteRequest{24, {}}, where + "closing request");
            break;
        }
        default:
            break;
    }
}

// A meter on the line takes every request the plan makes.
void CheckOnTheWire(const std::vector<StepOutcome>& plan) {
    // One meter takes the whole plan in order, so each request meets the state the earlier ones
    // left. The frame carries the meter's own device number, and the last log entry is read right
    // after each frame.
    deln::sim::Meter meter;
    for (const StepOutcome& o : plan) {
        for (const WriteRequest& r : o.requests) {
            const auto frame =
                deln::BuildFrame(meter.DeviceNumber(), deln::Command::Write, r.reg, r.payload);
            meter.Receive(frame);
            Check(!meter.Log().empty() &&
                      meter.Log().back().status == deln::sim::RequestStatus::Served,
                  "the meter refused the request for register " + std::to_string(r.reg));
        }
    }
}

// Both the expected and the real run are written as such texts, so comparing them compares
// register, bytes and order at once. Register 9 with bytes 100 and 0 gives "send 9: 100 0"; the
// empty write gives "send 24:".
std::string SendEvent(const WriteRequest& r) {
    std::string e = "send " + std::to_string(r.reg) + ":";
    for (std::uint8_t b : r.payload) {
        e += ' ' + std::to_string(b);
    }
    return e;
}

// A type of its own lets CheckRun tell a send failure that left the sequence from any other error,
// such as the plain runtime_error of a missing local time, which it does not catch.
struct SendFailed : std::runtime_error {
    SendFailed() : std::runtime_error("the port refused the write") {}
};

// What the window must do, from the plan and the failures.
std::vector<std::string> ExpectedRun(const deln::ParamCells& cells, std::string_view separator,
                                     const std::tm& now, std::uint16_t failures, bool& escapes) {
    const bool clockFails = (failures & 0x8000) != 0;
    const std::vector<StepOutcome> plan = deln::PlanParameterWrite(cells, separator, now);
    std::vector<std::string> events;
    int sends = 0;
    escapes = false;
    for (const StepOutcome& o : plan) {
        // Without a local time there is nothing to send, so step 7 only shows its failure message
        // and uses up no send number.
        if (o.step == 7 && clockFails) {
            events.push_back("show " + *o.sendFailureMessage);
            continue;
        }
        if (o.message) {
            events.push_back("show " + *o.message);
            continue;
        }
        for (const WriteRequest& r : o.requests) {
            // Bit 15 belongs to the clock, hence the limit of 15. With failures = 4 and every cell
            // good, the third send fails, which is step 3: its message is shown and step 4
            // follows.
            const bool fails = sends < 15 && (failures >> sends & 1) != 0;
            // A failed send is counted too, but a step that only shows a message is not: if the
            // diameter is bad, bit 0 decides the send of step 2.
            ++sends;
            if (!fails) {
                events.push_back(SendEvent(r));
            } else if (o.step <= 2) {
                // The exception leaves the sequence here, so the events so far are all there will
                // be.
                escapes = true;
                return events;
            } else {
                events.push_back("show " + *o.sendFailureMessage);
                // The rest of the step is dropped: when the clock bytes fail, the closing write to
                // register 24 is not tried.
                break;
            }
        }
    }
    return events;
}

// Runs the real sequence over recording callbacks and compares what it did with ExpectedRun. Both
// sides number the sends by the same rule, so a change to one needs the same change in the other.
void CheckRun(const deln::ParamCells& cells, std::string_view separator, const std::tm& now,
              std::uint16_t failures) {
    std::vector<std::string> events;
    std::vector<int> rowsRead;
    int sends = 0;
    deln::ParameterWriteIo io;
    io.cell = [&](int row) {
        rowsRead.push_back(row);
        return cells.at(static_cast<std::size_t>(row));
    };
    io.localTime = [&] {
        if ((failures & 0x8000) != 0) {
            throw std::runtime_error("no local time");
        }
        return now;
    };
    io.send = [&](const WriteRequest& r) {
        const bool fails = sends < 15 && (failures >> sends & 1) != 0;
        ++sends;
        // Thrown before the event is recorded, so a failed send leaves no "send" line, just as in
        // ExpectedRun.
        if (fails) {
            throw SendFailed();
        }
        events.push_back(SendEvent(r));
    };
    io.show = [&](const std::string& text) { events.push_back("show " + text); };

    bool escaped = false;
    try {
        deln::RunParameterWrite(io, separator);
    } catch (const SendFailed&) {
        escaped = true;
    }
    bool escapes = false;
    const std::vector<std::string> expected = ExpectedRun(cells, separator, now, failures, escapes);
    Check(escaped == escapes,
          "a send failure left the sequence where it should not, or the reverse");
    Check(events == expected, "the sequence differs from its plan");
    for (int row : rowsRead) {
        // Rows 1..4 and 11 are shown, never written.
        Check(row >= 5 && row <= 13 && row != 11, "read row " + std::to_string(row));
    }
}

std::tm ClockTime(std::span<const std::uint8_t> rest) {
    if (rest.empty()) {
        // Friday 5 March 2004, 14:07:09.
        std::tm t{};
        // tm_mon counts from 0 and tm_year from 1900, so 2 is March and 104 is 2004.
        t.tm_sec = 9;
        t.tm_min = 7;
        t.tm_hour = 14;
        t.tm_mday = 5;
        t.tm_mon = 2;
        t.tm_year = 104;
        t.tm_wday = 5;
        return t;
    }
    // Any second of the years the meter's year byte can hold, 1900 to 2155.
    fuzz::Reader in(rest);
    // Each half goes through uint32_t first; a negative low half would otherwise spread its sign
    // over the high half.
    const std::uint64_t raw = static_cast<std::uint64_t>(static_cast<std::uint32_t>(in.I32())) |
                              static_cast<std::uint64_t>(static_cast<std::uint32_t>(in.I32()))
                                  << 32;
    constexpr std::int64_t k1900 = -2208988800;
    constexpr std::uint64_t kSpan = 8078774400;  // 1900-01-01 to 2156-01-01
    const std::time_t t = static_cast<std::time_t>(k1900 + static_cast<std::int64_t>(raw % kSpan));
    std::tm out{};
    // UTC keeps the result independent of the machine's time zone, so an input gives the same
    // clock everywhere. The weekday is filled in as well.
    gmtime_r(&t, &out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Lines lines = fuzz::SplitLines(data, size, deln::kParamRows);
    const std::string& separator = lines.text[0];
    deln::ParamCells cells{};
    for (int row = 1; row < deln::kParamRows; ++row) {
        const auto i = static_cast<std::size_t>(row);
        cells[i] = lines.present[i] ? lines.text[i] : std::string(deln::kNotRead);
    }
    // With fewer than 8 bytes left, the clock takes them all and the failure bits are read from an
    // empty span.
    const std::tm now = ClockTime(lines.rest.size() >= 8 ? lines.rest.first(8) : lines.rest);
    fuzz::Reader tail(lines.rest.size() >= 8 ? lines.rest.subspan(8)
                                             : std::span<const std::uint8_t>{});
    const std::uint16_t failures = tail.U16();

    const std::vector<StepOutcome> plan = deln::PlanParameterWrite(cells, separator, now);
    Check(plan.size() == 7, "seven steps");
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Must come before CheckStep, which uses the step number as an index.
        Check(plan[i].step == static_cast<int>(i) + 1, "steps in order");
        CheckStep(plan[i], cells, separator, now);
    }
    CheckOnTheWire(plan);
    CheckRun(cells, separator, now, failures);
    return 0;
}
