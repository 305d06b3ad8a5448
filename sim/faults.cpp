#include "sim/faults.h"

#include <algorithm>

#include "link/frame.h"

namespace deln::sim {

FaultInjector::FaultInjector(const FaultOptions& options) : options_(options), rng_(options.seed) {}

bool FaultInjector::Chance(double share) {
    if (!(share > 0)) {
        return false;
    }
    // Straight from the engine's bits: the standard fixes the engine's sequence but not the
    // distributions', and the same seed must spoil the same replies everywhere.
    const double draw = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    return draw < share;
}

Bytes FaultInjector::Noise() {
    Bytes noise(1 + rng_() % 8);
    for (auto& b : noise) {
        b = static_cast<std::uint8_t>(rng_() & 0xFF);
        // No 'V', so noise can never start a packet on the program's side.
        if (b == static_cast<std::uint8_t>(kStartMarker[0])) {
            b = 0x00;
        }
    }
    return noise;
}

void FaultInjector::Emit(Bytes chunk, std::vector<Bytes>& out) const {
    if (options_.splitSize == 0 || chunk.size() <= options_.splitSize) {
        out.push_back(std::move(chunk));
        return;
    }
    for (std::size_t at = 0; at < chunk.size(); at += options_.splitSize) {
        const std::size_t end = std::min(chunk.size(), at + options_.splitSize);
        out.emplace_back(chunk.begin() + static_cast<std::ptrdiff_t>(at),
                         chunk.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

std::vector<Bytes> FaultInjector::Apply(const std::vector<Bytes>& replies) {
    std::vector<Bytes> out;
    if (options_.silent) {
        return out;
    }
    for (const Bytes& reply : replies) {
        if (options_.noise) {
            Emit(Noise(), out);
        }
        Bytes frame = reply;
        if (frame.size() >= static_cast<std::size_t>(kFrameOverhead) &&
            Chance(options_.badChecksumShare)) {
            // The checksum's low byte sits just before the stop marker.
            auto& low = frame[frame.size() - kStopMarker.size() - 2];
            low = static_cast<std::uint8_t>(low + 1 + rng_() % 255);
            ++spoiled_;
        }
        Emit(std::move(frame), out);
    }
    return out;
}

}  // namespace deln::sim
