/*
 * Gives a serial line its frames one at a time: Next hands out a frame, or nothing when the pass
 * is over. Between two calls the channel reports through Sent or Failed how the last frame went,
 * and each pass keeps its place in its own members. The parameter write also shows its messages
 * and tells its record inside Next, so one call may take several steps before a frame comes out.
 */
#include "service/port/line_passes.h"

#include "link/frame.h"
#include "service/session/meter_line.h"

namespace deln {

std::string RegisterList(const std::vector<std::uint8_t>& regs) {
    std::string text;
    for (const std::uint8_t reg : regs) {
        text += (text.empty() ? "" : ", ") + std::to_string(reg);
    }
    return text;
}

RequestPass::RequestPass(std::span<const std::uint8_t> registers, ShortWrites shortWrites,
                         DeviceNumber number, std::function<void()> start,
                         std::function<void(int done, int total)> progress)
    : run_(registers, shortWrites),
      number_(std::move(number)),
      start_(std::move(start)),
      progress_(std::move(progress)) {}

std::optional<std::vector<std::uint8_t>> RequestPass::Next() {
    if (start_) {
        // Moved out and cleared before the call, so it runs once even if it throws.
        const auto start = std::move(start_);
        start_ = nullptr;
        start();
    }
    const std::optional<std::uint8_t> reg = run_.Next();
    if (!reg) {
        if (progress_ && !run_.Cut() && !endTold_) {
            endTold_ = true;
            progress_(run_.Done(), run_.Total());
        }
        return std::nullopt;
    }
    if (progress_) {
        // run_.Next has already counted the register it gave, hence the minus one: with 12
        // registers the first frame reports 0 of 12 and the last 11 of 12.
        progress_(run_.Done() - 1, run_.Total());
    }
    return BuildFrame(number_(), Command::Read, *reg, {});
}

void RequestPass::Sent(bool full) {
    run_.Sent(full);
}

// A request counts as done once Next has given it, so a frame under way is not listed as unsent:
// stopped after the third of 12, the text says 9 of 12.
MarkedText RequestPass::NotDone() const {
    return {kRequestsNotSentText,
            {std::to_string(run_.Total() - run_.Done()), std::to_string(run_.Total())}};
}

std::optional<std::vector<std::uint8_t>> FramePass::Next() {
    if (given_) {
        return std::nullopt;
    }
    given_ = true;
    return frame_;
}

MarkedText FramePass::NotDone() const {
    return {given_ ? std::string_view() : std::string_view(kFrameNotSentText), {}};
}

ParameterWritePass::ParameterWritePass(ParameterWrite write, DeviceNumber number,
                                       std::function<void(const std::string&)> show,
                                       WriteWatch watch)
    : write_(std::move(write)),
      number_(std::move(number)),
      show_(std::move(show)),
      watch_(std::move(watch)) {}

std::optional<std::vector<std::uint8_t>> ParameterWritePass::Next() {
    while (true) {
        const ParameterWrite::Action action = write_.Next();
        switch (action.kind) {
            case ParameterWrite::Action::Kind::Done:
                return std::nullopt;
            case ParameterWrite::Action::Kind::Show:
                if (action.refused && watch_.refused) {
                    watch_.refused(action.reg, action.message);
                }
                show_(action.message);
                break;
            case ParameterWrite::Action::Kind::Send:
                // The record states the intent before the frame exists, so a write it does not
                // know of never reaches the line.
                if (watch_.sending) {
                    if (const std::optional<MarkedText> why = watch_.sending(action.request)) {
                        // The stopped step's register leads the list, and the loop skips it
                        // because NotWritten may hold it too: step 17 with 17 and 53 unwritten
                        // gives "17, 53".
                        std::vector<std::uint8_t> notWritten{action.request.reg};
                        for (const std::uint8_t reg : write_.NotWritten()) {
                            if (reg != action.request.reg) {
                                notWritten.push_back(reg);
                            }
                        }
                        throw JournalRefusal(
                            MarkedText{kJournalStoppedText,
                                       {TextArg::Marked(*why), RegisterList(notWritten)}});
                    }
                }
                // A device number that does not convert fails the request as a port would.
                try {
                    return BuildFrame(number_(), Command::Write, action.request.reg,
                                      action.request.payload);
                } catch (...) {
                    // The record may already hold this step's intent, so Failed closes it with
                    // sent(false). If write_ takes the error without throwing, the loop goes on to
                    // its next action.
                    Failed(std::current_exception());
                }
                break;
        }
    }
}

// Only the record learns that a frame went out short; write_ is not told.
void ParameterWritePass::Sent(bool full) {
    if (watch_.sent) {
        watch_.sent(full);
    }
}

void ParameterWritePass::Failed(std::exception_ptr error) {
    if (watch_.sent) {
        watch_.sent(false);
    }
    write_.SendFailed(error);
}

// The lambda owns its copy of the cells, so the plan keeps no reference to `line`. Row 0 is not
// read from the line. LocalTimeNow is passed as a function, not called here, so the clock is read
// when the plan asks for it.
ParameterWrite LineParameterWrite(const MeterLine& line, std::string separator) {
    ParamCells cells;
    for (int row = 1; row < kParamRows; ++row) {
        cells[static_cast<std::size_t>(row)] = line.ValueText({Grid::Parameters, row});
    }
    return ParameterWrite(
        [cells](int row) {
            return row >= 0 && row < kParamRows ? cells[static_cast<std::size_t>(row)]
                                                : std::string();
        },
        &LocalTimeNow, std::move(separator));
}

MarkedText ParameterWritePass::NotDone() const {
    const std::string regs = RegisterList(write_.NotWritten());
    if (regs.empty()) {
        return {};
    }
    return {kNotWrittenText, {regs}};
}

}  // namespace deln
