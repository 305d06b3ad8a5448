#pragma once

// Writing the edited parameters and the clock to the meter: seven groups in a fixed order.
// Each group is read from the parameter grid, converted, checked and either written, refused
// with its message, or skipped silently. Nothing here knows about the window or the port.

#include <array>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/clock.h"
#include "link/registers.h"
#include "link/rows.h"

namespace deln {

inline constexpr int kWriteSteps = 7;

// Column 1 of the parameter grid, indexed by row (row 0 is the heading).
using ParamCells = std::array<std::string, kParamRows>;

// One write request (command 1): a register and its payload, little-endian.
struct WriteRequest {
    std::uint8_t reg = 0;
    std::vector<std::uint8_t> payload;

    bool operator==(const WriteRequest&) const = default;
};

struct StepOutcome {
    int step = 0;                        // 1..7
    std::vector<WriteRequest> requests;  // empty: nothing is sent
    std::optional<std::string> message;  // shown in a modal box; then nothing is sent
    // What RunParameterWrite shows when anything in this step raises an error, sending
    // included, after which the sequence goes on with the next step (a failure on register 25
    // leaves 24 unsent). Empty for steps 1 and 2: their send errors end the whole sequence.
    std::optional<std::string> sendFailureMessage;

    bool operator==(const StepOutcome&) const = default;
};

// The seven outcomes, in step order (on the wire: 9, 17, 53, 50, 21, 20, then 25 and 24).
// `separator` is the locale's decimal separator; `now` is the local time the clock is set to.
std::vector<StepOutcome> PlanParameterWrite(const ParamCells& cells, std::string_view separator,
                                            const std::tm& now);

// One step (1..6) on its own. `cell` is asked only for the rows the step actually reads, so a
// group that stops early leaves its later rows unread. Throws std::out_of_range for another
// step number.
StepOutcome PlanParameterStep(int step, const std::function<std::string(int row)>& cell,
                              std::string_view separator);

// Step 7: register 25 with the clock bytes, then register 24 with no payload.
StepOutcome PlanClockStep(const std::tm& now);

// The range each written row takes (WrittenRangeOfRow) is in link/rows.h.

// The PC's current local time. Throws std::runtime_error if the system cannot break it down.
std::tm LocalTimeNow();

// What the write sequence needs from the window.
struct ParameterWriteIo {
    std::function<std::string(int row)> cell;       // column 1 of the parameter grid
    std::function<std::tm()> localTime;             // asked once, when step 7 starts
    std::function<void(const WriteRequest&)> send;  // write command on the device port; may throw
    std::function<void(const std::string&)> show;   // modal message box; returns when closed
};

// The sequence one action at a time, for a sender that learns later how a request went: the
// window's, which never waits for the line. Next reads a step's cells when the step starts, as
// RunParameterWrite does.
class ParameterWrite {
  public:
    struct Action {
        enum class Kind { Send, Show, Done };
        Kind kind = Kind::Done;
        WriteRequest request;  // Send: the next request
        std::string message;   // Show: a message for a modal box, before anything later is sent
        // Show: the register of the step the message is about, and whether the step's check
        // refused its cells (otherwise a send or the clock failed).
        std::uint8_t reg = 0;
        bool refused = false;
    };

    ParameterWrite(std::function<std::string(int row)> cell, std::function<std::tm()> localTime,
                   std::string separator);
    // The last step alone: the clock set to `localTime` and the write closed (25, then 24).
    static ParameterWrite ClockOnly(std::function<std::tm()> localTime);

    // What to do next. Throws what a step's reading throws in steps 1 and 2 (the sequence then
    // ends); in steps 3 to 7 the step's message is shown instead.
    Action Next();
    // The request Next gave failed with `error`. In steps 1 and 2 it is thrown again: the
    // sequence ends. In steps 3 to 7 the rest of the step is dropped and its message comes next.
    void SendFailed(std::exception_ptr error);

    // The registers not yet written: the rest of the current step, then every later step's.
    std::vector<std::uint8_t> NotWritten() const;

  private:
    std::function<std::string(int row)> cell_;
    std::function<std::tm()> localTime_;
    std::string separator_;
    int step_ = 1;
    bool decided_ = false;
    StepOutcome outcome_;
    std::size_t next_ = 0;  // the next request of the step
    std::optional<std::string> message_;
    bool refused_ = false;  // message_ is the check's
};

// Runs the whole sequence, carrying out each step's outcome as PlanParameterWrite gives it: the
// step reads its cells when it starts, shows its message before any request of a later step
// goes out, and sends its requests. An error thrown in a step whose outcome has a
// sendFailureMessage (steps 3 to 7; in step 7 `localTime` too) shows that message and the
// sequence goes on; in steps 1 and 2 the error leaves this function and ends the sequence.
void RunParameterWrite(const ParameterWriteIo& io, std::string_view separator);

}  // namespace deln
