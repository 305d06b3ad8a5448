#pragma once

// A bad line between the simulated meter and the program: replies with a wrong checksum, noise
// between replies, replies that arrive in small pieces, or a meter that never answers.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/meter.h"

namespace deln::sim {

struct FaultOptions {
    double badChecksumShare = 0;  // 0..1: share of replies whose checksum is spoiled
    bool noise = false;           // a few random bytes before every reply
    std::size_t splitSize = 0;    // > 0: output in pieces of at most this many bytes
    bool silent = false;          // nothing goes out at all
    std::uint64_t seed = 1;       // the same seed spoils the same replies
};

class FaultInjector {
  public:
    explicit FaultInjector(const FaultOptions& options = {});

    // Turns the meter's reply frames into the chunks that go on the line, in order. Without a
    // split every reply is one chunk and the noise before it another.
    std::vector<Bytes> Apply(const std::vector<Bytes>& replies);

    const FaultOptions& Options() const { return options_; }
    std::size_t SpoiledCount() const { return spoiled_; }  // replies sent with a wrong checksum

  private:
    bool Chance(double share);
    Bytes Noise();
    void Emit(Bytes chunk, std::vector<Bytes>& out) const;

    FaultOptions options_;
    std::mt19937_64 rng_;
    std::size_t spoiled_ = 0;
};

}  // namespace deln::sim
