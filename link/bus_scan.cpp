/*
 * Searches a bus for meters by asking each number in a range for its serial number, and each meter
 * that answers for its version. Start sends the first request; afterwards a matching reply in
 * Packet or an expired wait in Tick leads through EndWait to SendNext. One request is out at a
 * time, held in sending_ until its writing is reported and in awaited_ after that. The class keeps
 * no timer of its own: its owner calls Tick once Deadline has come, and Sent or SendFailed when
 * send_ gave no result at once.
 */
#include "link/bus_scan.h"

#include <algorithm>
#include <utility>

#include "link/decode.h"
#include "link/device_data.h"
#include "link/frame.h"
#include "link/registers.h"

namespace deln {

namespace {

// Floor for the rate, so that a zero or negative baud cannot divide by zero in WireTime.
constexpr int kMinBaud = 50;
constexpr std::size_t kNumberOffset = 2;  // device number in a reply's content
constexpr std::size_t kRequestBytes = kFrameOverhead;
constexpr std::size_t kReplyBytes = kFrameOverhead + 2;  // serial number and version: two bytes

}  // namespace

std::chrono::microseconds WireTime(std::size_t bytes, int baud) {
    const auto rate = static_cast<std::uint64_t>(std::max(baud, kMinBaud));
    const std::uint64_t bitMicros = static_cast<std::uint64_t>(bytes) * kBitsPerByte * 1'000'000;
    // Rounds up, so a wait is never shorter than the transfer: 10'000'000 over 9600 baud is
    // 1041.67 and gives 1042 microseconds.
    return std::chrono::microseconds((bitMicros + rate - 1) / rate);
}

std::chrono::milliseconds ScanTimeout(int baud) {
    return std::chrono::ceil<std::chrono::milliseconds>(
        WireTime(kRequestBytes + kReplyBytes, baud) + kScanMargin);
}

std::chrono::milliseconds ScanTimeLimit(int numbers, int baud, int found) {
    // One request per number plus one version request per meter found: 10 numbers with 2 meters
    // take at most 12 time-outs.
    return ScanTimeout(baud) * (std::max(numbers, 0) + std::max(found, 0));
}

std::string FoundMeter::VersionText() const {
    if (!version) {
        return {};
    }
    return std::to_string(version->major) + "." + std::to_string(version->minor);
}

// Both ends are held to 0..255, as a device number is one byte in the request. With `first` above
// `last` there is nothing to ask, and Start goes straight to Finished.
BusScan::BusScan(int first, int last, int baud, SendFrameFn send)
    : first_(std::clamp(first, 0, 255)),
      last_(std::clamp(last, 0, 255)),
      timeout_(ScanTimeout(baud)),
      send_(std::move(send)),
      nextNumber_(first_) {}

bool BusScan::Ended() const {
    return state_ != ScanState::Idle && state_ != ScanState::Running &&
           state_ != ScanState::Stopping;
}

std::optional<BusScan::Clock::time_point> BusScan::Deadline() const {
    if (!awaited_ || Ended()) {
        return std::nullopt;
    }
    return deadline_;
}

void BusScan::Start(Clock::time_point now) {
    if (state_ != ScanState::Idle) {
        return;
    }
    state_ = ScanState::Running;
    SendNext(now);
}

void BusScan::Stop() {
    if (state_ == ScanState::Idle) {
        // Stopped before it began: Start acts only on Idle, so this scan can no longer be started.
        state_ = ScanState::Stopped;
    } else if (state_ == ScanState::Running) {
        // While a request is being written its wait has not begun; it is waited out after.
        state_ = awaited_ || sending_ ? ScanState::Stopping : ScanState::Stopped;
    }
}

void BusScan::Tick(Clock::time_point now) {
    if (Ended() || !awaited_ || now < deadline_) {
        return;
    }
    // The next request is dated from the deadline, not from a late tick, so small delays do not
    // add up over the scan. The credit is capped at kScanCatchUp, which bounds how much a long
    // stall can shorten the next wait.
    EndWait(std::max(deadline_, now - kScanCatchUp));
}

void BusScan::Packet(std::span<const std::uint8_t> content, Clock::time_point now) {
    if (state_ == ScanState::Idle || Ended()) {
        return;
    }
    DeviceData scratch;
    const DecodeResult result = DecodeReply(content, PortRole::Device, scratch, ",");
    if (!result.accepted) {
        return;
    }
    const std::uint8_t number = content[kNumberOffset];
    if (!Asked(number)) {
        return;
    }
    if (result.reg == reg::kSerialNumber) {
        if (FoundMeter* meter = FindMeter(number)) {
            meter->serial = scratch.serialNumber;  // the later reply wins; asked once only
        } else {
            // Keeps found_ in ascending order of number even when a late reply arrives after a
            // higher number's.
            const auto at = std::find_if(found_.begin(), found_.end(),
                                         [&](const FoundMeter& m) { return m.number > number; });
            found_.insert(at, FoundMeter{number, scratch.serialNumber, std::nullopt});
            versions_.push_back(number);
        }
    } else if (result.reg == reg::kVersion) {
        FoundMeter* meter = FindMeter(number);
        if (meter == nullptr) {
            return;  // a version from a meter that has not told its serial number
        }
        meter->version = MeterVersion{scratch.versionMajor, scratch.versionMinor};
    } else {
        return;
    }
    // A late reply from another number is recorded above but must not end the wait for the current
    // one.
    if (awaited_ && awaited_->number == number && awaited_->reg == result.reg) {
        EndWait(now);  // the answer came: no need to wait out the time-out
    }
}

bool BusScan::Asked(int number) const {
    // nextNumber_ moves on only once a request is written. With first_ 1 and number 5 just asked,
    // it is 6: replies from 1 to 5 count, one from 6 is dropped.
    return number >= first_ && number < nextNumber_;
}

FoundMeter* BusScan::FindMeter(int number) {
    const auto at = std::find_if(found_.begin(), found_.end(),
                                 [&](const FoundMeter& m) { return m.number == number; });
    return at == found_.end() ? nullptr : &*at;
}

void BusScan::EndWait(Clock::time_point now) {
    if (awaited_ && awaited_->reg == reg::kSerialNumber) {
        // Counts a number as done whether it answered or timed out; version requests do not count.
        ++numbersDone_;
    }
    const std::optional<Request> ended = std::exchange(awaited_, std::nullopt);
    if (state_ == ScanState::Stopping) {
        state_ = ScanState::Stopped;
        if (ended) {
            endedAt_ = ended->number;
        }
        return;
    }
    SendNext(now);
}

void BusScan::SendNext(Clock::time_point now) {
    Request next;
    // Versions go ahead of new numbers: when 7 answers, the next request is its version, and only
    // then is 8 asked.
    if (!versions_.empty()) {
        next = {versions_.front(), reg::kVersion};
        versions_.pop_front();
    } else if (nextNumber_ <= last_) {
        next = {static_cast<std::uint8_t>(nextNumber_), reg::kSerialNumber};
    } else {
        state_ = ScanState::Finished;
        return;
    }
    const std::vector<std::uint8_t> frame = BuildFrame(next.number, Command::Read, next.reg);
    // Set before send_ runs, because Sent and SendFailed ignore a report when no request is marked
    // as being sent.
    sending_ = next;
    sendStart_ = now;
    std::optional<bool> written;
    try {
        written = send_(frame);
    } catch (...) {
        sending_.reset();
        state_ = ScanState::Failed;
        endedAt_ = next.number;
        throw;
    }
    // An empty result means the writing is still under way; Sent or SendFailed must be called
    // later for the scan to go on.
    if (written) {
        Sent(*written);
    }
}

void BusScan::Sent(bool written) {
    if (!sending_) {
        return;
    }
    const Request sent = *std::exchange(sending_, std::nullopt);
    if (!written) {
        state_ = ScanState::LineHeld;
        endedAt_ = sent.number;
        return;
    }
    if (sent.reg == reg::kSerialNumber) {
        ++nextNumber_;
    }
    // This happens in Stopping too: a request already written is still waited out, and EndWait
    // then stops the scan instead of sending another.
    awaited_.emplace(sent);  // not '=': mingw-w64's GCC 12 takes that for a dangling pointer
    // The wait counts from when the request was handed over, its own time on the wire included.
    deadline_ = sendStart_ + timeout_;
}

void BusScan::SendFailed() {
    if (!sending_) {
        return;
    }
    state_ = ScanState::Failed;
    endedAt_ = std::exchange(sending_, std::nullopt)->number;
}

MarkedText BusScan::StatusText() const {
    const std::string at = endedAt_ ? std::to_string(*endedAt_) : std::string();
    switch (state_) {
        case ScanState::Idle:
            return {};
        case ScanState::Running:
            // While a request is still being written nothing is awaited, so the text is empty.
            return awaited_ ? MarkedText{kPollingText, {std::to_string(awaited_->number)}}
                            : MarkedText{};
        case ScanState::Stopping:
            return {DELN_TR_NOOP("deln", "Остановка поиска ..."), {}};
        case ScanState::Finished:
            return found_.empty() ? MarkedText{DELN_TR_NOOP("deln", "Приборы не найдены"), {}}
                                  : MarkedText{kFoundText, {std::to_string(found_.size())}};
        case ScanState::Stopped:
            return endedAt_ ? MarkedText{kStoppedAtText, {at}}
                            : MarkedText{DELN_TR_NOOP("deln", "Поиск остановлен"), {}};
        case ScanState::LineHeld:
            return {kLineHeldText, {at}};
        case ScanState::Failed:
            return {kFailedAtText, {at}};
    }
    return {};
}

}  // namespace deln
