#pragma once

// Finding the meters on a line: one read request for the serial number (register 1) to each
// device number of a range in turn, a wait for the reply bounded by the line's speed, and a
// read of the version (register 2) from every meter that answered.
//
// The scan never blocks and keeps no timer of its own: the caller hands it the events (start,
// a timer tick, a received packet, the stop button) with the current time, and it writes each
// request through the caller's send function. Every event sends at most one request, so a late
// or a lost tick never makes it race through the range.
//
// A reply counts for the device number it carries (content byte 2), whichever number was asked
// last: a meter that answers after its wait has run out is still found under its own number.
// A reply from a number not yet asked, or outside the range, is ignored, and so is one that the
// reply decoder drops (bad checksum, too short). Replies go to the scan's own scratch record,
// never to a meter's record.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/text.h"

namespace deln {

// Bits on the wire per byte: start bit, 8 data bits, stop bit.
inline constexpr int kBitsPerByte = 10;

// Added to the wire time of a request and its reply: the meter's own turnaround, a USB adapter's
// latency timer (16 ms per direction by default) and the hand-over of the received bytes to the
// window's event loop. Generous enough for all three, yet a scan of 1 to 100 at 4800 baud stays
// under 20 s.
inline constexpr std::chrono::milliseconds kScanMargin{50};

// A timer wakes the scan a little after a wait's deadline. So that these delays do not add up
// over a range, the next wait after a time-out counts from the missed deadline, but never from
// more than this long before its request is actually sent: a tick that comes late because the
// window was busy still gives the next number almost its whole wait.
inline constexpr std::chrono::milliseconds kScanCatchUp{5};

// The range the dialog offers by default, that of the device number's up-down control.
inline constexpr int kScanFirstDefault = 1;
inline constexpr int kScanLastDefault = 100;

// Time that `bytes` take on the wire at `baud`, rounded up to whole microseconds. A rate below
// 50 baud is taken as 50, so that no rate gives an endless wait.
std::chrono::microseconds WireTime(std::size_t bytes, int baud);

// How long the scan waits for a reply at `baud`: a read request and a two-byte reply on the
// wire, plus kScanMargin, rounded up to whole milliseconds. 184 ms at 4800 baud.
std::chrono::milliseconds ScanTimeout(int baud);

// The longest a scan of `numbers` device numbers takes at `baud` when `found` meters answer:
// every request waits its whole time-out. An upper bound for measurements, not a forecast.
std::chrono::milliseconds ScanTimeLimit(int numbers, int baud, int found = 0);

struct MeterVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;

    bool operator==(const MeterVersion&) const = default;
};

struct FoundMeter {
    std::uint8_t number = 0;
    std::uint16_t serial = 0;
    std::optional<MeterVersion> version;  // empty until the register-2 reply comes

    bool operator==(const FoundMeter&) const = default;

    // "major.minor", or "" while the version has not come.
    std::string VersionText() const;
};

enum class ScanState {
    Idle,      // not started
    Running,   // asking
    Stopping,  // stop asked: the current wait runs out, nothing more is sent
    Finished,  // every number asked
    Stopped,   // ended by Stop
    LineHeld,  // a request was not written in full
    Failed,    // the send function threw; its error went to the caller
};

class BusScan {
  public:
    using Clock = std::chrono::steady_clock;
    // Hands one whole request frame to the line: true when every byte was written, false when
    // not, or nothing when the line tells later, through Sent or SendFailed. May throw for a
    // port error: the scan then ends as Failed and the error goes on to the caller.
    using SendFrameFn = std::function<std::optional<bool>(const std::vector<std::uint8_t>& frame)>;

    // The numbers from `first` to `last`, both cut to 0..255 (the device number is one byte);
    // `first` above `last` is an empty range, which finishes at once with nothing found.
    BusScan(int first, int last, int baud, SendFrameFn send);

    // Sends the first request. Only the first call does anything.
    void Start(Clock::time_point now);
    // Ends the wait whose deadline has passed and sends the next request (see kScanCatchUp).
    void Tick(Clock::time_point now);
    // One packet as the framer hands it over (the bytes between the markers).
    void Packet(std::span<const std::uint8_t> content, Clock::time_point now);
    // How the request handed over last went out, for a send function that told nothing. A
    // request not written in full ends the scan as LineHeld; a failed one as Failed.
    void Sent(bool written);
    void SendFailed();
    // Sends nothing more; the scan ends when the current wait does (at the next reply or tick
    // after it), so a reply already on its way is still taken. Before Start it ends at once.
    void Stop();

    ScanState State() const { return state_; }
    bool Ended() const;
    // When the current wait runs out; empty when nothing is awaited.
    std::optional<Clock::time_point> Deadline() const;
    std::chrono::milliseconds Timeout() const { return timeout_; }

    // Progress: numbers whose wait has ended, of all the numbers in the range.
    int NumbersDone() const { return numbersDone_; }
    int First() const { return first_; }
    int Last() const { return last_; }
    int NumbersTotal() const { return last_ >= first_ ? last_ - first_ + 1 : 0; }

    // The meters found so far, by number.
    const std::vector<FoundMeter>& Found() const { return found_; }
    // The number being asked when the scan was stopped or the line held; empty otherwise.
    std::optional<int> EndedAt() const { return endedAt_; }

    // A line for the dialog: the number being asked while running, then how the scan ended
    // ("Приборы не найдены" when it finished with none).
    MarkedText StatusText() const;
    // The composed status texts; %1 stands for a device number or a count.
    static constexpr const char* kPollingText = DELN_TR_NOOP("deln", "Опрос прибора № %1");
    static constexpr const char* kFoundText = DELN_TR_NOOP("deln", "Найдено приборов: %1");
    static constexpr const char* kStoppedAtText =
        DELN_TR_NOOP("deln", "Поиск остановлен на приборе № %1");
    static constexpr const char* kLineHeldText =
        DELN_TR_NOOP("deln", "Линия не принимает данные: остановлено на приборе № %1");
    static constexpr const char* kFailedAtText =
        DELN_TR_NOOP("deln", "Поиск прерван на приборе № %1");

  private:
    struct Request {
        std::uint8_t number = 0;
        std::uint8_t reg = 0;
    };

    void SendNext(Clock::time_point now);
    void EndWait(Clock::time_point now);
    bool Asked(int number) const;
    FoundMeter* FindMeter(int number);

    int first_;
    int last_;
    std::chrono::milliseconds timeout_;
    SendFrameFn send_;

    ScanState state_ = ScanState::Idle;
    int nextNumber_;                  // the next number whose serial number is asked
    std::optional<Request> awaited_;  // the request whose wait runs now
    Clock::time_point deadline_{};    // its end
    std::optional<Request> sending_;  // handed to the send function, not yet told how it went
    Clock::time_point sendStart_;
    std::deque<std::uint8_t> versions_;  // meters found whose version is still to be asked
    int numbersDone_ = 0;
    std::vector<FoundMeter> found_;
    std::optional<int> endedAt_;
};

}  // namespace deln
