#pragma once

// A run of read requests, as the read-all pass and the poll ticks send them: one request per
// register in order, with the progress told before each and once more at the end. Sending is the
// caller's: it writes a frame and says whether it went out in full, or throws.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace deln {

enum class ShortWrites {
    EndThePass,  // the device's passes: a request not written in full ends it
    GoOn,        // the reference meter's: every request is tried
};

// The run one request at a time, for a sender that learns later how a frame went: Next gives
// the register to request, Sent says how its frame went out.
class ReadRequests {
  public:
    ReadRequests(std::span<const std::uint8_t> registers, ShortWrites shortWrites)
        : registers_(registers), shortWrites_(shortWrites) {}

    // The next register, or nothing when the run is over.
    std::optional<std::uint8_t> Next();
    void Sent(bool full);

    // Requests handed out so far, of all.
    int Done() const { return done_; }
    // Whether a short write ended the run before its last request.
    bool Cut() const { return ended_; }
    int Total() const { return static_cast<int>(registers_.size()); }
    // True while every request went out in full.
    bool AllFull() const { return allFull_; }

  private:
    std::span<const std::uint8_t> registers_;
    ShortWrites shortWrites_;
    int done_ = 0;
    bool allFull_ = true;
    bool ended_ = false;
};

// The whole run with a sender that knows at once. True when every request went out in full. An
// error thrown by `send` leaves this function at that request. `progress` may be empty; it gets
// the number of requests done so far.
bool RunReadRequests(std::span<const std::uint8_t> registers,
                     const std::function<bool(std::uint8_t reg)>& send,
                     const std::function<void(int done)>& progress, ShortWrites shortWrites);

}  // namespace deln
