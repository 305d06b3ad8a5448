#pragma once

// The passes the window runs on a line: a run of read requests (the read-all pass, a poll
// tick), one frame, and the parameter write.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "link/errors.h"
#include "link/read_pass.h"
#include "params/param_write.h"
#include "service/port/line_pass.h"

namespace deln {

// The device number of each request, read afresh for each frame; may throw ConversionError.
using DeviceNumber = std::function<std::uint8_t()>;

// Read requests, one per register. `start` runs before the first request goes; `progress`
// (either may be empty) gets the requests done and all, before each and once more at the end
// unless a short write cut the run.
class RequestPass : public LinePass {
  public:
    RequestPass(std::span<const std::uint8_t> registers, ShortWrites shortWrites,
                DeviceNumber number, std::function<void()> start,
                std::function<void(int done, int total)> progress);

    std::optional<std::vector<std::uint8_t>> Next() override;
    void Sent(bool full) override;
    MarkedText NotDone() const override;

  private:
    ReadRequests run_;
    DeviceNumber number_;
    std::function<void()> start_;
    std::function<void(int, int)> progress_;
    bool endTold_ = false;
};

// One frame built by the caller.
class FramePass : public LinePass {
  public:
    explicit FramePass(std::vector<std::uint8_t> frame) : frame_(std::move(frame)) {}

    std::optional<std::vector<std::uint8_t>> Next() override;
    void Sent(bool /*full*/) override {}
    MarkedText NotDone() const override;

  private:
    std::vector<std::uint8_t> frame_;
    bool given_ = false;
};

// The parameters and the clock, as ParameterWrite plans them; `show` is the modal message box.
// What a write pass tells the record of it, step by step; any of them may be empty.
struct WriteWatch {
    // Before the request's frame is built and handed to the line: nothing when the intent is
    // recorded, else why the frame may not go (the pass then ends with a JournalRefusal).
    std::function<std::optional<MarkedText>(const WriteRequest&)> sending;
    // How that frame went: out in full, or short or failed.
    std::function<void(bool full)> sent;
    // A step's cells refused by its check: its register and the message shown.
    std::function<void(std::uint8_t reg, const std::string& message)> refused;
};

// A write stopped because the journal could not take a step's intent: that step's frame was
// never built. text() is the status: what was not written and why.
class JournalRefusal : public TextError {
  public:
    using TextError::TextError;
};

class ParameterWritePass : public LinePass {
  public:
    ParameterWritePass(ParameterWrite write, DeviceNumber number,
                       std::function<void(const std::string&)> show, WriteWatch watch = {});

    std::optional<std::vector<std::uint8_t>> Next() override;
    void Sent(bool full) override;
    void Failed(std::exception_ptr error) override;
    MarkedText NotDone() const override;

  private:
    ParameterWrite write_;
    DeviceNumber number_;
    std::function<void(const std::string&)> show_;
    WriteWatch watch_;
};

class MeterLine;

// Ctrl+F1 on `line`: what the meter holds overlaid with the pending edits, taken now, as they
// are at the key press (edits made while the write runs are not part of it), and the PC's clock
// at the last step; the numbers in `separator`.
ParameterWrite LineParameterWrite(const MeterLine& line, std::string separator);

// Registers as the status lists them: "9, 17, 53".
std::string RegisterList(const std::vector<std::uint8_t>& regs);

// The status texts of a stopped pass; %1 and %2 are counts, %1 of the write a list of registers.
inline constexpr const char* kRequestsNotSentText =
    DELN_TR_NOOP("deln", "Остановлено: не отправлено запросов %1 из %2");
inline constexpr const char* kFrameNotSentText =
    DELN_TR_NOOP("deln", "Остановлено: запрос не отправлен");
inline constexpr const char* kNotWrittenText =
    DELN_TR_NOOP("deln", "Запись остановлена: не записаны регистры %1");
inline constexpr const char* kJournalStoppedText =
    DELN_TR_NOOP("deln", "Запись остановлена: журнал недоступен — %1; не записаны регистры %2");
inline constexpr std::array<const char*, 3> kPassTextPatterns = {
    kRequestsNotSentText, kNotWrittenText, kJournalStoppedText};

}  // namespace deln
