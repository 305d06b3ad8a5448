/*
 * Feeds the same bytes to every meter on the line and gathers their replies in meter order.
 * Receive then merges the meters' own log records of each new request into one record for the
 * line, which relies on all meters having logged the same requests in the same order. The meters
 * share no clock here: Advance moves each one on.
 */
#include "sim/bus.h"

#include <algorithm>
#include <utility>

namespace deln::sim {

Bus::Bus(std::vector<Meter> meters) : meters_(std::move(meters)) {}

std::vector<Bytes> Bus::Receive(std::span<const std::uint8_t> bytes) {
    std::vector<Bytes> replies;
    if (meters_.empty()) {
        return replies;
    }
    // Each meter cuts the same requests out of the same bytes, so their fresh log records pair up.
    const std::uint64_t before = meters_.front().RequestCount();
    for (Meter& meter : meters_) {
        for (Bytes& reply : meter.Receive(bytes)) {
            replies.push_back(std::move(reply));
        }
    }
    // Capped by the log's size, since a log can hold fewer records than the requests just counted.
    const auto fresh = static_cast<std::size_t>(std::min<std::uint64_t>(
        meters_.front().RequestCount() - before, meters_.front().Log().size()));
    // k counts back from the end of each log, so with three fresh requests it runs 3, 2, 1 and the
    // oldest is merged first.
    for (std::size_t k = fresh; k > 0; --k) {
        RequestRecord record = *(meters_.front().Log().end() - static_cast<std::ptrdiff_t>(k));
        record.replies = 0;
        bool named = false;
        for (const Meter& meter : meters_) {
            const RequestRecord& own = *(meter.Log().end() - static_cast<std::ptrdiff_t>(k));
            record.replies += own.replies;
            // The first meter that did not take the request as another's decides the status; if
            // there is none, the front meter's OtherDevice stays.
            if (own.status != RequestStatus::OtherDevice && !named) {
                record.status = own.status;
                named = true;
            }
        }
        log_.push_back(std::move(record));
        if (log_.size() > Meter::kLogLimit) {
            log_.pop_front();
        }
        // Goes on counting when old records are dropped, so a difference of two counts gives the
        // requests in between.
        ++requestCount_;
    }
    return replies;
}

void Bus::Advance(double seconds) {
    for (Meter& meter : meters_) {
        meter.Advance(seconds);
    }
}

std::vector<RegisterBank> BanksFor(const RegisterBank& bank, std::span<const std::uint8_t> numbers,
                                   bool ownSerials) {
    std::vector<RegisterBank> banks;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        RegisterBank& b = banks.emplace_back(bank);
        b.deviceNumber = numbers[i];
        if (ownSerials) {
            // A serial of 100 with three numbers gives 100, 101, 102; past 65535 the cast wraps to
            // 0.
            b.serialNumber = static_cast<std::uint16_t>(bank.serialNumber + i);
        }
    }
    return banks;
}

}  // namespace deln::sim
