#pragma once

// The samples a trend draws: a ring of the latest samples, each a time and one value per series.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace deln {

// Indexes [first, last) in time order.
struct IndexRange {
    std::size_t first = 0;
    std::size_t last = 0;

    std::size_t size() const { return last - first; }
    bool empty() const { return first == last; }
    bool operator==(const IndexRange&) const = default;
};

// Part of the samples lying side by side in memory: the times and one series' values.
struct SampleRun {
    std::span<const double> times;
    std::span<const float> values;
};

// A ring of samples. Each sample is a time in seconds (the caller's clock: steady or wall) and a
// fixed number of float values, NaN where a series has no value in that sample. When the ring is
// full a new sample pushes out the oldest.
//
// Times never go back: a sample whose time lies before the newest one's is refused and the ring
// stays as it is (the caller decides whether to start over with Clear). An equal time is taken.
//
// The values of one series lie together, so drawing a series walks memory in order. Memory is
// taken once, at construction: 24 h of 12 series at one sample a second is 86 400 * (8 + 12 * 4)
// bytes = 4 838 400 bytes, about 4.6 MiB.
class SeriesBuffer {
  public:
    // One sample a second for a day.
    static constexpr std::size_t kDaySamples = 24 * 60 * 60;

    // The bytes the samples of a ring of `capacity` samples of `seriesCount` series take.
    static constexpr std::size_t BytesFor(std::size_t seriesCount, std::size_t capacity) {
        return capacity * (sizeof(double) + seriesCount * sizeof(float));
    }

    // Throws std::invalid_argument for a capacity of 0.
    SeriesBuffer(std::size_t seriesCount, std::size_t capacity);

    std::size_t seriesCount() const { return seriesCount_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t bytes() const { return BytesFor(seriesCount_, capacity_); }

    // Adds a sample with one value per series (std::invalid_argument otherwise). Returns false,
    // and keeps nothing, when `time` is not a number or lies before the newest sample's time.
    bool Append(double time, std::span<const float> values);
    // Forgets every sample; the memory stays.
    void Clear();

    // Sample `index` in time order: 0 is the oldest. The index must be below size().
    double TimeAt(std::size_t index) const { return times_[Slot(index)]; }
    float ValueAt(std::size_t series, std::size_t index) const {
        return values_[series * capacity_ + Slot(index)];
    }
    // The newest time; the ring must not be empty.
    double LastTime() const { return TimeAt(size_ - 1); }

    // The indexes of the samples whose time lies in [t0, t1]; empty when none does or t1 < t0.
    IndexRange RangeOf(double t0, double t1) const;
    // The index of the first sample whose time is not before `t` (size() when none).
    std::size_t LowerBound(double t) const;
    // The index of the first sample whose time is after `t` (size() when none).
    std::size_t UpperBound(double t) const;

    // The samples of `range` of one series as at most two runs, in time order (the second empty
    // when the range does not wrap around the end of the memory).
    std::array<SampleRun, 2> Runs(std::size_t series, IndexRange range) const;

  private:
    std::size_t Slot(std::size_t index) const {
        const std::size_t slot = start_ + index;
        return slot < capacity_ ? slot : slot - capacity_;
    }

    std::size_t seriesCount_;
    std::size_t capacity_;
    std::size_t start_ = 0;  // slot of the oldest sample
    std::size_t size_ = 0;
    std::vector<double> times_;
    std::vector<float> values_;  // series by series, `capacity_` slots each
};

}  // namespace deln
