/*
 * Samples sit in a ring over two arrays, times and values, sharing one slot number per sample.
 * Append refuses times that go back, so indexes stay sorted even after the ring wraps. RangeOf
 * relies on that order for its binary searches, and Runs turns the range into spans pointing into
 * the ring, which a later Append can overwrite.
 */
#include "trend/series_buffer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace deln {

SeriesBuffer::SeriesBuffer(std::size_t seriesCount, std::size_t capacity)
    : seriesCount_(seriesCount), capacity_(capacity) {
    if (capacity == 0) {
        throw std::invalid_argument("SeriesBuffer: capacity 0");
    }
    times_.resize(capacity);
    values_.resize(seriesCount * capacity);
}

bool SeriesBuffer::Append(double time, std::span<const float> values) {
    if (values.size() != seriesCount_) {
        throw std::invalid_argument("SeriesBuffer::Append: wrong number of values");
    }
    // NaN compares false with everything and would break the order the searches need. The size
    // check guards LastTime, whose index would underflow on an empty ring.
    if (std::isnan(time) || (size_ > 0 && time < LastTime())) {
        return false;
    }
    std::size_t slot;
    if (size_ < capacity_) {
        slot = Slot(size_);
        ++size_;
    } else {
        // With capacity 3 and start_ 2, the new sample takes slot 2 and start_ wraps to 0, making
        // slot 2 the newest.
        slot = start_;
        start_ = Slot(1);
    }
    times_[slot] = time;
    for (std::size_t s = 0; s < seriesCount_; ++s) {
        values_[s * capacity_ + slot] = values[s];
    }
    return true;
}

void SeriesBuffer::Clear() {
    start_ = 0;
    size_ = 0;
}

std::size_t SeriesBuffer::LowerBound(double t) const {
    // Binary search over the indexes in time order; the ring's wrap stays inside TimeAt.
    std::size_t lo = 0;
    std::size_t hi = size_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (TimeAt(mid) < t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

std::size_t SeriesBuffer::UpperBound(double t) const {
    std::size_t lo = 0;
    std::size_t hi = size_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (TimeAt(mid) <= t) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

IndexRange SeriesBuffer::RangeOf(double t0, double t1) const {
    // Negated so that a NaN bound also gives the empty range.
    if (!(t0 <= t1)) {
        return {};
    }
    const std::size_t first = LowerBound(t0);
    return {first, std::max(first, UpperBound(t1))};
}

std::array<SampleRun, 2> SeriesBuffer::Runs(std::size_t series, IndexRange range) const {
    std::array<SampleRun, 2> runs{};
    if (range.empty()) {
        return runs;
    }
    const double* times = times_.data();
    const float* values = values_.data() + series * capacity_;
    const std::size_t begin = Slot(range.first);
    const std::size_t beforeEnd = capacity_ - begin;
    // With capacity 5 and start_ 3, range [1, 4) begins at slot 4: one sample fits before the end,
    // two follow from slot 0.
    if (range.size() <= beforeEnd) {
        runs[0] = {{times + begin, range.size()}, {values + begin, range.size()}};
    } else {
        runs[0] = {{times + begin, beforeEnd}, {values + begin, beforeEnd}};
        const std::size_t rest = range.size() - beforeEnd;
        runs[1] = {{times, rest}, {values, rest}};
    }
    return runs;
}

}  // namespace deln
