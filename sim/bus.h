#pragma once

// Several meters on one line, as on an RS-485 bus: every meter hears every request, and only the
// one whose number it names answers it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "sim/meter.h"

namespace deln::sim {

class Bus {
  public:
    // The meters are kept in the given order.
    explicit Bus(std::vector<Meter> meters);

    // Bytes from the line, in any chunking; the replies of whichever meters were asked, in order.
    std::vector<Bytes> Receive(std::span<const std::uint8_t> bytes);

    void Advance(double seconds);

    std::vector<Meter>& Meters() { return meters_; }
    const std::vector<Meter>& Meters() const { return meters_; }

    // One record per request on the line, as Meter::Log keeps them. Its status is Served when a
    // meter served it, OtherDevice when it names no meter on the line, and otherwise what the
    // meter it names (or any meter, for a malformed frame) made of it.
    const std::deque<RequestRecord>& Log() const { return log_; }
    std::uint64_t RequestCount() const { return requestCount_; }

  private:
    std::vector<Meter> meters_;
    std::deque<RequestRecord> log_;
    std::uint64_t requestCount_ = 0;
};

// The banks of one line, one for each number: copies of `bank` that answer that number. With
// `ownSerials` the first keeps the bank's serial number and each further one takes the next.
std::vector<RegisterBank> BanksFor(const RegisterBank& bank, std::span<const std::uint8_t> numbers,
                                   bool ownSerials);

}  // namespace deln::sim
